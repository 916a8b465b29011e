// RunnerDemo: the runner's own demo behaviour, for content/scenes/RunnerDemo.json, so the
// scenario runner can be shown to work before the game has a start-up scene. Every
// script command and condition has something here to act on. Not part of the game.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace app {

class RunnerDemo : public eng::Component {
public:
    static constexpr const char* kClicksKey = "RunnerDemoClicks";
    static constexpr const char* kQuitsKey = "RunnerDemoQuits";
    static constexpr const char* kVolumeKey = "RunnerDemoVolume";
    static constexpr const char* kNameKey = "RunnerDemoName";

    eng::Ref<eng::Text> greeting;            // "Clicked N times"
    eng::Ref<eng::Text> info;                // what ShowDevice and ShowNetwork report
    eng::Ref<eng::SceneObject> revealPanel;  // shown revealDelaySeconds after start
    eng::Ref<eng::Button> greetButton;
    float revealDelaySeconds = 2;  // scaled seconds
    std::string playerName = "Player";

    // Read by scenarios.
    int clicks = 0;
    int jumps = 0;           // "space" pressed
    int pointerPresses = 0;  // primary pointer button pressed
    float horizontal = 0;    // the "Horizontal" axis
    float volume = 1;
    bool sound = true;
    double realSecondsPaused = 0;  // real seconds that passed while the time scale was 0
    int applicationPauses = 0;     // onApplicationPause(true) heard

    void OnGreet();                  // counts a click, shows it and saves it
    void SetName(std::string name);  // saves the name
    void SetVolume(float volume);    // the slider's hook
    void SetSound(bool on);          // the toggle's hook
    void Pause();                    // time scale 0
    void Resume();                   // time scale 1
    void SetTimeScale(float scale);
    void ShowDevice();
    void ShowNetwork();
    void Quit();

    static void reflect(eng::Reflection<RunnerDemo>& r);

    void start() override;
    void update() override;
    void onApplicationFocus(bool focused) override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

private:
    eng::Routine reveal();
    void showClicks();
};

}  // namespace app
