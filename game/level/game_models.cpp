/*
 * Keeps the mission's kill tally, settles which record is the shared Instance, and publishes the
 * record's members by name. Other code reaches the record through the static Instance, so the
 * claim made in MakeSingleton decides whose counters and labels it works on. The reflection table
 * and the registration at the end make the type and its members known to the engine.
 */
#include "game/level/game_models.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

// Counts reports, not enemies. Two reports of 50 for one kill add 100 to `reward` and 2 to
// `enemyDead`, so a comparison with a number of enemies has to allow for the doubling. The amount
// is added as given, with no lower or upper bound, and a negative one lowers the reward.
void GameModels::CalculateReward(std::int32_t enemyKilledReward) {
    reward += enemyKilledReward;
    enemyDead += 1;
}

// The first live record wins. A destroyed Instance tests false, so a record left from an earlier
// scene does not block the claim. Calling this again on the current holder just stores the same
// pointer, which lets both awake() and a derived class make the claim. Nothing is returned to the
// caller; isInstance() tells afterwards whether this record holds the place.
void GameModels::MakeSingleton() {
    if (Instance && !isInstance()) {
        // Takes the whole object, along with any other components on it, not just this record.
        eng::destroy(&gameObject());
        // Leaves before the assignment below, which would otherwise point Instance at the object
        // being destroyed.
        return;
    }
    Instance = this;
}

// Pairs each member with the string it is known by. The strings repeat the members' spelling
// exactly, odd ones such as "tripplekillText" and "joyStickLockImgd" included, so a lookup has to
// use the same spelling. Renaming a member does not change its string, and a member added to the
// class stays unknown by name until it gets an entry here. The static Instance is left out, as it
// belongs to the class rather than to one record. CalculateReward is the one method listed, while
// the claim functions can be reached from C++ alone.
void GameModels::reflect(eng::Reflection<GameModels>& r) {
    r.field("gameOverPanel2", &GameModels::gameOverPanel2)
        .field("blackScreen", &GameModels::blackScreen)
        .field("countdownText", &GameModels::countdownText)
        .field("TDM_WIN", &GameModels::TDM_WIN)
        .field("TDM_Count", &GameModels::TDM_Count)
        .field("TDMSpawner", &GameModels::TDMSpawner)
        .field("TDMCanvas", &GameModels::TDMCanvas)
        .field("Bullet", &GameModels::Bullet)
        .field("_environment", &GameModels::_environment)
        .field("image", &GameModels::image)
        .field("mainCanvas", &GameModels::mainCanvas)
        .field("fpsCanvas", &GameModels::fpsCanvas)
        .field("isGameOver", &GameModels::isGameOver)
        .field("isGameWin", &GameModels::isGameWin)
        .field("isShowing", &GameModels::isShowing)
        .field("isCutScene", &GameModels::isCutScene)
        .field("reward", &GameModels::reward)
        .field("tutorialIndex", &GameModels::tutorialIndex)
        .field("enemyDead", &GameModels::enemyDead)
        .field("enemies", &GameModels::enemies)
        .field("UIAllGamePlay", &GameModels::UIAllGamePlay)
        .field("crossHair", &GameModels::crossHair)
        .field("Levels", &GameModels::Levels)
        .field("LevelsFinalCheckPoint", &GameModels::LevelsFinalCheckPoint)
        .field("MinimapSystem", &GameModels::MinimapSystem)
        .field("MinimapCanvas", &GameModels::MinimapCanvas)
        .field("totalEnemiesCounter", &GameModels::totalEnemiesCounter)
        .field("enemyCounterText", &GameModels::enemyCounterText)
        .field("rewardText", &GameModels::rewardText)
        .field("totalCoinsText", &GameModels::totalCoinsText)
        .field("statusText", &GameModels::statusText)
        .field("grenadeAmountText", &GameModels::grenadeAmountText)
        .field("adsRewardText", &GameModels::adsRewardText)
        .field("doubleRewardText", &GameModels::doubleRewardText)
        .field("gameOverReasonText", &GameModels::gameOverReasonText)
        .field("enemyKilledText", &GameModels::enemyKilledText)
        .field("gameOverRewardText", &GameModels::gameOverRewardText)
        .field("gameOverTotalCoinsText", &GameModels::gameOverTotalCoinsText)
        .field("modeCompletedText", &GameModels::modeCompletedText)
        .field("healthSlider", &GameModels::healthSlider)
        .field("loadingSlider", &GameModels::loadingSlider)
        .field("mouseSensitivitySlider", &GameModels::mouseSensitivitySlider)
        .field("startButton", &GameModels::startButton)
        .field("nextButton", &GameModels::nextButton)
        .field("doubleRewardButton", &GameModels::doubleRewardButton)
        .field("freeGrenadeButton", &GameModels::freeGrenadeButton)
        .field("gamePlayPanel", &GameModels::gamePlayPanel)
        .field("objectivePanel", &GameModels::objectivePanel)
        .field("pausePanel", &GameModels::pausePanel)
        .field("gameWinPanel", &GameModels::gameWinPanel)
        .field("gameOverPanel", &GameModels::gameOverPanel)
        .field("refillHealthPanel", &GameModels::refillHealthPanel)
        .field("rateUsPanel", &GameModels::rateUsPanel)
        .field("tutorialPanel", &GameModels::tutorialPanel)
        .field("loadingPanel", &GameModels::loadingPanel)
        .field("FireBtn", &GameModels::FireBtn)
        .field("tickImage", &GameModels::tickImage)
        .field("runBtn", &GameModels::runBtn)
        .field("joyStickLockImgd", &GameModels::joyStickLockImgd)
        .field("headshotText", &GameModels::headshotText)
        .field("onekillText", &GameModels::onekillText)
        .field("doublekillText", &GameModels::doublekillText)
        .field("tripplekillText", &GameModels::tripplekillText)
        .field("killStreakText", &GameModels::killStreakText)
        .field("Civillian", &GameModels::Civillian)
        .field("tutorialImages", &GameModels::tutorialImages)
        .field("HostagesSavePanel", &GameModels::HostagesSavePanel)
        .field("CutSceneTimeline", &GameModels::CutSceneTimeline)
        .field("lockJoystick", &GameModels::lockJoystick)
        .field("speed", &GameModels::speed)
        .field("time", &GameModels::time)
        .field("timeText", &GameModels::timeText)
        .field("KillEnemy", &GameModels::KillEnemy)
        .field("TotalEnemy", &GameModels::TotalEnemy)
        .method("CalculateReward", &GameModels::CalculateReward);
}

// Puts the type in the engine's registry, where typeNameOf finds the name to use for it.
ENGINE_COMPONENT(GameModels);

}  // namespace game
