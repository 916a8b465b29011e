// Game: one launch of the game, from start-up to the player's exit. It owns the engine, the
// services game code reaches through eng::Services::current(), the input source and the
// scene source, and brings them up and down in order. main() and the scenario runner
// drive it; it parses no command line and runs no script.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/display.h"
#include "app/runner/pref_setting.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services/folder_lock.h"
#include "engine/services/services.h"
#include "kits/ads/ads.h"
#include "kits/analytics/analytics.h"

namespace app {

struct GameSettings {
    std::filesystem::path dataFolder;     // created when missing
    std::filesystem::path contentFolder;  // holds scenes/ and templates/
    std::string startScene;               // empty: build index 0, else the runner's demo scene
    std::string device;                   // empty: the "default" preset
    std::string ads;                      // ad network: empty for its "default" preset, else a file or preset
    analytics::DependencyStatus analyticsStatus = analytics::DependencyStatus::Available;
    std::uint64_t seed = 0;
    double framesPerSecond = 60;
    // Stored before the start scene loads, in order: what the first frame's objects read.
    std::vector<PrefSetting> prefs;
};

// Why a launch did not start, and the exit status it calls for: 2 when the settings name
// something that is not there or cannot be used (a scene, a device profile, an ad
// configuration, the scene index, a data folder, one another launch holds), 1 when the
// game itself failed.
struct StartFailure {
    int exitStatus = 1;
    std::string message;
};

class Game {
public:
    explicit Game(GameSettings settings);
    // Shuts down as on a player's exit when still running.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The launch that is running; asserts there is one.
    static Game& current();
    static bool exists();

    // Brings everything up and loads the start scene, so that frames may run.
    std::optional<StartFailure> start();
    bool started() const { return engine_ != nullptr; }
    // As on the player's exit: onApplicationQuit to every running component, preferences
    // flushed and closed, the engine torn down, the log file closed.
    void shutdown();

    const GameSettings& settings() const { return settings_; }
    // Valid between start() and shutdown().
    eng::Engine& engine() { return *engine_; }
    eng::Services& services() { return *services_; }
    eng::Application& application() { return services_->application(); }
    eng::PreferenceStore& preferences() { return services_->prefs(); }
    const eng::DeviceInfo& device() const { return services_->device(); }
    // Where the script's keys, pointer buttons and axes go.
    eng::ScriptedInputSource& input() { return input_; }
    // What feeds Input each frame: the scripted source unless a window put its own in front.
    eng::InputSystem& inputSystem() { return *inputSystem_; }

    // The window the game is shown in, if any; shutdown() closes it first, before any
    // object it draws is gone.
    void attachDisplay(std::unique_ptr<Display> display) { display_ = std::move(display); }
    Display* display() const { return display_.get(); }
    eng::JsonSceneSource& sceneSource() { return *sceneSource_; }
    // The simulated SDKs the game talks to; the script's ad and analytics switches reach them.
    ads::Network& adNetwork() { return *adNetwork_; }
    analytics::Sdk& analyticsSdk() { return *analyticsSdk_; }

    // Switches the device profile while running (a script's `device`); the screen follows. The
    // adaptive-performance service stays as the launch's device had it. False with a message
    // naming the file and the field.
    bool setDevice(const std::string& fileOrPreset, std::string& error);

    // The scene the settings start in, resolved against the content.
    std::string startSceneName() const;

    // The runner's own scene, until the game has a start-up scene of its own.
    static constexpr const char* kDemoScene = "RunnerDemo";

private:
    GameSettings settings_;
    // Held from before the preferences open until after they close.
    eng::FolderLock folderLock_;
    std::unique_ptr<eng::Services> services_;
    eng::ScriptedInputSource input_;
    std::unique_ptr<eng::Engine> engine_;
    // These live inside the engine's lifetime and go before it.
    std::unique_ptr<eng::InputSystem> inputSystem_;
    std::unique_ptr<eng::JsonSceneSource> sceneSource_;
    std::unique_ptr<analytics::Sdk> analyticsSdk_;
    std::unique_ptr<ads::Network> adNetwork_;
    std::unique_ptr<Display> display_;
};

}  // namespace app
