/*
 * Runs the player's side of a wave run: it equips the player at the start, mirrors health to the
 * HUD, and on death stops the waves, banks the reward and shows the result. One instance owns the
 * scene through Instance, and a duplicate destroys itself in awake(). Two flags steer the rest:
 * isGameOver lets the run end once and blocks late rewards, and leaving makes the button handlers
 * do nothing once a scene change has begun. Panels are switched through EnablePanel(), while
 * pausing works through the global time scale.
 */
#include "game/waves/game_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_calling_helper.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"
#include "game/waves/wave_manager.h"

namespace game {

namespace {
// An unassigned widget is skipped, so a scene may leave out any of these texts.
void setText(const eng::Ref<eng::Text>& widget, std::string text) {
    if (widget) widget->text = std::move(text);
}
}  // namespace

void GameManager::awake() {
    MakeSingleton();
    // A duplicate has just asked for its own destruction, so it must not touch the panels; start()
    // and update() make the same check.
    if (Instance.get() != this) return;
    EnablePanel(gamePlayPanel);
    if (mouseSensitivitySlider && SaveManager::Instance)
        mouseSensitivitySlider->setValue(SaveManager::Instance->state.mouseSensitivity);
}

void GameManager::start() {
    if (Instance.get() != this) return;
    equipPlayer();
}

// The arsenal starts empty-handed; a shop weapon k is slot k + 2.
void GameManager::equipPlayer() {
    PlayerArsenal* arsenal = PlayerArsenal::instance.get();
    if (!arsenal) {
        eng::Log::error("GameManager '" + gameObject().path() + "' finds no player arsenal to equip");
        return;
    }
    // Purchased weapons go in before the selection, so that the saved weapon is there to be
    // picked.
    arsenal->GiveAllPurcahsedWeapons();
    const SaveManager* store = SaveManager::Instance.get();
    // A saved weapon of 1 selects slot 3; without a save manager the choice falls back to slot 2.
    arsenal->StartSelectWeapon((store ? store->state.currentWeapon : 0) + 2);
}

void GameManager::onDestroy() {
    // A duplicate being destroyed must not clear the handle of the real instance.
    if (Instance.get() == this) Instance = nullptr;
}

void GameManager::MakeSingleton() {
    if (Instance && Instance.get() != this) {
        eng::destroy(&gameObject());
        return;
    }
    Instance = this;
}

void GameManager::update() {
    if (Instance.get() != this) return;
    adHold_.update();
    // The player may be assigned through the field or found here on a later frame.
    if (!fpsPlayer) fpsPlayer = FirstPersonPlayer::instance;
    if (!fpsPlayer) {
        eng::Log::error("GameManager '" + gameObject().path() + "' finds no player; the run cannot end.");
        // Disabling the component keeps the error from being logged on every frame.
        setEnabled(false);
        return;
    }
    CheckGameOver();
    if (healthSlider) healthSlider->setValue(fpsPlayer->hitPoints);
}

// Any health below 1 ends the run, so 0.5 counts as dead and 1 as alive. A player who dies while
// the scene is being left gets no result and no reward.
void GameManager::CheckGameOver() {
    if (!fpsPlayer || fpsPlayer->hitPoints >= 1 || isGameOver || leaving) return;
    // Set before anything is paid, so the next frame's call returns early and the gold is added
    // once.
    isGameOver = true;
    if (waveManager) {
        // The run is stopped before its totals are read, so the panel shows the final numbers.
        waveManager->stopRun();
        CalculateEnemyKilled(waveManager->runKills);
        CalculateWaveCompleted(waveManager->runWavesCompleted);
    }
    CalculateReward();
    if (SaveManager::Instance) {
        // The gold is added to the saved state and written out at once, so leaving from the result
        // panel does not lose it.
        SaveManager::Instance->state.gold = addCash(SaveManager::Instance->state.gold, currentReward);
        SaveManager::Instance->Save();
    }
    EnablePanel(gameOverPanel);
}

// Hides all six panels before showing the requested one; the order matters because that one is
// normally among the six. The achievement image is not in the list and keeps its state.
void GameManager::EnablePanel(const eng::Ref<eng::SceneObject>& activeMenu) {
    for (const auto* panel : {&gamePlayPanel, &pausePanel, &gameOverPanel, &loadingPanel,
                              &watchGrenadeVideoDialogue, &watchHealthVideoDialogue})
        eng::setActive(*panel, false);
    eng::setActive(activeMenu, true);
}

// Only writes the text: the amount is whatever currentReward holds, and CheckGameOver() banks the
// same value.
void GameManager::CalculateReward() { setText(totalRewardText, "TOTAL REWARD: " + std::to_string(currentReward)); }

void GameManager::CalculateEnemyKilled(int killedNpc) {
    setText(totalEnemyCounterText, "ENEMY KILLED: " + std::to_string(killedNpc));
}

void GameManager::CalculateWaveCompleted(int waveNumber) {
    setText(totalWaveNumberText, "WAVE COMPLETED: " + std::to_string(waveNumber));
}

void GameManager::ShowWaveEnemyCount(int waveNumber, int enemyCount) {
    setText(waveNumberText, std::to_string(waveNumber));
    setText(enemyCounterText, std::to_string(enemyCount));
}

// Also serves as the reward for a watched video, which may arrive late: after the run is over it
// must not revive the player.
void GameManager::RefillHealth() {
    if (isGameOver || !fpsPlayer) return;
    fpsPlayer->hitPoints = fpsPlayer->maximumHitPoints;
}

void GameManager::StartWaitTime(float time) { startRoutine(waitTime(time)); }

eng::Routine GameManager::waitTime(float time) {
    eng::setActive(AchievementUnlockedImageObject, true);
    co_await eng::seconds(time);
    eng::setActive(AchievementUnlockedImageObject, false);
}

void GameManager::OnPauseButton() {
    if (leaving) return;
    SoundManager::PlayClick();
    EnablePanel(pausePanel);
    eng::Time::setTimeScale(0);
}

void GameManager::OnResumeButton() {
    if (leaving) return;
    eng::Time::setTimeScale(1);
    SoundManager::PlayClick();
    EnablePanel(gamePlayPanel);
}

// Restarting is loading the active scene again by its name, along the same path as going home.
void GameManager::OnRestartButton() { leaveFor(eng::Engine::current().scenes().activeScene().name()); }

void GameManager::OnHomeButton() { leaveFor("MainMenu"); }

// From the pause panel the clock is stopped; the next scene starts with it running.
void GameManager::leaveFor(const std::string& sceneName) {
    if (leaving) return;
    // Nothing in this code clears the flag again, so a second press of any leaving button cannot
    // start another load.
    leaving = true;
    SoundManager::PlayClick();
    eng::Time::setTimeScale(1);
    startRoutine(loadWithProgress(sceneName));
}

// The name is taken by value because the routine can outlive the caller's string, such as the
// temporary made from "MainMenu".
eng::Routine GameManager::loadWithProgress(std::string sceneName) {
    std::shared_ptr<eng::AsyncLoad> load = eng::Engine::current().scenes().loadSceneAsync(sceneName);
    eng::setActive(loadingPanel, true);
    co_await eng::followOnLoadingBar(std::move(load), loadingSlider);
}

void GameManager::OnRefillHealthButton() {
    if (leaving) return;
    SoundManager::PlayClick();
    // Opened on top without EnablePanel(), so the panel underneath stays visible, and the clock is
    // left as it is.
    eng::setActive(watchHealthVideoDialogue, true);
}

void GameManager::WatchHealthVideo() {
    if (leaving) return;
    // The dialogue may have been opened from the pause panel, so the clock is started again before
    // play resumes.
    eng::Time::setTimeScale(1);
    SoundManager::PlayClick();
    isRefillVideo = true;
    EnablePanel(gamePlayPanel);
    askRewardedVideo(&GameManager::RefillHealth, "health refill");
}

void GameManager::WatchGrenadeVideo() {
    if (leaving) return;
    eng::Time::setTimeScale(1);
    SoundManager::PlayClick();
    // Marks this request as the grenade one; WatchHealthVideo() sets the flag to true.
    isRefillVideo = false;
    EnablePanel(gamePlayPanel);
    askRewardedVideo(&GameManager::GiveVideoGrenades, "grenades");
}

// The reward may come after the scene is gone (a video watched across Home or Restart):
// the action holds a weak handle, and an orphaned reward is dropped with one line.
void GameManager::askRewardedVideo(void (GameManager::*reward)(), const char* what) {
    // The callback keeps the pointer given as what, not a copy of the text, so callers must pass a
    // string that outlives the video, as the literals here do.
    Ads_Calling_Helper::ShowRewardedVideo([self = eng::Ref<GameManager>(this), reward, what] {
        if (GameManager* live = self.get()) {
            (live->*reward)();
            return;
        }
        eng::Log::info(std::string("The ") + what + " reward came after its wave run was gone; nothing to give");
    });
}

// A reward that arrives after the run has ended, or with no arsenal in the scene, gives nothing.
void GameManager::GiveVideoGrenades() {
    if (isGameOver) return;
    if (PlayerArsenal* arsenal = PlayerArsenal::instance.get()) arsenal->AddGrenade(kVideoGrenades);
}

void GameManager::OnPlusButton() {
    if (leaving || isGameOver) return;
    SoundManager::PlayClick();
    eng::setActive(watchGrenadeVideoDialogue, true);
}

void GameManager::OnCancelGrenadeVideo() {
    if (leaving) return;
    SoundManager::PlayClick();
    eng::Time::setTimeScale(1);
    EnablePanel(gamePlayPanel);
}

// Each change of the slider writes the save; without a save manager the value is dropped.
void GameManager::OnMouseSensitivitySlider(float val) {
    if (!SaveManager::Instance) return;
    SaveManager::Instance->state.mouseSensitivity = val;
    SaveManager::Instance->Save();
}

// The strings are the registered names; renaming a C++ member does not change them, so anything
// that looks a member up by name depends on them staying the same.
void GameManager::reflect(eng::Reflection<GameManager>& r) {
    r.field("isGameOver", &GameManager::isGameOver)
        .field("healthSlider", &GameManager::healthSlider)
        .field("mouseSensitivitySlider", &GameManager::mouseSensitivitySlider)
        .field("loadingSlider", &GameManager::loadingSlider)
        .field("waveNumberText", &GameManager::waveNumberText)
        .field("enemyCounterText", &GameManager::enemyCounterText)
        .field("totalWaveNumberText", &GameManager::totalWaveNumberText)
        .field("totalEnemyCounterText", &GameManager::totalEnemyCounterText)
        .field("totalRewardText", &GameManager::totalRewardText)
        .field("plusButton", &GameManager::plusButton)
        .field("gamePlayPanel", &GameManager::gamePlayPanel)
        .field("pausePanel", &GameManager::pausePanel)
        .field("gameOverPanel", &GameManager::gameOverPanel)
        .field("loadingPanel", &GameManager::loadingPanel)
        .field("watchGrenadeVideoDialogue", &GameManager::watchGrenadeVideoDialogue)
        .field("watchHealthVideoDialogue", &GameManager::watchHealthVideoDialogue)
        .field("AchievementUnlockedImageObject", &GameManager::AchievementUnlockedImageObject)
        .field("fpsPlayer", &GameManager::fpsPlayer)
        .field("currentReward", &GameManager::currentReward)
        .field("isRefillVideo", &GameManager::isRefillVideo)
        .field("waveManager", &GameManager::waveManager)
        .field("leaving", &GameManager::leaving)
        .method("CalculateReward", &GameManager::CalculateReward)
        .method("CalculateEnemyKilled", &GameManager::CalculateEnemyKilled)
        .method("CalculateWaveCompleted", &GameManager::CalculateWaveCompleted)
        .method("ShowWaveEnemyCount", &GameManager::ShowWaveEnemyCount)
        .method("RefillHealth", &GameManager::RefillHealth)
        .method("StartWaitTime", &GameManager::StartWaitTime)
        .method("OnPauseButton", &GameManager::OnPauseButton)
        .method("OnResumeButton", &GameManager::OnResumeButton)
        .method("OnRestartButton", &GameManager::OnRestartButton)
        .method("OnHomeButton", &GameManager::OnHomeButton)
        .method("OnRefillHealthButton", &GameManager::OnRefillHealthButton)
        .method("WatchHealthVideo", &GameManager::WatchHealthVideo)
        .method("WatchGrenadeVideo", &GameManager::WatchGrenadeVideo)
        .method("OnCancelGrenadeVideo", &GameManager::OnCancelGrenadeVideo)
        .method("OnMouseSensitivitySlider", &GameManager::OnMouseSensitivitySlider)
        .method("OnPlusButton", &GameManager::OnPlusButton)
        .method("GiveVideoGrenades", &GameManager::GiveVideoGrenades);
}

ENGINE_COMPONENT(GameManager);

}  // namespace game
