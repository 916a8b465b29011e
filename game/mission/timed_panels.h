// Components on panels of the mission and survival scenes that run a short sequence when
// their panel is shown, in real time so they work while the game is paused: a wait panel
// that hands over to another panel after an interstitial request, a result panel that hands
// over to the level-end panel after a delay, and two 3-2-1 countdowns (one ends in the pause
// panel, one closes the survival mode's between-waves panel). Hiding the panel stops its
// sequence; showing it again starts it afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class PanelsDelay_Enable_Disable_Handler : public eng::Component {
public:
    bool pauseScreen = false;
    std::int32_t waitTime = 0;  // no behaviour: the hand-over always takes 1 s
    eng::Ref<eng::SceneObject> waitPanel;
    eng::Ref<eng::SceneObject> panelToShow;

    static constexpr float kHandOverRealSeconds = 1;
    static void reflect(eng::Reflection<PanelsDelay_Enable_Disable_Handler>& r);

protected:
    void onEnable() override;

private:
    eng::Routine handOver();
};

class DisableAfterTime : public eng::Component {
public:
    float waitTime = 0;  // real seconds
    eng::Ref<eng::Text> gunrewardText;
    eng::Ref<eng::Image> gunRewardImage;
    std::vector<std::string> rewardGuns;
    eng::Ref<eng::SceneObject> gunRewardPanel;
    eng::Ref<eng::SceneObject> newModePanel;
    eng::Ref<eng::SceneObject> levelEndPanel;
    std::int32_t current_Level = 0;
    bool winPanel = false;

    void ShowCompletePanel();
    void CloseRewardPanelAndShowCompletePanel();
    static void reflect(eng::Reflection<DisableAfterTime>& r);

protected:
    void onEnable() override;

private:
    eng::Routine showAfterWait();
};

// The countdown both countdown panels run: "2", "1", "0", 0.8 s of real time apart,
// whatever waitTime the scene set.
class CountdownPanel : public eng::Component {
public:
    std::int32_t waitTime = 3;
    eng::Ref<eng::Text> waitText;

    static constexpr std::int32_t kCountFrom = 3;
    static constexpr float kStepRealSeconds = 0.8f;
    static void reflect(eng::Reflection<CountdownPanel>& r);

protected:
    void onEnable() override;
    // What the panel does once the count reaches 0.
    virtual void countdownEnded() = 0;

private:
    eng::Routine countdown();
};

class DisablePauseWait : public CountdownPanel {
public:
    eng::Ref<eng::SceneObject> pausePanel;
    void ShowPausePanel();
    static void reflect(eng::Reflection<DisablePauseWait>& r);

protected:
    void countdownEnded() override { ShowPausePanel(); }
};

class WaitPanelforWaves : public CountdownPanel {
public:
    void ShowAd();
    static void reflect(eng::Reflection<WaitPanelforWaves>& r);

protected:
    void countdownEnded() override { ShowAd(); }
};

}  // namespace game
