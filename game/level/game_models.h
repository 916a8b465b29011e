// GameModels: the mission scene's shared record of references, counters and flags. The
// mission controller derives from it; enemy damage, the squad spawner, the wave mode and the
// scene props feed its counters and show its labels through the static Instance, and test
// that it exists first. Holds no behaviour beyond the reward counter and the single-instance
// claim; the controller's steps live with the controller.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class GameModels : public eng::Component {
public:
    // The live mission record of the running scene; a destroyed one reads as absent, so the
    // next mission scene's record replaces it.
    static inline eng::Ref<GameModels> Instance;

    eng::Ref<eng::SceneObject> gameOverPanel2;
    eng::Ref<eng::SceneObject> blackScreen;
    eng::Ref<eng::Text> countdownText;
    bool TDM_WIN = false;
    std::int32_t TDM_Count = 4;
    eng::Ref<eng::SceneObject> TDMSpawner;
    eng::Ref<eng::SceneObject> TDMCanvas;
    eng::Ref<eng::SceneObject> Bullet;
    eng::Ref<eng::SceneObject> _environment;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::Canvas> mainCanvas;
    eng::Ref<eng::Canvas> fpsCanvas;
    bool isGameOver = false;
    // Armed 0.5 s (scaled) after each enemy death; cleared by each win check that fires.
    bool isGameWin = false;
    bool isShowing = false;
    bool isCutScene = false;
    // Cash earned by kills in this mission.
    std::int32_t reward = 0;
    std::int32_t tutorialIndex = 0;
    // Kill reports received by CalculateReward: two per ordinary kill.
    std::int32_t enemyDead = 0;
    // The objects tagged "Flesh/BadNPC" this frame.
    std::vector<eng::Ref<eng::SceneObject>> enemies;
    eng::Ref<eng::SceneObject> UIAllGamePlay;
    eng::Ref<eng::SceneObject> crossHair;
    // Level roots of the mode; entry n - 1 belongs to mission n.
    std::vector<eng::Ref<eng::SceneObject>> Levels;
    std::vector<eng::Ref<eng::SceneObject>> LevelsFinalCheckPoint;
    eng::Ref<eng::SceneObject> MinimapSystem;
    eng::Ref<eng::SceneObject> MinimapCanvas;
    eng::Ref<eng::Text> totalEnemiesCounter;
    eng::Ref<eng::Text> enemyCounterText;
    eng::Ref<eng::Text> rewardText;
    eng::Ref<eng::Text> totalCoinsText;
    eng::Ref<eng::Text> statusText;
    eng::Ref<eng::Text> grenadeAmountText;
    eng::Ref<eng::Text> adsRewardText;
    eng::Ref<eng::Text> doubleRewardText;
    eng::Ref<eng::Text> gameOverReasonText;
    eng::Ref<eng::Text> enemyKilledText;
    eng::Ref<eng::Text> gameOverRewardText;
    eng::Ref<eng::Text> gameOverTotalCoinsText;
    eng::Ref<eng::Text> modeCompletedText;
    eng::Ref<eng::Slider> healthSlider;
    eng::Ref<eng::Slider> loadingSlider;
    eng::Ref<eng::Slider> mouseSensitivitySlider;
    eng::Ref<eng::Button> startButton;
    eng::Ref<eng::Button> nextButton;
    eng::Ref<eng::Button> doubleRewardButton;
    eng::Ref<eng::Button> freeGrenadeButton;
    eng::Ref<eng::SceneObject> gamePlayPanel;
    eng::Ref<eng::SceneObject> objectivePanel;
    eng::Ref<eng::SceneObject> pausePanel;
    eng::Ref<eng::SceneObject> gameWinPanel;
    eng::Ref<eng::SceneObject> gameOverPanel;
    eng::Ref<eng::SceneObject> refillHealthPanel;
    eng::Ref<eng::SceneObject> rateUsPanel;
    eng::Ref<eng::SceneObject> tutorialPanel;
    eng::Ref<eng::SceneObject> loadingPanel;
    eng::Ref<eng::SceneObject> FireBtn;
    eng::Ref<eng::SceneObject> tickImage;
    // Shown by the player's input while the movement stick's forward axis is at least 0.9.
    eng::Ref<eng::SceneObject> runBtn;
    eng::Ref<eng::SceneObject> joyStickLockImgd;
    eng::Ref<eng::SceneObject> headshotText;
    eng::Ref<eng::SceneObject> onekillText;
    eng::Ref<eng::SceneObject> doublekillText;
    eng::Ref<eng::SceneObject> tripplekillText;
    eng::Ref<eng::SceneObject> killStreakText;
    std::vector<eng::Ref<eng::SceneObject>> Civillian;
    std::vector<eng::Ref<eng::SceneObject>> tutorialImages;
    eng::Ref<eng::SceneObject> HostagesSavePanel;
    eng::Ref<eng::SceneObject> CutSceneTimeline;
    bool lockJoystick = false;
    float speed = 0.25f;
    // Seconds left on the mission timer.
    float time = 90;
    eng::Ref<eng::Text> timeText;
    // The mission controller's counts, kept on the record so the enemies below the
    // controller can feed them: enemies that died as ragdolls (a squad spawner overwrites
    // it every frame) and the level's enemy total as copied on the controller's first frame.
    std::int32_t KillEnemy = 0;
    std::int32_t TotalEnemy = 0;

    // `reward` += the amount, `enemyDead` += 1. Enemy damage reports each kill twice.
    void CalculateReward(std::int32_t enemyKilledReward);
    // When a live Instance other than this exists, destroys this object; else claims it.
    void MakeSingleton();
    bool isInstance() const { return Instance.get() == this; }

    // A record claims the instance as it wakes; the mission controller claims it at its
    // creation in the same way.
    void awake() override { MakeSingleton(); }

    static void reflect(eng::Reflection<GameModels>& r);
};

}  // namespace game
