// VariableRefreshRateControl: a slider sets the application's target frame rate, a label
// shows it ("Target Refresh Rate: 60 Hz"), and after `timeOut` seconds of game time the
// application quits (a paused game does not count down). The list of supported rates is left
// empty and the not-supported panel is shown, as the test build offers no rate switching.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class VariableRefreshRateControl : public eng::Component {
public:
    static constexpr int kStartFrameRate = 60;

    eng::Ref<eng::Dropdown> supportedRefreshRates;
    eng::Ref<eng::Slider> targetRefreshRate;
    eng::Ref<eng::Text> targetRefreshRateLabel;
    eng::Ref<eng::SceneObject> notSupportedPanel;
    float timeOut = 80;        // seconds of game time before the quit
    float timeOuttimer = 0;    // seconds left

    static void reflect(eng::Reflection<VariableRefreshRateControl>& r);

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void showTarget(int framesPerSecond);

    int sliderListener_ = 0;
    int shownRate_ = 0;
    bool labelShown_ = false;
    bool quitAsked_ = false;
};

}  // namespace game
