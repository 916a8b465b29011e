#include "app/runner/launch.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/runner/game.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/services/folder_lock.h"
#include "engine/services/log.h"
#include "engine/services/preference_store.h"

namespace app {
namespace {

int fail(int status, const std::string& message) {
    std::cerr << "shooter: " << message << std::endl;
    return status;
}

GameSettings settingsFrom(const Options& options, const std::string& dataDir,
                          const std::string& builtContent) {
    return GameSettings{
        .dataFolder = dataDir,
        .contentFolder = options.contentDir.empty() ? builtContent : options.contentDir,
        .startScene = options.scene,
        .device = options.device,
        .ads = options.ads,
        .analyticsStatus = options.analyticsStatus,
        .seed = options.seed,
        .framesPerSecond = options.fps,
        // A relaunch is the same player's next launch: it finds what the last one stored, not
        // the values the first started from (which its script's #! lines give again).
        .prefs = options.resumeAfterLine > 0 ? std::vector<PrefSetting>{} : options.prefs,
    };
}

// Replaces this process with a new launch of the same program that goes on after `line`.
// After a crash only the runner's own output is flushed: what the game had not written
// itself is lost, as when the system kills the process.
int relaunch(Options options, int line, bool crashed = false) {
    options.resumeAfterLine = line;
    std::vector<std::string> args = formatOptions(options);
    std::vector<char*> argv;
    std::string program = "shooter";
    argv.push_back(program.data());
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    if (crashed) {
        std::fflush(stdout);
        std::fflush(stderr);
    } else {
        std::fflush(nullptr);
    }
    execv("/proc/self/exe", argv.data());
    return fail(kExitExpectationFailed, std::string("relaunch failed: ") + std::strerror(errno));
}

// Opens the window for a started game when the launch asked for one; false when it could not.
bool showIn(Game& game, const Options& options, const DisplayOpener& openDisplay) {
    if (!openDisplay) return true;
    std::string error;
    std::unique_ptr<Display> display =
        openDisplay(game, DisplaySettings{options.window.value_or(WindowSize{}), options.fullscreen}, error);
    if (!display) {
        std::cerr << "shooter: cannot open a window: " << error << std::endl;
        return false;
    }
    game.attachDisplay(std::move(display));
    return true;
}

ScriptRun playScript(const Options& options, const Script& script, const std::string& dataDir,
                     const std::string& builtContent, const DisplayOpener& openDisplay) {
    // Before the start, so that `log` conditions see the start-up's lines too.
    eng::LogCapture log;
    Game game(settingsFrom(options, dataDir, builtContent));
    if (auto failure = game.start()) return {fail(failure->exitStatus, failure->message), 0};
    if (!showIn(game, options, openDisplay)) return {kExitExpectationFailed, 0};
    // A player acts on what the first frame shows: starts have run, texts are set.
    game.engine().frame();
    Session session(game, log);
    ScriptRun run = runScript(script, session, options.resumeAfterLine);
    if (run.crashed) {
        // The launch never ends: the new process replaces it with everything still running.
        Options next = options;
        next.dataDir = dataDir;
        return {relaunch(next, run.relaunchAfterLine, true), 0};
    }
    game.shutdown();
    return run;
}

// The game in a window in real time, from its start-up scene until the player closes the window
// or quits (or after --frames frames).
int playWindow(const Options& options, const std::string& dataDir, const std::string& builtContent,
               const DisplayOpener& openDisplay) {
    Game game(settingsFrom(options, dataDir, builtContent));
    if (auto failure = game.start()) return fail(failure->exitStatus, failure->message);
    if (!showIn(game, options, openDisplay)) return kExitExpectationFailed;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    const long frames = options.frames.value_or(-1);
    for (long i = 0; i != frames && !game.application().quitRequested(); ++i) {
        if (game.display()->closeRequested()) break;
        Clock::time_point now = Clock::now();
        game.engine().frame(std::chrono::duration<double>(now - last).count());
        last = now;
        game.display()->waitForNextFrame();
    }
    game.shutdown();
    return kExitOk;
}

int playHeadless(const Options& options, const std::string& dataDir, const std::string& builtContent) {
    Game game(settingsFrom(options, dataDir, builtContent));
    if (auto failure = game.start()) return fail(failure->exitStatus, failure->message);
    const long frames = options.frames.value_or(0);
    for (long i = 0; i < frames && !game.application().quitRequested(); ++i) game.engine().frame();
    game.shutdown();
    return kExitOk;
}

// Empties the demo's folder, unless another demo is playing in it: its lock file stays,
// so that a second demo cannot start in the moment between this and the launch.
bool clearDemoFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    eng::FolderLock lock;
    switch (lock.acquire(folder, error)) {
        case eng::FolderLock::Result::Held:
            break;
        case eng::FolderLock::Result::HeldElsewhere:
            error = "another shooter is running on this data folder: " + folder.string();
            return false;
        case eng::FolderLock::Result::Failed:
            return false;
    }
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (it->path().filename() == eng::FolderLock::kFileName) continue;
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
        if (removeError) {
            error = "cannot clear " + it->path().string() + ": " + removeError.message();
            return false;
        }
    }
    if (ec) error = "cannot clear " + folder.string() + ": " + ec.message();
    return !ec;
}

