// SliderTween: moves a slider from `from` to `to` over `seconds` each time it is enabled,
// holds the end for `holdSeconds`, then raises `completed`: the timed fill of a loading bar
// that waits for nothing, such as a menu's pretend load before a screen opens. A scene binds
// `completed` to whatever closes the screen. Linear; re-enabling starts it over.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/event_hook.h"
#include "engine/ui/widgets.h"

namespace loading_screen {

class SliderTween : public eng::Component {
public:
    eng::Ref<eng::Slider> slider;
    float from = 0;  // slider values; the slider clamps them to its range
    float to = 1;
    float seconds = 1;      // >= 0
    float holdSeconds = 0;  // the full bar stays this long before `completed`
    // Real seconds instead of scaled: the bar moves on while the game is paused.
    bool ignoreTimeScale = false;
    eng::EventHook completed;

    bool isRunning() const { return running_; }

    static void reflect(eng::Reflection<SliderTween>& r);

protected:
    void onEnable() override;
    void update() override;

private:
    void place();

    float elapsed_ = 0;
    bool running_ = false;
};

}  // namespace loading_screen
