// GameManager: the survival scene's panels and game over. It keeps the health bar on the
// player, ends the run when the player dies (stopping the waves and paying the run's reward
// once), and handles pause, resume, restart, home and the look-sensitivity slider. On its
// first frame it equips the player as a story mission does: every purchased weapon, the
// shop's choice in hand. Under a full-screen ad the run stands still, as a mission does.
// The two video dialogues ask for a rewarded video: a health refill
// or grenades, given only while this run lives.
#pragma once

#include <memory>
#include <string>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "game/level/full_screen_ad_hold.h"

namespace eng {
class Slider;
class Text;
class Button;
}  // namespace eng

namespace game {

class FirstPersonPlayer;
class WaveManager;

class GameManager : public eng::Component {
public:
    static inline eng::Ref<GameManager> Instance;

    bool isGameOver = false;
    eng::Ref<eng::Slider> healthSlider;
    eng::Ref<eng::Slider> mouseSensitivitySlider;
    eng::Ref<eng::Slider> loadingSlider;
    eng::Ref<eng::Text> waveNumberText;
    eng::Ref<eng::Text> enemyCounterText;
    eng::Ref<eng::Text> totalWaveNumberText;
    eng::Ref<eng::Text> totalEnemyCounterText;
    eng::Ref<eng::Text> totalRewardText;
    eng::Ref<eng::Button> plusButton;
    eng::Ref<eng::SceneObject> gamePlayPanel;
    eng::Ref<eng::SceneObject> pausePanel;
    eng::Ref<eng::SceneObject> gameOverPanel;
    eng::Ref<eng::SceneObject> loadingPanel;
    eng::Ref<eng::SceneObject> watchGrenadeVideoDialogue;
    eng::Ref<eng::SceneObject> watchHealthVideoDialogue;
    eng::Ref<eng::SceneObject> AchievementUnlockedImageObject;
    eng::Ref<FirstPersonPlayer> fpsPlayer;
    int currentReward = 0;
    bool isRefillVideo = false;
    // The run's waves: stopped at game over, and the source of the result lines.
    eng::Ref<WaveManager> waveManager;
    // Set by Restart and Home: the scene is going, so game over and the buttons do nothing.
    bool leaving = false;

    void MakeSingleton();
    void EnablePanel(const eng::Ref<eng::SceneObject>& activeMenu);
    void CalculateReward();
    void CalculateEnemyKilled(int killedNpc);
    void CalculateWaveCompleted(int waveNumber);
    void ShowWaveEnemyCount(int waveNumber, int enemyCount);
    // Nothing once the run is over.
    void RefillHealth();
    void StartWaitTime(float time);
    void OnPauseButton();
    void OnResumeButton();
    void OnRestartButton();
    void OnHomeButton();
    void OnRefillHealthButton();
    void WatchHealthVideo();
    void WatchGrenadeVideo();
    void OnCancelGrenadeVideo();
    void OnMouseSensitivitySlider(float val);
    // The gameplay panel's grenade button: opens the grenade video dialogue.
    void OnPlusButton();
    // The grenade video's reward.
    void GiveVideoGrenades();
    void CheckGameOver();

    static void reflect(eng::Reflection<GameManager>& r);

    // Grenades a watched grenade video gives.
    static constexpr int kVideoGrenades = 3;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void leaveFor(const std::string& sceneName);
    void equipPlayer();
    void askRewardedVideo(void (GameManager::*reward)(), const char* what);
    eng::Routine waitTime(float time);
    eng::Routine loadWithProgress(std::string sceneName);

    FullScreenAdHold adHold_;
};

}  // namespace game
