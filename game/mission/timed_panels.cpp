/*
 * Runs a short timed sequence whenever a panel is enabled: onEnable() sets the opening state and
 * starts a routine, the routine waits in real seconds, and its end swaps panels through setActive.
 * The result panel and both countdowns finish by hiding their own object, while the hand-over
 * leaves its holder active. CountdownPanel owns the shared count and leaves the ending to the
 * virtual countdownEnded(), which its two subclasses fill in.
 */
#include "game/mission/timed_panels.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/ads/ads_calling_helper.h"
#include "game/level/game_models.h"
#include "game/profile/selection.h"

namespace game {

// ---- PanelsDelay_Enable_Disable_Handler ------------------------------------------------------

// Either panel may be left unset; the other still comes and goes.
void PanelsDelay_Enable_Disable_Handler::onEnable() {
    // A pause screen starts no routine and leaves the time scale as it found it.
    if (pauseScreen) {
        eng::setActive(panelToShow, true);
        Ads_Calling_Helper::ShowInterstitial();
        return;
    }
    eng::setActive(waitPanel, true);
    // An earlier hand-over leaves this panel shown, so it has to be hidden again before the next
    // wait.
    eng::setActive(panelToShow, false);
    startRoutine(handOver());
}

eng::Routine PanelsDelay_Enable_Disable_Handler::handOver() {
    eng::Time::setTimeScale(1);
    Ads_Calling_Helper::ShowInterstitial();
    co_await eng::realSeconds(kHandOverRealSeconds);
    // Set a second time because other code may have changed the scale during the wait. The wait
    // itself counts real time, so it ends even at scale 0.
    eng::Time::setTimeScale(1);
    eng::setActive(waitPanel, false);
    eng::setActive(panelToShow, true);
}

void PanelsDelay_Enable_Disable_Handler::reflect(eng::Reflection<PanelsDelay_Enable_Disable_Handler>& r) {
    r.field("pauseScreen", &PanelsDelay_Enable_Disable_Handler::pauseScreen)
        .field("waitTime", &PanelsDelay_Enable_Disable_Handler::waitTime)
        .field("waitPanel", &PanelsDelay_Enable_Disable_Handler::waitPanel)
        .field("panelToShow", &PanelsDelay_Enable_Disable_Handler::panelToShow);
}

ENGINE_COMPONENT(PanelsDelay_Enable_Disable_Handler);

// ---- DisableAfterTime --------------------------------------------------------------------------

// Without a mission controller the win flag reads as not set.
void DisableAfterTime::onEnable() {
    const std::optional<GameMode> mode = selectedMode();
    // With no mode selected, or one that is not a story mode, current_Level and winPanel keep the
    // values they had.
    if (mode && isStoryMode(*mode)) {
        current_Level = missionNumberOf(*mode);
        const GameModels* mission = GameModels::Instance.get();
        winPanel = mission && mission->isGameWin;
    }
    startRoutine(showAfterWait());
}

eng::Routine DisableAfterTime::showAfterWait() {
    co_await eng::realSeconds(waitTime);
    ShowCompletePanel();
}

void DisableAfterTime::ShowCompletePanel() {
    eng::setActive(levelEndPanel, true);
    // Hiding this object also ends a wait still running, so when the reward panel is closed before
    // waitTime is up, the routine does not open the level-end panel a second time.
    gameObject().setActive(false);
}

void DisableAfterTime::CloseRewardPanelAndShowCompletePanel() {
    eng::setActive(gunRewardPanel, false);
    ShowCompletePanel();
}

void DisableAfterTime::reflect(eng::Reflection<DisableAfterTime>& r) {
    r.field("waitTime", &DisableAfterTime::waitTime)
        .field("gunrewardText", &DisableAfterTime::gunrewardText)
        .field("gunRewardImage", &DisableAfterTime::gunRewardImage)
        .field("rewardGuns", &DisableAfterTime::rewardGuns)
        .field("gunRewardPanel", &DisableAfterTime::gunRewardPanel)
        .field("newModePanel", &DisableAfterTime::newModePanel)
        .field("levelEndPanel", &DisableAfterTime::levelEndPanel)
        .field("current_Level", &DisableAfterTime::current_Level)
        .field("winPanel", &DisableAfterTime::winPanel)
        .method("ShowCompletePanel", &DisableAfterTime::ShowCompletePanel)
        .method("CloseRewardPanelAndShowCompletePanel", &DisableAfterTime::CloseRewardPanelAndShowCompletePanel);
}

ENGINE_COMPONENT(DisableAfterTime);

// ---- The countdowns ------------------------------------------------------------------------------

void CountdownPanel::onEnable() {
    startRoutine(countdown());
}

// The first step shows whatever waitText held when the panel opened.
eng::Routine CountdownPanel::countdown() {
    // Replaces the scene's value and then stays 3 for the whole count, since the digit is worked
    // out and not stored: 3 - 1 = 2, 3 - 2 = 1, 3 - 3 = 0.
    waitTime = kCountFrom;
    for (int step = 1; step <= kCountFrom; ++step) {
        co_await eng::realSeconds(kStepRealSeconds);
        eng::showNumber(waitText.get(), waitTime - step);
    }
    // Follows the last digit with no wait between, at 3 x 0.8 = 2.4 s, so the 0 gets no 0.8 s of
    // its own.
    countdownEnded();
}

void CountdownPanel::reflect(eng::Reflection<CountdownPanel>& r) {
    r.field("waitTime", &CountdownPanel::waitTime).field("waitText", &CountdownPanel::waitText);
}

void DisablePauseWait::ShowPausePanel() {
    eng::setActive(pausePanel, true);
    gameObject().setActive(false);
}

void DisablePauseWait::reflect(eng::Reflection<DisablePauseWait>& r) {
    r.base<CountdownPanel>()
        .field("pausePanel", &DisablePauseWait::pausePanel)
        .method("ShowPausePanel", &DisablePauseWait::ShowPausePanel);
}

// CountdownPanel has no such line: its countdownEnded() is pure virtual, so it cannot be created
// by itself.
ENGINE_COMPONENT(DisablePauseWait);

// Closes the panel and does nothing else; no ad is requested here.
void WaitPanelforWaves::ShowAd() {
    gameObject().setActive(false);
}

void WaitPanelforWaves::reflect(eng::Reflection<WaitPanelforWaves>& r) {
    r.base<CountdownPanel>().method("ShowAd", &WaitPanelforWaves::ShowAd);
}

ENGINE_COMPONENT(WaitPanelforWaves);

}  // namespace game
