/*
 * Runs a GameManager in a small engine scene and checks what a death, a pause, a departure or a
 * slider move does to the panels, the clock and the profile. The fixture wires the manager to a
 * save, a player and a disabled WaveManager that merely holds run totals. The tests step engine
 * frames by hand, hurt the player or call a button method, and read those shared objects back. A
 * death needs frames before its result shows, while the button effects are read straight after the
 * call.
 */
#include "game/waves/game_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "game/player/first_person_player.h"
#include "game/player/player_test_support.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/waves/wave_manager.h"

namespace game {
namespace {

class GameManagerTest : public player_test::KitTest {
protected:
    // The object stays inactive while its fields are filled in, so the manager wakes at the final
    // setActive(true) with panels, texts and sliders in place. The sensitivity test depends on
    // this order: it reads 7 from the slider without running a frame, so the profile must hold
    // that value before the call.
    GameManagerTest() {
        save = &object("Save").addComponent<SaveManager>();
        player = &object("Player").addComponent<FirstPersonPlayer>();
        eng::SceneObject& o = object("GameManager");
        o.setActive(false);
        manager = &o.addComponent<GameManager>();
        manager->gamePlayPanel = &object("GamePlay");
        manager->pausePanel = &object("Pause");
        manager->gameOverPanel = &object("GameOver");
        manager->totalRewardText = &object("Reward").addComponent<eng::Text>();
        manager->totalEnemyCounterText = &object("Killed").addComponent<eng::Text>();
        manager->totalWaveNumberText = &object("Waves").addComponent<eng::Text>();
        manager->healthSlider = &object("Health").addComponent<eng::Slider>();
        manager->healthSlider->maxValue = 100;
        manager->mouseSensitivitySlider = &object("Sensitivity").addComponent<eng::Slider>();
        manager->mouseSensitivitySlider->maxValue = 10;
        save->state.mouseSensitivity = 7;
        manager->loadingPanel = &object("Loading");
        manager->waveNumberText = &object("WaveNumber").addComponent<eng::Text>();
        manager->enemyCounterText = &object("EnemyCount").addComponent<eng::Text>();
        manager->AchievementUnlockedImageObject = &object("Badge");
        waves = &object("Waves").addComponent<WaveManager>();
        // With no waves or spawners configured, WaveManager::start would log an error and refuse
        // to run. Disabled, the component still holds the totals, and stopRun can be called on it
        // directly.
        waves->setEnabled(false);
        manager->waveManager = waves;
        manager->currentReward = 250;
        o.setActive(true);
    }
    SaveManager* save = nullptr;
    FirstPersonPlayer* player = nullptr;
    GameManager* manager = nullptr;
    WaveManager* waves = nullptr;
};

TEST_F(GameManagerTest, DeathPaysTheRewardOnceWithRunTotalsAndEndsTheRun) {
    engine.frame();
    EXPECT_TRUE(manager->gamePlayPanel->activeSelf());
    EXPECT_FALSE(manager->gameOverPanel->activeSelf());
    const int gold = save->state.gold;
    waves->runKills = 7;
    waves->runWavesCompleted = 2;

    player->ApplyDamage(500);
    engine.runFrames(3);
    EXPECT_TRUE(manager->isGameOver && waves->runOver);
    EXPECT_EQ(save->state.gold, gold + 250);
    EXPECT_EQ(manager->totalRewardText->text, "TOTAL REWARD: 250");
    EXPECT_EQ(manager->totalEnemyCounterText->text, "ENEMY KILLED: 7");
    EXPECT_EQ(manager->totalWaveNumberText->text, "WAVE COMPLETED: 2");
    EXPECT_TRUE(manager->gameOverPanel->activeSelf());
    EXPECT_FALSE(manager->gamePlayPanel->activeSelf());

    manager->RefillHealth();  // a finished run stays finished
    engine.frame();
    EXPECT_EQ(player->hitPoints, 0);
    EXPECT_EQ(manager->healthSlider->value(), 0);

    player->hitPoints = 40;  // the bar goes on following the player behind the panel
    engine.frame();
    EXPECT_EQ(manager->healthSlider->value(), 40);
    // Five frames have run since the death, so a reward paid per frame would show here as more
    // than 250.
    EXPECT_EQ(save->state.gold, gold + 250);
}

TEST_F(GameManagerTest, TheRewardOnTheLargestBalanceKeepsIt) {
    engine.frame();
    // Adding the 250 reward to this balance would overflow a 32-bit integer, so the sum has to
    // stop at the maximum.
    save->state.gold = std::numeric_limits<std::int32_t>::max();
    player->ApplyDamage(500);
    engine.runFrames(3);
    ASSERT_TRUE(manager->isGameOver);
    EXPECT_EQ(save->state.gold, std::numeric_limits<std::int32_t>::max());
}

TEST_F(GameManagerTest, PauseStopsTheClockAndResumeRestartsIt) {
    engine.frame();
    manager->OnPauseButton();
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_TRUE(manager->pausePanel->activeSelf());
    manager->OnResumeButton();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_TRUE(manager->gamePlayPanel->activeSelf());
    EXPECT_FALSE(manager->pausePanel->activeSelf());
}

TEST_F(GameManagerTest, WithoutAPlayerItLogsOnceAndStops) {
    eng::destroy(&player->gameObject());
    engine.frame();
    eng::LogCapture log;
    engine.runFrames(5);
    // A count of exactly one over five frames shows that the manager stops after the message
    // instead of logging it per frame.
    EXPECT_EQ(log.count("finds no player; the run cannot end."), 1);
    EXPECT_FALSE(manager->enabled());
}

TEST_F(GameManagerTest, ASecondManagerGoesAndTheFirstStaysInCharge) {
    engine.frame();
    manager->OnPauseButton();
    eng::SceneObject& second = object("SecondManager");
    // Both managers share the gameplay panel while the first one has the game paused, so a second
    // manager that opened its own panel would disturb the pause panel checked below.
    second.addComponent<GameManager>().gamePlayPanel = manager->gamePlayPanel;
    EXPECT_TRUE(second.destroyPending());
    EXPECT_EQ(GameManager::Instance.get(), manager);
    engine.frame();
    EXPECT_TRUE(manager->pausePanel->activeSelf()) << "the second one's creation touched no panel";
    manager->OnResumeButton();
}

// Restart and Home from the pause panel: the clock runs again, the loading panel shows, and
// until the scene goes, a death ends no run and pays nothing and the buttons do nothing.
TEST_F(GameManagerTest, HomeAndRestartLeaveOnceAndTheRunCannotEndBehindThem) {
    engine.scenes().registerScene("MainMenu", [](eng::Scene&) {});
    for (void (GameManager::*leave)() : {&GameManager::OnHomeButton, &GameManager::OnRestartButton}) {
        // Both ways of leaving run in the same scene, and the flag left by the first would make
        // the second do nothing.
        manager->leaving = false;
        engine.frame();
        manager->OnPauseButton();
        ASSERT_EQ(eng::Time::timeScale(), 0);
        (manager->*leave)();
        EXPECT_TRUE(manager->leaving);
        EXPECT_EQ(eng::Time::timeScale(), 1);
        EXPECT_TRUE(manager->loadingPanel->activeSelf());

        const int gold = save->state.gold;
        player->ApplyDamage(1000);
        manager->OnPauseButton();
        EXPECT_EQ(eng::Time::timeScale(), 1);
        // Called directly instead of through a frame, so the manager meets the dead player while
        // the scene change is still pending.
        manager->update();
        EXPECT_FALSE(manager->isGameOver);
        EXPECT_EQ(save->state.gold, gold);
        EXPECT_FALSE(manager->gameOverPanel->activeSelf());
        // The next pass clears the leaving flag and runs a frame; a player still dead would end
        // the run there.
        player->hitPoints = player->maximumHitPoints;
    }
}

TEST_F(GameManagerTest, TheSensitivitySliderStartsFromTheProfileAndSavesWhatThePlayerSets) {
    EXPECT_EQ(manager->mouseSensitivitySlider->value(), 7);
    // 2.5 has an exact binary form, so both the float comparison and the saved text can be matched
    // literally.
    manager->OnMouseSensitivitySlider(2.5f);
    EXPECT_EQ(save->state.mouseSensitivity, 2.5f);
    EXPECT_NE(Prefs::get(Prefs::save).find("<mouseSensitivity>2.5</mouseSensitivity>"), std::string::npos);
}

TEST_F(GameManagerTest, TheBadgeShowsForItsTimeAndTheCountsAreReachableByName) {
    manager->AchievementUnlockedImageObject->setActive(false);
    manager->StartWaitTime(1.5f);
    EXPECT_TRUE(manager->AchievementUnlockedImageObject->activeSelf());
    // The two waits straddle the 1.5 seconds: the badge is still up at 1.4 and gone at 1.6.
    engine.runFor(1.4);
    EXPECT_TRUE(manager->AchievementUnlockedImageObject->activeSelf());
    engine.runFor(0.2);
    EXPECT_FALSE(manager->AchievementUnlockedImageObject->activeSelf());

    std::string error;
    ASSERT_TRUE(eng::callMethod(*manager, "ShowWaveEnemyCount", eng::Json::array({4, 12}), error)) << error;
    EXPECT_EQ(manager->waveNumberText->text, "4");
    EXPECT_EQ(manager->enemyCounterText->text, "12");
}

}  // namespace
}  // namespace game
