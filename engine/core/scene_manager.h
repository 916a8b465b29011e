// SceneManager: which scene is loaded, and switching to another. A switch happens at the
// end of the frame that asked for it; a background load builds the scene asleep first,
// with a progress that stops at kLoadHoldProgress until the switch. Survivors stay across switches.
// Scenes come from a SceneSource (the content files) or from builders registered in code.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace eng {

// Where scenes come from: content/scenes/*.json through engine/content, or code.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool hasScene(const std::string& name) const = 0;
    // -1 when the scene has no build number.
    virtual int buildIndexOf(const std::string& name) const = 0;
    // Empty when no scene has that number.
    virtual std::string nameOfBuildIndex(int buildIndex) const = 0;
    virtual int sceneCountInBuild() const = 0;
    // Builds the named scene's objects into `into` (asleep). On refusal, returns false
    // with one message in `error` and leaves `into` empty.
    virtual bool build(const std::string& name, Scene& into, std::string& error) = 0;
};

// A load in the background: read `progress` (0 to SceneManager::kLoadHoldProgress while
// loading, 1 when done).
struct AsyncLoad {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
    bool failed = false;
    // While false the load holds at SceneManager::kLoadHoldProgress and does not switch.
    bool allowSceneActivation = true;

    // `progress` as a loading bar shows it: 0 to 1, full once the load reaches its hold.
    float barProgress() const;
};

class SceneManager {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    explicit SceneManager(class Engine& engine);
    ~SceneManager();

    void setSource(SceneSource* source) { source_ = source; }
    // A scene made in code; found before the source's scenes of the same name.
    void registerScene(const std::string& name, SceneBuilder builder);

    // Replaces the loaded scene at the end of this frame. An unknown name is logged and
    // nothing changes. Returns whether the scene is known.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    // Loads now, outside the frame (start-up, tests). False when refused.
    bool loadSceneNow(const std::string& name);

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // The loaded scene, then the survivors.
    std::vector<Scene*> loadedScenes();
    // Live components: on an object active in a loaded scene and not about to be destroyed.
    // The first T found (the loaded scene before the survivors), or null; and every such T.
    // Searches every object: look up once and keep a Ref, never on a per-frame path.
    template <class T>
    T* findLive();
    template <class T>
    std::vector<T*> findAllLive();
    int sceneCountInBuild() const;
    bool hasScene(const std::string& name) const;

    // Hooks run after a scene goes live.
    void onSceneLoaded(std::function<void(Scene&)> hook) { loadedHooks_.push_back(std::move(hook)); }

    // Engine's end-of-frame step: advances background loads and performs a pending switch.
    void endOfFrame();
    // Destroys every scene's objects (engine shutdown).
    void unloadAll();

    // Real seconds a background load takes at least, so loading bars show progress.
    static constexpr double kMinimumLoadSeconds = 0.5;
    // Where a background load's progress stops until its scene is switched in; a loading
    // bar divides by it to reach full.
    static constexpr float kLoadHoldProgress = 0.9f;

private:
    std::string resolveName(int buildIndex) const;
    bool build(const std::string& name, Scene& into);
    void switchTo(std::unique_ptr<Scene> scene);

    Engine& engine_;
    SceneSource* source_ = nullptr;
    std::vector<std::pair<std::string, SceneBuilder>> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::optional<std::string> pendingLoad_;
    struct Background {
        std::shared_ptr<AsyncLoad> load;
        std::unique_ptr<Scene> staged;
        double startedAt;
    };
    std::vector<Background> background_;
    std::vector<std::function<void(Scene&)>> loadedHooks_;
};

inline float AsyncLoad::barProgress() const {
    return std::clamp(progress / SceneManager::kLoadHoldProgress, 0.0f, 1.0f);
}

template <class T>
T* SceneManager::findLive() {
    for (Scene* scene : loadedScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy() || object->destroyPending()) continue;
            if (T* found = object->getComponent<T>()) return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneManager::findAllLive() {
    std::vector<T*> found;
    for (Scene* scene : loadedScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy() || object->destroyPending()) continue;
            for (T* component : object->getComponents<T>()) found.push_back(component);
        }
    }
    return found;
}

}  // namespace eng