// Without a display and a script the game plays its bundled new-player demo, telling what
// it sees. A new player has no profile yet, so the demo runs on a folder of its own inside
// the data folder, made fresh each time, and leaves the player's own data alone.
int playDemo(Options options, const std::string& dataDir, const std::string& builtContent) {
    const std::filesystem::path content = options.contentDir.empty() ? builtContent : options.contentDir;
    const std::filesystem::path scriptFile = content / "demo" / "new_player.scn";
    std::vector<std::string> errors;
    std::optional<Script> script = loadScript(scriptFile, errors);
    if (!script) {
        for (const std::string& e : errors) std::cerr << e << "\n";
        return kExitMalformed;
    }
    const std::filesystem::path folder = std::filesystem::path(dataDir) / kDemoFolder;
    std::string error;
    if (!clearDemoFolder(folder, error)) return fail(kExitMalformed, error);
    std::cout << "No display and no script: playing the new-player demo.\n"
              << "Its data folder, made fresh: " << folder.string() << "\n\n";
    // The account goes to standard output; the game's own log lines stay in its log file.
    eng::Log::setStandardErrorEnabled(false);
    ScriptRun run = playScript(options, *script, folder.string(), builtContent, {});
    eng::Log::setStandardErrorEnabled(true);
    std::cout << "\nThe profile and the keys: " << (folder / eng::PreferenceStore::kFileName).string()
              << "\nThe game's log: " << (folder / "log.txt").string() << std::endl;
    return run.exitStatus;
}

}  // namespace

bool desktopAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int runShooter(const std::vector<std::string>& args, const std::string& builtContentFolder,
               const DisplayOpener& openDisplay) {
    std::string error;
    std::optional<Options> options = parseOptions(args, error);
    if (!options) return fail(kExitMalformed, error);
    // A scenario's launch lines count as much as the command line, so that a script run by
    // hand starts as it does under ctest.
    std::optional<Script> script;
    if (!options->script.empty()) {
        std::vector<std::string> errors;
        script = loadScript(options->script, errors);
        if (!script) {
            for (const std::string& e : errors) std::cerr << e << "\n";
            std::cerr.flush();
            return kExitMalformed;
        }
        options = parseOptions(args, script->launchOptions, script->file.parent_path(), error);
        if (!options) return fail(kExitMalformed, script->file.string() + ": " + error);
    }
    if (options->help) {
        std::cout << helpText() << "\n" << Vocabulary::instance().helpText();
        return kExitOk;
    }
    std::string dataDir = resolveDataDir(*options, error);
    if (dataDir.empty()) return fail(kExitMalformed, error);
    // A window is asked for by name, or taken when there is a desktop to show it on.
    const bool windowAsked = options->window || options->fullscreen;
    DisplayOpener opener;
    if (!options->headless && openDisplay && (windowAsked || desktopAvailable())) opener = openDisplay;
    else if (windowAsked) return fail(kExitExpectationFailed, "cannot open a window: this build has none");
    if (opener && options->device.empty()) options->device = kWindowDevice;
    if (options->script.empty()) {
        if (opener) return playWindow(*options, dataDir, builtContentFolder, opener);
        if (options->frames) return playHeadless(*options, dataDir, builtContentFolder);
        return playDemo(*options, dataDir, builtContentFolder);
    }

    ScriptRun run = playScript(*options, *script, dataDir, builtContentFolder, opener);
    if (run.relaunchAfterLine == 0) return run.exitStatus;
    // The launch is gone, every local with it; the new process finds the same data folder.
    options->dataDir = dataDir;
    return relaunch(*options, run.relaunchAfterLine);
}

}  // namespace app
