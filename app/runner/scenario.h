// Playing a parsed script against a running Game: the Session its steps reach, and the
// loop that runs the steps, stops at the first failed expectation, and hands a `relaunch`
// back to the caller (launch.h starts the new process).
#pragma once

#include <filesystem>
#include <string>

#include "app/runner/game.h"
#include "app/runner/script.h"
#include "engine/services/log.h"

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectationFailed = 1;
inline constexpr int kExitMalformed = 2;

// What a running step reaches: the game and what this launch has logged so far.
class Session {
public:
    Session(Game& game, const eng::LogCapture& log) : game_(game), log_(log) {}

    Game& game() { return game_; }
    eng::Engine& engine() { return game_.engine(); }
    const eng::LogCapture& log() const { return log_; }
    // FILE relative to the data folder unless absolute (dumps and other outputs).
    std::filesystem::path dataPath(const std::string& file) const;

private:
    Game& game_;
    const eng::LogCapture& log_;
};

struct ScriptRun {
    int exitStatus = kExitOk;
    // Set when a `relaunch` stopped the run: the new launch goes on after this line.
    int relaunchAfterLine = 0;
    // The relaunch is a crash's: this launch must end without quitting as the player would.
    bool crashed = false;
};

// Runs the steps after line `resumeAfterLine` (0: from the start). A failed step prints
// "FILE:LINE: <command>: <message>" to standard error and ends the run with status 1.
ScriptRun runScript(const Script& script, Session& session, int resumeAfterLine = 0);

}  // namespace app
