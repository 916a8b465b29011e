/*
 * Plays a script's steps in order until one fails or asks for a relaunch, and places relative
 * output paths in the data folder.
 */
#include "app/runner/scenario.h"

#include <iostream>

namespace app {

std::filesystem::path Session::dataPath(const std::string& file) const {
    std::filesystem::path path(file);
    return path.is_absolute() ? path : game_.settings().dataFolder / path;
}

ScriptRun runScript(const Script& script, Session& session, int resumeAfterLine) {
    for (const ScriptStep& step : script.steps) {
        if (step.line <= resumeAfterLine) continue;
        StepResult result = step.run(session);
        switch (result.kind) {
            case StepResult::Kind::Done:
                break;
            case StepResult::Kind::Failed:
                std::cerr << script.file.string() << ":" << step.line << ": " << step.text << ": "
                          << result.message << std::endl;
                return {kExitExpectationFailed, 0};
            case StepResult::Kind::Relaunch:
                return {kExitOk, step.line};
            case StepResult::Kind::RelaunchCrashed:
                return {kExitOk, step.line, true};
        }
    }
    // A line of 0 tells the caller that no relaunch is wanted.
    return {kExitOk, 0};
}

}  // namespace app
