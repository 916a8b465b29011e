// Commands that play input through the launch's scripted source: keys, axes, pointer
// buttons. Each change reaches the game at the next frame's input step.
#include <cmath>

#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/input/input.h"

namespace app {
namespace {

// Shared by `key` and `pointer`; the caller passes its own usage line so that the error shows the
// right command. Only the exact lower-case words pass.
bool parseDownUp(const Args& args, const char* usage) {
    const std::string& word = args.text(0);
    if (word != "down" && word != "up") throw ScriptError(std::string("usage: ") + usage);
    return word == "down";
}

const CommandRegistrar kKey("key", "key down|up NAME", "press or release a key (\"left shift\", space, w)",
                            [](const Args& args, const ParseContext&) -> Step {
                                args.expectCount(2, "key down|up NAME");
                                bool down = parseDownUp(args, "key down|up NAME");
                                std::string name = args.text(1);
                                // Press and release are separate script lines, and nothing here
                                // pairs them: a script that wants a key let go has to say `key up`
                                // itself. The name is passed on unchanged, without a check at
                                // parse time.
                                return [down, name](Session& s) {
                                    if (down)
                                        s.game().input().keyDown(name);
                                    else
                                        s.game().input().keyUp(name);
                                    return StepResult::done();
                                };
                            });

const CommandRegistrar kAxis("axis", "axis NAME VALUE",
                             "hold a named axis (\"Mouse X\", Horizontal) at VALUE",
                             [](const Args& args, const ParseContext&) -> Step {
                                 args.expectCount(2, "axis NAME VALUE");
                                 std::string name = args.text(0);
                                 // Converted once, at parse time, and narrowed to the float that
                                 // setAxis is given. No range is imposed here, so a value beyond
                                 // -1 to 1 is passed on as written.
                                 float value = float(parseNumber(args[1], "VALUE"));
                                 return [name, value](Session& s) {
                                     s.game().input().setAxis(name, value);
                                     return StepResult::done();
                                 };
                             });

const CommandRegistrar kPointer(
    "pointer", "pointer down|up N", "press or release pointer button N (0 primary, 1 secondary, 2 middle)",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(2, "pointer down|up N");
        bool down = parseDownUp(args, "pointer down|up N");
        double n = parseNumber(args[1], "N");
        // N is read as a double so that a fraction can be refused instead of silently cut: 1.5
        // differs from its floor 1 and throws, where a plain cast would have pressed button 1. The
        // upper bound is exclusive, which is why the message names kPointerButtons - 1 as the
        // highest button.
        if (n < 0 || n >= eng::InputState::kPointerButtons || n != std::floor(n)) {
            throw ScriptError("pointer button must be 0 to " +
                              std::to_string(eng::InputState::kPointerButtons - 1));
        }
        // Exact, since only whole numbers within the button range get this far; the check has to
        // stay ahead of the cast.
        int button = int(n);
        // Captures the checked button by value, so a bad number is reported when the line is
        // parsed and not in the middle of a run.
        return [down, button](Session& s) {
            if (down)
                s.game().input().pointerDown(button);
            else
                s.game().input().pointerUp(button);
            return StepResult::done();
        };
    });

}  // namespace
}  // namespace app
