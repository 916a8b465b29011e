// GamePlayController: the controller of a mission scene ("DeadZone", "CityOfDeath", the death
// match). It shows the chosen mission's level root, equips the player, keeps the clock, the
// counters and the HUD, decides win and loss, pays the reward into the profile and unlocks
// the next mission; its in-level menus (in_level_menus.cpp) pause, resume, restart, go home
// or on to the next mission, and its bonuses (level_bonuses.cpp) pay for rewarded videos.
//
// A mission ends once. A win is credited (paid and unlocked) at most once, and from then on
// no loss or refill prompt follows; kill reports that arrive after it (the last kill's second
// report comes a frame after the death that won) are paid as they come; a loss, once settled by ShowGameOver, lets no win follow.
// A death or a time-out shows the short gameOverPanel2 and then settles the loss 0.3 s later
// unless a due win comes first. Restart, Home and Next put the mission in a leaving state:
// clock cancelled, no loss, prompt or win steps while the next scene loads.
//
// While a full-screen ad is on screen during a mission, scaled time stands still
// (FullScreenAdHold).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"
#include "game/level/full_screen_ad_hold.h"
#include "game/level/game_models.h"

namespace game {

class Damageable;
class FirstPersonPlayer;
class PlayerArsenal;

// The clock as the HUD shows it: minutes, ":", seconds, each at least two digits with the
// sign kept ("01:29", "00:00", "-01:-01").
std::string formatMissionTime(float seconds);

// Switches off every NPC agent of the scene (an end cutscene plays over the fight).
void disableEveryAgent();

class GamePlayController : public GameModels {
public:
    // KillEnemy and TotalEnemy sit on the record (GameModels), where enemy damage counts.
    eng::Ref<eng::SceneObject> GameplayUI;
    std::int32_t TotalEnmeyRemaning = 0;
    eng::Ref<FirstPersonPlayer> player;
    eng::Ref<PlayerArsenal> playerWeapons;
    eng::Ref<eng::Image> spriteRenderer;

    // ---- Win and loss (Part of the mission rules the scene may call)
    void CheckGameWin();
    void CommandCivilianToSave() { CheckGameWin(); }
    void ShowGameWin();
    void CheckGameOver();
    void ShowGameOver();
    // The one-second tick of the clock, started as the repeating invocation "Timer".
    void Timer();
    void UpdatePlayerHealthSlider();
    void AutoShoot();
    void SetMouseSensitivitySlider();
    eng::Routine TDMSTART();

    // ---- In-level menus
    void EnablePanel(eng::SceneObject* activeMenu);
    void DisableAllPanels();
    void ShowObjectivePanel();
    void OnOkayButton();
    void OnPauseButton();
    void OnResumeButton();
    void OnRestartButton();
    void OnHomeButton();
    void ON_Level_next_Button();
    void OnNextButton();
    void OnStartButton();
    void OnRateButton();
    void OnLaterButton();
    void OnMouseSensitivitySlider(float value);
    void ChangeCanvasToOverlay();
    void ChangeCanvasToCamera();
    void StopAudio();
    // Behind the loading panel: a first second, then the rest of the wait, in real time,
    // then the mission again (Restart) or the main menu (Home).
    eng::Routine RestartBtnAdsDelay();
    eng::Routine HomeBtnAdsDelay();
    void SkipCutseen() {}
    void SkipCutseenVideo() {}

    // ---- Rewarded bonuses
    void OnWatchVideoButton();
    void AssignReward();
    void OnRefillHealthWatchVideoButton();
    void AssignHealthReward();
    void On_tryGun_Button();
    void TryGunReward();
    void ShowAdWithCountdown();

    // ---- What others read
    // The mission number of the selected story mode; 0 in the other modes.
    std::int32_t missionNumber() const { return missionNumber_; }
    // The flag is armed and the scene's win condition holds: a win check is about to fire.
    bool winDue() const;
    bool winCredited() const { return winCredited_; }
    bool lossStarted() const { return lossStarted_; }
    bool lossSettled() const { return lossSettled_; }
    bool leaving() const { return leaving_; }
    bool tdmRunning() const { return tdmRunning_; }
    // Which end panel is up: "win", "game over", "down", "refill", "pause", "objective" or "".
    std::string_view shownEndPanel() const;

