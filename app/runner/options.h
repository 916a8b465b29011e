// Command-line options of the `shooter` executable: what they are, their defaults, and
// parsing with one-line errors. It does not start anything; launch.h does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/pref_setting.h"
#include "kits/analytics/analytics.h"

namespace app {

// Window size in pixels.
struct WindowSize {
    int width = 1280;
    int height = 720;
    bool operator==(const WindowSize&) const = default;
};

struct Options {
    bool headless = false;
    std::optional<WindowSize> window;  // --window WIDTHxHEIGHT; unset: the default size
    bool fullscreen = false;
    std::string dataDir;     // empty: $XDG_DATA_HOME/shooter, else ~/.local/share/shooter
    std::string contentDir;  // empty: the content folder of the source tree the game was built from
    std::string scene;       // empty: the start-up scene
    std::string device;      // empty: the "default" preset; else a profile file or a preset name
    std::string ads;         // empty: the ad network's "default" preset; else a config file or a preset name
    // What the analytics SDK's dependency check finds.
    analytics::DependencyStatus analyticsStatus = analytics::DependencyStatus::Available;
    std::uint64_t seed = 0;
    double fps = 60;            // headless frames per second of real time
    std::optional<int> frames;  // stop after this many frames (no script)
    std::string script;
    // Stored before the first scene loads, in the order given (a later one of a key wins).
    // The first launch's only: a `relaunch` finds what the last launch left.
    std::vector<PrefSetting> prefs;
    bool help = false;
    // Hidden: set by `relaunch` so the new process goes on after that line of the script.
    int resumeAfterLine = 0;
};

// The hidden option `relaunch` adds; not in the help text.
inline constexpr const char* kResumeOption = "--resume-after-line";

// Parses the arguments after the program name. On a bad option or value returns nullopt
// with a one-line message in `error` (the caller prints it and exits with status 2).
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// The same, with the options of a scenario's "#!" lines (Script::launchOptions) as if they
// came first on the command line; an option the command line gives itself wins, except the
// repeatable ones, which add up. A script sets up its launch only: it may not name a script,
// a data folder, a frame count or help. A file its lines name (--device, --ads, --pref-file)
// is relative to `scriptFolder`, so a scenario can keep its own beside it.
std::optional<Options> parseOptions(const std::vector<std::string>& args,
                                    const std::vector<std::string>& scriptLaunchOptions,
                                    const std::filesystem::path& scriptFolder, std::string& error);

// The arguments that give `options` back through parseOptions: for relaunching.
std::vector<std::string> formatOptions(const Options& options);

// The data folder the options name, or the user's default; empty with `error` set when
// neither --data-dir nor XDG_DATA_HOME nor HOME gives one.
std::string resolveDataDir(const Options& options, std::string& error);

std::string helpText();

}  // namespace app
