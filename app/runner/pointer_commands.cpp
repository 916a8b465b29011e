// Commands that play the player's finger. `tap` puts it down and lifts it at a point of the
// screen, and what is drawn on top there takes it, as on a phone (in a window, the mouse
// clicks there). `press` puts it down on an
// object's PointerEvents, `release` lifts it over an object, and the object that got the
// press hears the release wherever that is. Like `click`, they raise the hooks at once and
// leave the Input pointer buttons alone (`pointer down|up N` plays those).
#include "app/runner/display.h"
#include "app/runner/game.h"
#include "app/runner/object_selector.h"
#include "app/runner/scenario.h"
#include "app/runner/screen_reach.h"
#include "app/runner/script.h"
#include "engine/ui/raycast.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace app {
namespace {

// The runner plays one pointer: the primary one.
constexpr int kPointer = 0;

std::string quoted(const eng::SceneObject& object) {
    return "'" + object.path() + "'";
}

// Why the player could not put the pointer down on `object`; empty when they could.
std::string whyNotPressable(const eng::SceneObject& object, const eng::PointerEvents* events) {
    if (!events) return quoted(object) + " has no PointerEvents";
    if (!object.activeInHierarchy()) return quoted(object) + " is not active";
    if (!events->enabled()) return "the PointerEvents on " + quoted(object) + " is disabled";
    if (!eng::reachableByPlayer(*events))
        return quoted(object) + " is locked by a CanvasGroup or Canvas above it";
    return whyCovered(object);
}

const CommandRegistrar kPress("press", "press OBJECT",
                              "put the pointer down on the object's PointerEvents as the player, and hold it",
                              [](const Args& args, const ParseContext&) -> Step {
                                  args.expectCount(1, "press OBJECT");
                                  ObjectSelector selector = ObjectSelector::parse(args[0]);
                                  return [selector](Session&) {
                                      std::string error;
                                      eng::SceneObject* object = selector.resolve(error);
                                      if (!object) return StepResult::failed(error);
                                      if (eng::PointerEvents* holder = eng::findPointerHolder(kPointer))
                                          return StepResult::failed("the pointer is still down on " +
                                                                    quoted(holder->gameObject()));
                                      auto* events = object->getComponent<eng::PointerEvents>();
                                      error = whyNotPressable(*object, events);
                                      if (!error.empty()) return StepResult::failed(error);
                                      if (!events->pointerDown(kPointer))
                                          return StepResult::failed("the press was refused");
                                      return StepResult::done();
                                  };
                              });

const CommandRegistrar kRelease(
    "release", "release OBJECT",
    "lift the pointer over the object; the object it went down on hears it (a click when the same)",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, "release OBJECT");
        ObjectSelector selector = ObjectSelector::parse(args[0]);
        return [selector](Session&) {
            std::string error;
            eng::SceneObject* over = selector.resolve(error);
            if (!over) return StepResult::failed(error);
            eng::PointerEvents* holder = eng::findPointerHolder(kPointer);
            if (!holder)
                return StepResult::failed("the pointer is not down on anything: press an object first");
            holder->pointerUp(kPointer, &holder->gameObject() == over);
            return StepResult::done();
        };
    });

// A tap on the receiver: the press and the lift for its PointerEvents, then the click of
// whatever clicks on it. A control that refuses input takes the tap and does nothing.
void tapOn(eng::SceneObject& receiver) {
    for (eng::PointerEvents* events : receiver.getComponents<eng::PointerEvents>()) {
        if (events->pointerDown(kPointer)) events->pointerUp(kPointer, true);
    }
    if (auto* button = receiver.getComponent<eng::Button>()) button->click();
    if (auto* toggle = receiver.getComponent<eng::Toggle>()) toggle->click();
}

// Headless, the finger goes down and up at once on what is on top at `point` of the canvas.
StepResult tapCanvas(eng::Vec2 point) {
    if (eng::PointerEvents* holder = eng::findPointerHolder(kPointer))
        return StepResult::failed("the pointer is still down on " + quoted(holder->gameObject()));
    if (eng::SceneObject* receiver = eng::raycastCanvas(point).receiver) tapOn(*receiver);
    return StepResult::done();
}

std::string pixelText(eng::Vec2 pixel) {
    return "(" + formatNumber(pixel.x) + ", " + formatNumber(pixel.y) + ")";
}

Step tapAtPixel(eng::Vec2 pixel) {
    return [pixel](Session& s) {
        if (Display* display = s.game().display()) {
            display->tap(pixel);
            return StepResult::done();
        }
        const eng::Vec2 screen = screenPixels();
        if (pixel.x < 0 || pixel.y < 0 || pixel.x >= screen.x || pixel.y >= screen.y) {
            return StepResult::failed(pixelText(pixel) + " is off the screen, which is " + formatNumber(screen.x) +
                                      " by " + formatNumber(screen.y) + " pixels");
        }
        return tapCanvas(canvasPointAt(pixel));
    };
}

Step tapOnObject(const ObjectSelector& selector) {
    return [selector](Session& s) {
        std::string error;
        eng::SceneObject* object = selector.resolve(error);
        if (!object) return StepResult::failed(error);
        if (Display* display = s.game().display()) {
            std::optional<eng::Vec2> centre = display->drawnCentre(*object);
            if (!centre) return StepResult::failed(quoted(*object) + " is not on screen");
            display->tap(*centre);
            return StepResult::done();
        }
        std::optional<eng::CanvasRect> rect = eng::canvasRectOf(*object);
        if (!rect) {
            return StepResult::failed(quoted(*object) + " is not placed on the screen (it has no RectLayout); " +
                                      "click or press reaches it directly");
        }
        return tapCanvas(rect->center());
    };
}

const CommandRegistrar kTap(
    "tap", "tap X Y | tap OBJECT",
    "put a finger down and lift it at pixel X Y of the screen (from its top left) or at the middle of "
    "OBJECT: what is drawn on top there takes it (in a window, a mouse click)",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, 2, "tap X Y | tap OBJECT");
        if (args.size() == 1) return tapOnObject(ObjectSelector::parse(args[0]));
        return tapAtPixel({float(parseNumber(args[0], "X")), float(parseNumber(args[1], "Y"))});
    });

}  // namespace
}  // namespace app
