// The autopilot's words: `autopilot on|off` lets a program play the player through the
// launch's scripted input, from now on and in every scene after; `autopilot skill
// LOW|MID|HIGH` says how well it plays.
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "game/player/autopilot.h"

namespace app {
namespace {

constexpr const char* kUsage = "autopilot on|off, autopilot skill LOW|MID|HIGH";

Step switchStep(bool on) {
    return [on](Session& s) {
        game::AutopilotSeat& seat = game::AutopilotSeat::instance();
        if (on)
            seat.switchOn(s.game().input());
        else
            seat.switchOff();
        return StepResult::done();
    };
}

const CommandRegistrar kAutopilot(
    "autopilot", kUsage, "let a program play the player (on in every scene until off), or set its skill",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, 2, kUsage);
        const std::string& word = args.text(0);
        if (args.size() == 1 && (word == "on" || word == "off")) return switchStep(word == "on");
        if (args.size() == 2 && word == "skill") {
            game::AutopilotSkill skill;
            if (!game::parseAutopilotSkill(args.text(1), skill))
                throw ScriptError("skill must be LOW, MID or HIGH, not " + args.text(1));
            return [skill](Session&) {
                game::AutopilotSeat::instance().setSkill(skill);
                return StepResult::done();
            };
        }
        throw ScriptError(std::string("usage: ") + kUsage);
    });

}  // namespace
}  // namespace app
