#include "app/runner/game.h"

#include <cassert>
#include <system_error>

#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "kits/adaptive_performance/adaptive_performance.h"

namespace app {
namespace {

Game* gCurrent = nullptr;

}  // namespace

Game::Game(GameSettings settings) : settings_(std::move(settings)) {}

Game::~Game() {
    shutdown();
}

Game& Game::current() {
    assert(gCurrent && "no Game is running");
    return *gCurrent;
}

bool Game::exists() {
    return gCurrent != nullptr;
}

std::optional<StartFailure> Game::start() {
    assert(!started() && !gCurrent && "one Game at a time");
    std::string error;
    eng::DeviceInfo device;
    if (!settings_.device.empty() && !eng::loadDeviceProfile(settings_.device, device, error)) {
        return StartFailure{2, error};
    }
    // Build numbers are how the game finds its own scenes: without them it cannot start.
    std::vector<std::string> buildScenes;
    if (!eng::JsonSceneSource::readIndexFile(settings_.contentFolder, buildScenes, error))
        return StartFailure{2, error};
    ads::NetworkConfig adConfig;
    if (!settings_.ads.empty() && !ads::loadNetworkConfig(settings_.ads, adConfig, error)) {
        return StartFailure{2, error};
    }
    // A data folder the game cannot use is a wrong setting, like a missing scene.
    std::error_code ec;
    std::filesystem::create_directories(settings_.dataFolder, ec);
    if (ec)
        return StartFailure{
            2, "cannot create the data folder " + settings_.dataFolder.string() + ": " + ec.message()};
    switch (folderLock_.acquire(settings_.dataFolder, error)) {
        case eng::FolderLock::Result::Held:
            break;
        case eng::FolderLock::Result::HeldElsewhere:
            return StartFailure{2, "another shooter is running on this data folder: " + settings_.dataFolder.string()};
        case eng::FolderLock::Result::Failed:
            return StartFailure{2, "cannot use the data folder " + settings_.dataFolder.string() + ": " + error};
    }
    eng::Log::setFileFolder(settings_.dataFolder);
    services_ = std::make_unique<eng::Services>(settings_.dataFolder, device);
    if (!services_->prefs().isOpen()) {
        services_.reset();
        eng::Log::setFileFolder({});
        folderLock_.release();
        return StartFailure{2, "cannot open the preferences in " + settings_.dataFolder.string() +
                                   " (the log says why)"};
    }
    for (const PrefSetting& setting : settings_.prefs) {
        if (const eng::WriteResult written = setting.applyTo(services_->prefs()); !written) {
            services_.reset();
            eng::Log::setFileFolder({});
            return StartFailure{2, "cannot store the preference " + setting.key + ": " + eng::describe(written.problem)};
        }
    }

    engine_ = std::make_unique<eng::Engine>(eng::EngineSettings{
        .framesPerSecond = settings_.framesPerSecond,
        .contentFolder = settings_.contentFolder,
        .seed = settings_.seed,
    });
    gCurrent = this;
    // The SDKs are there before any scene, as on a phone: the first scene's components may
    // reach them in their creation.
    analyticsSdk_ = std::make_unique<analytics::Sdk>(
        *engine_, settings_.dataFolder, analytics::SdkConfig{.dependencyStatus = settings_.analyticsStatus});
    adNetwork_ = std::make_unique<ads::Network>(*engine_, *services_, std::move(adConfig), settings_.seed);
    // A maker's service of the phone itself: there from the start on a device that has it.
    if (device.adaptivePerformance) adaptive::AdaptivePerformance::install(*engine_);
    inputSystem_ = std::make_unique<eng::InputSystem>(*engine_, input_);
    sceneSource_ = eng::installJsonSceneSource(*engine_);

    std::string scene = startSceneName();
    if (!engine_->scenes().hasScene(scene)) {
        shutdown();
        return StartFailure{2,
                            "no scene '" + scene + "' in " + (settings_.contentFolder / "scenes").string()};
    }
    if (!engine_->scenes().loadSceneNow(scene)) {
        shutdown();
        return StartFailure{1, "scene '" + scene + "' could not be loaded (the log says why)"};
    }
    return std::nullopt;
}

std::string Game::startSceneName() const {
    if (!settings_.startScene.empty()) return settings_.startScene;
    std::string first = sceneSource_ ? sceneSource_->nameOfBuildIndex(0) : std::string();
    return first.empty() ? kDemoScene : first;
}

void Game::shutdown() {
    if (!engine_) return;
    display_.reset();
    engine_->sendApplicationQuit();
    // The scenes go first, while the preferences and the SDKs are all still there: what
    // their objects save or report as they go (a last save, a panel's close) arrives.
    engine_->scenes().unloadAll();
    sceneSource_.reset();
    inputSystem_.reset();
    // Then the SDKs, which flush and close what they write; their workers are part of the
    // engine's frame, so they go before it.
    adNetwork_.reset();
    analyticsSdk_.reset();
    engine_.reset();
    gCurrent = nullptr;
    services_->prefs().flush();
    services_->application().waitForDesktopOpens();
    services_.reset();
    eng::Log::setFileFolder({});
    folderLock_.release();
}

bool Game::setDevice(const std::string& fileOrPreset, std::string& error) {
    eng::DeviceInfo device;
    if (!eng::loadDeviceProfile(fileOrPreset, device, error)) return false;
    services_->setDevice(device);
    return true;
}

}  // namespace app
