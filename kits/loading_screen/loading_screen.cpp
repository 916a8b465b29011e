#include "kits/loading_screen/loading_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/services/log.h"

namespace loading_screen {
namespace {

// The engine holds a background load at this progress until it switches.
constexpr float kProgressHeldUntilSwitch = 0.9f;

}  // namespace

void LoadingScreen::awake() {
    if (!Instance) Instance = this;
}

bool LoadingScreen::LoadScene(const std::string& sceneName) {
    if (Instance && Instance->isLoading()) {
        eng::Log::warning("LoadingScreen: '" + sceneName + "' not loaded: '" + Instance->load_->sceneName +
                          "' is still loading");
        return false;
    }
    std::shared_ptr<eng::AsyncLoad> load = eng::Engine::current().scenes().loadSceneAsync(sceneName);
    if (!load) return false;  // the engine has logged why
    liveOrMade().follow(std::move(load));
    return true;
}

LoadingScreen& LoadingScreen::liveOrMade() {
    if (Instance && Instance->isActiveAndEnabled()) return *Instance;
    eng::SceneObject* made = nullptr;
    eng::JsonSceneSource* content = eng::JsonSceneSource::installed();
    if (content && content->hasTemplate(kTemplateName)) made = content->instantiate(kTemplateName);
    LoadingScreen* screen = made ? made->getComponentInChildren<LoadingScreen>() : nullptr;
    if (!screen) screen = &eng::SceneObject::create(kTemplateName).addComponent<LoadingScreen>();
    Instance = screen;
    return *screen;
}

void LoadingScreen::follow(std::shared_ptr<eng::AsyncLoad> load) {
    load_ = std::move(load);
    if (panel) panel->setActive(true);
    show(0);
    startRoutine(showProgress());
}

eng::Routine LoadingScreen::showProgress() {
    // Frames, not seconds: a load started from a paused game still shows its progress.
    while (!load_->isDone) {
        show(load_->progress / kProgressHeldUntilSwitch);
        co_await eng::nextFrame();
    }
    // A load that succeeded has switched scenes and taken this screen with it.
    if (load_->failed && panel) panel->setActive(false);
}

void LoadingScreen::show(float progress) {
    shown_ = std::clamp(progress, 0.0f, 1.0f);
    if (progressBar) progressBar->setNormalizedValue(shown_);
    // Rounded down: a bar short of full never reads "100%".
    if (progressText) progressText->text = std::to_string(static_cast<int>(std::floor(shown_ * 100))) + "%";
}

void LoadingScreen::reflect(eng::Reflection<LoadingScreen>& r) {
    r.field("panel", &LoadingScreen::panel)
        .field("progressBar", &LoadingScreen::progressBar)
        .field("progressText", &LoadingScreen::progressText)
        .method("LoadScene", &LoadingScreen::Load);
}

ENGINE_COMPONENT(LoadingScreen);

}  // namespace loading_screen
