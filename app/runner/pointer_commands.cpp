// Commands that play the player's finger. `tap X Y` puts it down and lifts it at a point of
// the screen, and what is on top there takes it, as on a phone. `press` puts it down on an
// object's PointerEvents, `release` lifts it over an object, and the object that got the
// press hears the release wherever that is. Like `click`, they raise the hooks at once and
// leave the Input pointer buttons alone (`pointer down|up N` plays those).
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

const CommandRegistrar kTap(
    "tap", "tap X Y",
    "put a finger down and lift it at X, Y (pixels from the screen's bottom left): what is drawn on top "
    "there takes it",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(2, "tap X Y");
        eng::Vec2 point{float(parseNumber(args[0], "X")), float(parseNumber(args[1], "Y"))};
        return [point](Session&) {
            const eng::Vec2 screen = screenSize();
            if (!eng::ScreenRect{{0, 0}, screen}.contains(point)) {
                return StepResult::failed("(" + formatNumber(point.x) + ", " + formatNumber(point.y) +
                                          ") is off the screen, which is " + formatNumber(screen.x) + " by " +
                                          formatNumber(screen.y) + " pixels");
            }
            if (eng::PointerEvents* holder = eng::findPointerHolder(kPointer))
                return StepResult::failed("the pointer is still down on " + quoted(holder->gameObject()));
            eng::UiHit hit = eng::raycastScreen(point, screen);
            if (hit.receiver) tapOn(*hit.receiver);
            return StepResult::done();
        };
    });

}  // namespace
}  // namespace app
