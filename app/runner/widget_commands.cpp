// Commands that act as the player on UI widgets (click, click-label, slider, toggle) and
// the `text` condition. A widget that would refuse the player's input, or that something
// else is drawn over where it is placed, fails the line.
#include "app/runner/object_selector.h"
#include "app/runner/scenario.h"
#include "app/runner/screen_reach.h"
#include "app/runner/script.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/widgets.h"

namespace app {
namespace {

// The widget of type W on the object, or why the player could not use it.
template <class W>
W* usableWidget(const ObjectSelector& selector, const char* kind, std::string& error) {
    // `error` must arrive empty, because the last line takes an empty string to mean that the
    // widget is usable. When the selector finds no object, resolve supplies the reason.
    eng::SceneObject* object = selector.resolve(error);
    if (!object) return nullptr;
    W* widget = object->getComponent<W>();
    const std::string path = "'" + object->path() + "'";
    // The first obstacle found is the one reported, so the order matters. The widget's own
    // `interactable` flag is tested before isInteractable(), which lets the later message blame a
    // CanvasGroup only when the flag itself is on. Coverage comes last, once the widget is known
    // to accept input.
    if (!widget)
        error = path + " has no " + kind;
    else if (!object->activeInHierarchy())
        error = path + " is not active";
    else if (!widget->enabled())
        error = "the " + std::string(kind) + " on " + path + " is disabled";
    else if (!widget->interactable)
        error = path + " is not interactable";
    else if (!widget->isInteractable())
        error = path + " is locked by a CanvasGroup above it";
    else
        error = whyCovered(*object);
    // The text is the verdict: whyCovered returns an empty string when nothing is in the way,
    // which leaves `error` empty and hands out the widget.
    return error.empty() ? widget : nullptr;
}

std::string labelText(const eng::Component& widget) {
    // A widget without a label yields an empty string, so callers can compare the result without a
    // null test.
    const eng::Text* label = eng::labelOf(widget);
    return label ? label->text : std::string();
}

// The selector is parsed when the line is read but resolved only when the step runs. The object
// therefore need not exist at parse time, and a malformed selector is still reported early.
const CommandRegistrar kClick("click", "click OBJECT",
                              "click the object's Button as the player (refused when something is drawn over it)",
                              [](const Args& args, const ParseContext&) -> Step {
                                  args.expectCount(1, "click OBJECT");
                                  ObjectSelector selector = ObjectSelector::parse(args[0]);
                                  return [selector](Session&) {
                                      std::string error;
                                      eng::Button* button = usableWidget<eng::Button>(selector, "Button", error);
                                      if (!button) return StepResult::failed(error);
                                      // click() has the final say: it can return false even after
                                      // usableWidget has found no obstacle, and that too fails the
                                      // step.
                                      if (!button->click())
                                          return StepResult::failed("the click was refused");
                                      return StepResult::done();
                                  };
                              });

// Every Button the player could click whose label reads `label`.
std::vector<eng::Button*> buttonsLabelled(const std::string& label) {
    // Walks the loaded scenes from their roots down. Coverage is deliberately left out of the
    // filter: click-label tests it on the single match, so a covered button is reported as covered
    // rather than as not found.
    std::vector<eng::Button*> found;
    for (eng::Scene* scene : eng::Engine::current().scenes().loadedScenes()) {
        for (eng::SceneObject* root : scene->rootObjects()) {
            for (eng::Button* button : root->getComponentsInChildren<eng::Button>()) {
                // The label must match in full, including case: "Play" finds neither "play" nor
                // "Play Again".
                if (button->isInteractable() && labelText(*button) == label) found.push_back(button);
            }
        }
    }
    return found;
}

const CommandRegistrar kClickLabel(
    "click-label", "click-label \"TEXT\"", "click the one active, interactable Button labelled TEXT",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, "click-label \"TEXT\"");
        std::string label = args.text(0);
        return [label](Session&) {
            // The search is made when the step runs, so it sees the labels as they read at that
            // moment.
            std::vector<eng::Button*> buttons = buttonsLabelled(label);
            if (buttons.empty()) {
                return StepResult::failed("no active, interactable button is labelled " +
                                          eng::Json(label).dump());
            }
            // Several matches fail the step instead of clicking whichever comes first, which would
            // depend on scene order. The message lists each path, so the script can name one of
            // them with `click` instead.
            if (buttons.size() > 1) {
                std::string paths;
                for (eng::Button* b : buttons) paths += " '" + b->gameObject().path() + "'";
                return StepResult::failed(std::to_string(buttons.size()) + " buttons are labelled " +
                                          eng::Json(label).dump() + ":" + paths);
            }
            // Tested only after the match is known to be unique, because the reason concerns one
            // particular object.
            if (std::string covered = whyCovered(buttons.front()->gameObject()); !covered.empty())
                return StepResult::failed(covered);
            if (!buttons.front()->click()) return StepResult::failed("the click was refused");
            return StepResult::done();
        };
    });

