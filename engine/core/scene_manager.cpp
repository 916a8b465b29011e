/*
 * Loads scenes by name or build index and swaps them in for the active one. loadScene and
 * loadSceneAsync only record a request; endOfFrame builds it and passes a finished scene to
 * switchTo, while loadSceneNow does both at once. Names are looked up among the registered
 * builders first, then in source_ when there is one. A new scene is built before the active one is
 * touched, so a build that reports failure leaves the active scene in place.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/services/log.h"

namespace eng {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      active_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    engine_.lifecycle().makeLive(*active_);
    engine_.lifecycle().makeLive(*persistent_);
}

SceneManager::~SceneManager() = default;

// Destroys the objects but keeps both Scene instances, so active_ and persistent_ stay non-null.
void SceneManager::unloadAll() {
    background_.clear();
    engine_.lifecycle().destroyAll(*active_);
    engine_.lifecycle().destroyAll(*persistent_);
}

void SceneManager::registerScene(const std::string& name, SceneBuilder builder) {
    builders_.emplace_back(name, std::move(builder));
}

bool SceneManager::hasScene(const std::string& name) const {
    auto registered = std::any_of(builders_.begin(), builders_.end(), [&](const auto& b) { return b.first == name; });
    return registered || (source_ && source_->hasScene(name));
}

int SceneManager::sceneCountInBuild() const { return source_ ? source_->sceneCountInBuild() : 0; }

std::vector<Scene*> SceneManager::loadedScenes() { return {active_.get(), persistent_.get()}; }

// An empty result means the index is unknown and has already been logged, so callers just give up.
std::string SceneManager::resolveName(int buildIndex) const {
    std::string name = source_ ? source_->nameOfBuildIndex(buildIndex) : std::string();
    if (name.empty()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings.");
    }
    return name;
}

namespace {

void logUnknownScene(const std::string& name) {
    Log::error("Scene '" + name +
               "' couldn't be loaded because it has not been added to the build settings or does not exist.");
}

}  // namespace

bool SceneManager::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        logUnknownScene(name);
        return false;
    }
    // A later request in the same frame replaces this one. Returning true means the name is known,
    // not that the build will succeed.
    pendingLoad_ = name;
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    std::string name = resolveName(buildIndex);
    return !name.empty() && loadScene(name);
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    if (!hasScene(name)) {
        logUnknownScene(name);
        return nullptr;
    }
    auto load = std::make_shared<AsyncLoad>();
    load->sceneName = name;
    // The caller and this queue share the load, so progress written in endOfFrame is visible to
    // the caller. The null scene marks it as not built yet.
    background_.push_back({load, nullptr, engine_.time().unscaledTime});
    return load;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    std::string name = resolveName(buildIndex);
    return name.empty() ? nullptr : loadSceneAsync(name);
}

// A registered builder wins over source_ for the same name, and the first one registered wins
// among duplicates. Failure is logged here, so callers don't log it again.
bool SceneManager::build(const std::string& name, Scene& into) {
    for (const auto& [registered, builder] : builders_) {
        if (registered == name) {
            builder(into);
            return true;
        }
    }
    std::string error;
    if (source_ && source_->build(name, into, error)) return true;
    Log::error(error.empty() ? "Scene '" + name + "' could not be built" : error);
    return false;
}

bool SceneManager::loadSceneNow(const std::string& name) {
    if (!hasScene(name)) {
        logUnknownScene(name);
        return false;
    }
    auto scene = std::make_unique<Scene>(name, source_ ? source_->buildIndexOf(name) : -1);
    if (!build(name, *scene)) return false;
    switchTo(std::move(scene));
    return true;
}

// The order matters: systems hear of the unloading while the old objects still exist, and active_
// already points at the new scene when its objects wake. Hooks run last, after the systems.
void SceneManager::switchTo(std::unique_ptr<Scene> scene) {
    engine_.forEachSystem([&](EngineSystem& s) { s.sceneUnloading(*active_); });
    engine_.lifecycle().destroyAll(*active_);
    active_ = std::move(scene);
    engine_.markLevelLoaded();
    engine_.lifecycle().makeLive(*active_);
    engine_.forEachSystem([&](EngineSystem& s) { s.sceneLoaded(*active_); });
    for (auto& hook : loadedHooks_) hook(*active_);
}

void SceneManager::endOfFrame() {
    double now = engine_.time().unscaledTime;
    std::unique_ptr<Scene> ready;
    for (Background& b : background_) {
        AsyncLoad& load = *b.load;
        if (!b.staged) {
            b.staged = std::make_unique<Scene>(load.sceneName, source_ ? source_->buildIndexOf(load.sceneName) : -1);
            if (!build(load.sceneName, *b.staged)) {
                // Setting isDone as well lets the erase below drop the failed load and ends a
                // caller's wait on it.
                load.failed = load.isDone = true;
                continue;
            }
        }
        // Halfway through kMinimumLoadSeconds the share is 0.5 and progress is half of
        // kLoadHoldProgress. Progress then stays at the hold value until activation is allowed.
        double share = std::min(1.0, (now - b.startedAt) / kMinimumLoadSeconds);
        load.progress = static_cast<float>(kLoadHoldProgress * share);
        // One background scene is taken per frame; another that is also due keeps its staged scene
        // and waits for the next call.
        if (share >= 1.0 && load.allowSceneActivation && !ready) {
            load.progress = 1;
            load.isDone = true;
            ready = std::move(b.staged);
        }
    }
    // Done before switchTo, whose hooks may queue new loads into background_.
    std::erase_if(background_, [](const Background& b) { return b.load->isDone; });

    if (pendingLoad_) {
        // Cleared before building, so a loadScene call made during the build or the switch is kept
        // for the next frame.
        std::string name = *std::exchange(pendingLoad_, std::nullopt);
        auto scene = std::make_unique<Scene>(name, source_ ? source_->buildIndexOf(name) : -1);
        if (build(name, *scene)) ready = std::move(scene);
    }
    if (ready) switchTo(std::move(ready));
}

}  // namespace eng
