// The `shooter` program from its command line to its exit status: options, the launch,
// a scenario script or a headless run, and the new process a script's `relaunch` starts.
// main() only hands its arguments here.
#pragma once

#include <string>
#include <vector>

#include "app/runner/options.h"

namespace app {

// Seconds a headless run without a script lasts when no --frames is given.
inline constexpr double kHeadlessRunSeconds = 5;

// `args` are argv without the program name; `builtContentFolder` is the content folder of
// the source tree the program was built from (the default for --content). Returns the
// exit status; a `relaunch` replaces this process and does not return. A script's first
// line runs after the start scene's first frame.
int runShooter(const std::vector<std::string>& args, const std::string& builtContentFolder);

}  // namespace app