// Success means that slideTo accepted the drag. The slider's value is not read back, so a script
// that cares where the handle ended must check that separately.
const CommandRegistrar kSlider("slider", "slider OBJECT VALUE",
                               "drag the object's Slider to VALUE as the player",
                               [](const Args& args, const ParseContext&) -> Step {
                                   args.expectCount(2, "slider OBJECT VALUE");
                                   ObjectSelector selector = ObjectSelector::parse(args[0]);
                                   // The range is not judged here, since the slider is not known
                                   // until the step runs; the number goes to slideTo as given.
                                   float value = float(parseNumber(args[1], "VALUE"));
                                   return [selector, value](Session&) {
                                       std::string error;
                                       eng::Slider* slider = usableWidget<eng::Slider>(selector, "Slider", error);
                                       if (!slider) return StepResult::failed(error);
                                       if (!slider->slideTo(value))
                                           return StepResult::failed("the drag was refused");
                                       return StepResult::done();
                                   };
                               });

// States the wanted result rather than a tap. usableWidget runs first in either case, so a toggle
// that already reads as wanted still fails the step when it is covered or disabled.
const CommandRegistrar kToggle("toggle", "toggle OBJECT on|off",
                               "tap the object's Toggle as the player until it reads on or off",
                               [](const Args& args, const ParseContext&) -> Step {
                                   args.expectCount(2, "toggle OBJECT on|off");
                                   ObjectSelector selector = ObjectSelector::parse(args[0]);
                                   const std::string& word = args.text(1);
                                   if (word != "on" && word != "off")
                                       throw ScriptError("toggle takes on or off, not '" + word + "'");
                                   bool on = word == "on";
                                   return [selector, on](Session&) {
                                       std::string error;
                                       eng::Toggle* toggle = usableWidget<eng::Toggle>(selector, "Toggle", error);
                                       if (!toggle) return StepResult::failed(error);
                                       // No click is made when the state is already right, because
                                       // a click would switch it away. `toggle X on` for a toggle
                                       // that is on simply succeeds.
                                       if (toggle->isOn != on && !toggle->click())
                                           return StepResult::failed("the tap was refused");
                                       // An accepted click does not prove a change: a toggle's
                                       // group can keep it on. The state is therefore read again
                                       // before the step reports success.
                                       if (toggle->isOn != on)
                                           return StepResult::failed(
                                               "it stayed on: its group allows no switching off");
                                       return StepResult::done();
                                   };
                               });

// Reads the text without going through usableWidget, so a label can be checked on a widget that is
// disabled or covered.
const ConditionRegistrar kText(
    "text", "text OBJECT ==|!= \"TEXT\"", "the object's Text (or a widget's label) reads TEXT",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(3, "text OBJECT == \"TEXT\"");
        ObjectSelector selector = ObjectSelector::parse(args[0]);
        CompareOp op = parseCompareOp(args[1]);
        // parseCompareOp can also return ordering operators, which are refused here while the line
        // is being read.
        if (op != CompareOp::Equal && op != CompareOp::NotEqual)
            throw ScriptError("texts compare with == or !=");
        std::string expected = args.text(2);
        return [selector, op, expected](Session&) -> Check {
            std::string error;
            eng::SceneObject* object = selector.resolve(error);
            // A missing object fails for != as well as for ==, and so does an object without a
            // Text below. Absence never counts as a different text.
            if (!object) return {false, error};
            // The object's own Text comes first; labels are tried only when it has none.
            const eng::Text* text = object->getComponent<eng::Text>();
            if (!text) {
                // A button or toggle reads as its label.
                for (const auto& c : object->components()) {
                    // The assignment inside the condition keeps the label for use after the loop.
                    // The first component with a label wins, and `text` stays null when none has
                    // one.
                    if ((text = eng::labelOf(*c))) break;
                }
            }
            if (!text) return {false, "'" + object->path() + "' has no Text"};
            bool equal = text->text == expected;
            // One comparison serves both operators. For "Go" against an expected "Stop" with !=,
            // `equal` is false and so is the right side, so the check holds. The JSON form quotes
            // and escapes the text, which makes line breaks visible in the message.
            return {equal == (op == CompareOp::Equal), eng::Json(text->text).dump()};
        };
    });

}  // namespace
}  // namespace app
