// The `shooter` program from its command line to its exit status: options, the launch,
// a scenario script or a headless run, and the new process a script's `relaunch` starts.
// main() only hands its arguments here.
#pragma once

#include <string>
#include <vector>

#include "app/runner/display.h"
#include "app/runner/options.h"

namespace app {

// The new-player demo's own folder inside the data folder.
inline constexpr const char* kDemoFolder = "new-player-demo";

// `args` are argv without the program name; `builtContentFolder` is the content folder of
// the source tree the program was built from (the default for --content). With an opener,
// a desktop and no --headless the game is shown in a window: played in real time, or the
// script's frames drawn as they run. Returns the exit status; a `relaunch` replaces this
// process and does not return. A script's first line runs after the start scene's first frame.
int runShooter(const std::vector<std::string>& args, const std::string& builtContentFolder,
               const DisplayOpener& openDisplay = {});

// The device profile a window uses when --device names none.
inline constexpr const char* kWindowDevice = "desktop";

}  // namespace app
