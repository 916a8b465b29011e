// LoadingScreen: loads a scene in the background behind a loading panel that shows the
// progress on a bar and as a percentage. LoadingScreen::LoadScene(name) is the entry: it
// uses the live loading screen of the loaded scenes, or makes one from the template
// "LoadingScreen" (content/templates) when there is none, or a bare one without a panel
// when there is no such template. The screen belongs to the scene being left, so it goes
// with it at the switch.
//
// The bar shows the engine's load progress over its 0.9 hold (SceneManager), so it is full
// just as the scene switches. A scene the build does not know is refused by the engine,
// which logs it naming the scene; then nothing is shown and the game stays where it is.
#pragma once

#include <memory>
#include <string>

#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace loading_screen {

class LoadingScreen : public eng::Component {
public:
    // The screen LoadScene uses: the first one awake while none lives, or the one it made.
    static inline eng::Ref<LoadingScreen> Instance;
    static constexpr const char* kTemplateName = "LoadingScreen";

    // Shown while a load runs, hidden again if the load fails. Its own object should not be
    // this one's, whose routine follows the load.
    eng::Ref<eng::SceneObject> panel;
    // Filled across its own range, 0 to full.
    eng::Ref<eng::Slider> progressBar;
    // "0%" to "100%".
    eng::Ref<eng::Text> progressText;

    // Starts loading `sceneName` in the background. False, with nothing shown, when the
    // engine refuses the name or while another load of this kit runs.
    static bool LoadScene(const std::string& sceneName);

    // The same from a control.
    void Load(const std::string& sceneName) { LoadScene(sceneName); }
    bool isLoading() const { return load_ && !load_->isDone; }
    // 0 to 1: what the bar shows.
    float shownProgress() const { return shown_; }

    static void reflect(eng::Reflection<LoadingScreen>& r);

protected:
    void awake() override;

private:
    static LoadingScreen& liveOrMade();
    void follow(std::shared_ptr<eng::AsyncLoad> load);
    eng::Routine showProgress();
    void show(float progress);

    std::shared_ptr<eng::AsyncLoad> load_;
    float shown_ = 0;
};

}  // namespace loading_screen