    // Times and amounts of the rules, seconds of scaled time unless named real.
    static constexpr float kShowWinDelay = 1;
    // A kill label (one kill, double, triple, streak) stays this long once shown.
    static constexpr float kKillLabelSeconds = 1.5f;
    static constexpr float kShowLossDelay = 0.3f;
    static constexpr float kLaterWinDelay = 0.3f;
    static constexpr std::int32_t kConsolationPerReport = 50;
    static constexpr std::int32_t kCashBonus = 200;
    static constexpr float kRewardTextSeconds = 1.5f;
    static constexpr float kApprovedToFireRealDelay = 0.5f;
    static constexpr float kPanelTweenSeconds = 0.1f;
    static constexpr float kRestartRealWait = 5;
    static constexpr float kHomeRealWait = 4;
    static constexpr float kLeaveFirstWait = 1;
    static constexpr int kBossWeaponSlot = 10;
    static constexpr int kFirstMissionSlot = 7;
    static constexpr int kTrialWeaponSlot = 8;
    static constexpr int kCountdownFrom = 3;
    static constexpr const char* kHealthRefilledText = "Congrats, Your Health is Refilled!";
    static constexpr const char* kTrialGunText = "Congrats, Let's Play with this Gun!";
    static constexpr const char* kNoInternetLine = "No internet connection. Cannot show ad.";
    static constexpr const char* kDamagedReason = "Player is being damaged!";
    static constexpr const char* kTimeOutReason = "Time ran out!";

    static void reflect(eng::Reflection<GamePlayController>& r);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    bool showLevelOfMission();
    void equipPlayer();
    void followOnTheMinimap();
    void selectWeapon(int slot);
    void checkLoss();
    void startLoss(const char* reason);
    void countEnemies();
    void trackTagged();
    void showCounters();
    void checkWin();
    void checkWinCityOfDeath();
    void checkWinSquad();
    void checkEndCutscene();
    bool deathMatchEnemiesStanding() const;
    void hideKillLabelsAfterTheirMoment();
    void clearTheViewForAnEndPanel();
    void creditWin();
    void payLateReports();
    bool missionOver() const { return winCredited_ || lossSettled_ || leaving_; }
    void applyAutoShoot();
    void showPanelAtAuthoredScale(const eng::Ref<eng::SceneObject>& panel, const eng::Vec3& authored);
    bool anyOfTheSixPanelsShowing() const;
    void startClock();
    eng::Routine approvedToFireDelay();
    bool leaveBehindLoadingPanel();
    eng::Routine bonusText();
    eng::Routine showRewardMessage(std::string text);
    eng::Routine countdownAndInterstitial();

    std::int32_t missionNumber_ = 0;
    bool storyMode_ = false;
    bool cityOfDeath_ = false;
    bool winCredited_ = false;
    // The reward paid by the credit and by the reports that came after it.
    std::int32_t rewardPaid_ = 0;
    bool lossStarted_ = false;
    bool lossSettled_ = false;
    bool leaving_ = false;
    bool tdmRunning_ = false;
    bool warnedNoLevel_ = false;
    FullScreenAdHold adHold_;
    eng::Vec3 objectivePanelScale_{1, 1, 1};
    eng::Vec3 tdmCanvasScale_{1, 1, 1};
    std::vector<eng::SceneObject*> tagged_;  // reused by countEnemies
    // The tagged objects of the last count with their health, looked up once each.
    struct Tracked {
        eng::SceneObject* object;
        eng::Ref<eng::Component> healthOwner;  // null: nothing of it takes damage
        const Damageable* health;
    };
    std::vector<Tracked> tracked_;
    std::vector<Tracked> previous_;
    bool cityOfDeathLogged_ = false;
    // Scaled time each kill label was first seen up, or a negative value while it is down.
    double killLabelShownAt_[4] = {-1, -1, -1, -1};
};

}  // namespace game
