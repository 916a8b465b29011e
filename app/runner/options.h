// Command-line options of the `shooter` executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;  // empty: the user's XDG data folder
    std::string scene;    // empty: the start-up scene
    std::string device;   // file or preset name
    std::uint64_t seed = 0;
    double fps = 60;
    std::string script;
    bool help = false;
};

// Parses argv; on a bad option returns nullopt with a one-line message in `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string helpText();

}  // namespace app
