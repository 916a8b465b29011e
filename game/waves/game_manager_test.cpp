#include "game/waves/game_manager.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "game/player/first_person_player.h"
#include "game/player/player_test_support.h"
#include "game/profile/save_manager.h"
#include "game/waves/wave_manager.h"

namespace game {
namespace {

class GameManagerTest : public player_test::KitTest {
protected:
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
        waves = &object("Waves").addComponent<WaveManager>();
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

}  // namespace
}  // namespace game
