/*
 * Checks the spawner with real soldiers built from the content folder: when squads come, where
 * they stand, what a death changes at once and what follows half a second later. Tests set up a
 * spawner through spawner(), step the engine, and kill soldiers found by living(), so deaths reach
 * the spawner by way of SoldierHealth. The mission and the sound manager are added only by the
 * test that checks feedback, and the kill table is tested without a scene.
 */
#include "game/squad/squad_spawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "game/level/game_models.h"
#include "game/level/level_model.h"
#include "game/profile/selection.h"
#include "game/profile/sound_manager.h"
#include "game/squad/soldier_health.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

class SquadSpawnerTest : public testing::Test {
protected:
    // Static, so it would leak into later tests if the destructor did not reset it to 0.
    SquadSpawnerTest() { MapManager::Mission_number_DeadZone = 1; }
    ~SquadSpawnerTest() override { MapManager::Mission_number_DeadZone = 0; }

    // The limits are set before the engine steps, so the first update() already spawns by them.
    SquadSpawner& spawner(std::int32_t total, std::int32_t squad, std::int32_t reinforceAt = 1) {
        SquadSpawner& s = eng::SceneObject::create("Spawner").addComponent<SquadSpawner>();
        s.totalSoldiers = total;
        s.squadSize = squad;
        s.reinforceAt = reinforceAt;
        return s;
    }

    // The mission's record with its kill counter text and labels (hidden), and its level.
    GameModels& mission() {
        // MakeSingleton() and the assignment to LevelModel::instance below matter: the spawner
        // finds both objects through these statics, not through the scene.
        GameModels& m = eng::SceneObject::create("Mission").addComponent<GameModels>();
        m.MakeSingleton();
        m.enemyCounterText = &eng::SceneObject::create("EnemyCounter").addComponent<eng::Text>();
        for (auto label : {&GameModels::onekillText, &GameModels::doublekillText,
                           &GameModels::tripplekillText, &GameModels::killStreakText}) {
            eng::SceneObject& shown = eng::SceneObject::create("Label");
            shown.setActive(false);
            m.*label = &shown;
        }
        LevelModel::instance = &eng::SceneObject::create("Level").addComponent<LevelModel>();
        return m;
    }
    static bool shown(const eng::Ref<eng::SceneObject>& label) { return label->activeSelf(); }

    // The spawned soldiers still alive, in the order they came.
    std::vector<SoldierHealth*> living() {
        // Skips soldiers that are dead but whose bodies still lie in the scene. The list is a
        // copy, so a caller can kill soldiers while looping over it.
        std::vector<SoldierHealth*> out;
        for (eng::SceneObject* root : engine.scenes().activeScene().rootObjects()) {
            if (auto* health = root->getComponent<SoldierHealth>(); health && !health->dead())
                out.push_back(health);
        }
        return out;
    }

    // The damage is far above the 350 health that early missions give, so one call kills.
    void kill(SoldierHealth& soldier) { soldier.ApplyDamage(10000, soldier.transform().position()); }

    // The order of these two members matters: the source is built from the engine, so it must come
    // second, and it is then destroyed first. At 50 frames a second a frame lasts 0.02 s.
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = testsupport::shippedContent()}};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
};

// Five soldiers in squads of two come as 2, 2 and 1. The counts change inside kill() itself, while
// the next squad needs a frame, since update() brings it.
TEST_F(SquadSpawnerTest, SquadsComeAsTheLiveCountFallsUntilTheTotalHasCome) {
    SquadSpawner& s = spawner(5, 2);
    engine.runFrames(2);
    EXPECT_EQ(s.activeEnemies, 2);
    EXPECT_EQ(s.spawnedSoldiers(), 2);

    kill(*living()[0]);
    EXPECT_EQ(s.activeEnemies, 1);
    EXPECT_EQ(s.KilledEnemies, 1);
    engine.frame();
    EXPECT_EQ(s.activeEnemies, 3) << "one left alive calls the next squad";

    for (SoldierHealth* soldier : living()) kill(*soldier);
    EXPECT_EQ(s.activeEnemies, 0);
    engine.frame();
    EXPECT_EQ(s.activeEnemies, 1) << "only what is left of the total comes";
    kill(*living()[0]);
    // Three more frames with nobody alive show that the total, not the live count, now stops the
    // spawning.
    engine.runFrames(3);
    EXPECT_EQ(s.activeEnemies, 0);
    EXPECT_EQ(s.KilledEnemies, 5);
    EXPECT_EQ(s.spawnedSoldiers(), 5);
    EXPECT_FALSE(s.SpawnSquad());

    // A death beyond the five spawned: the kill count still goes up to 6.
    s.AgentDied();
    EXPECT_EQ(s.activeEnemies, 0) << "the live count never goes below 0";
    EXPECT_EQ(s.KilledEnemies, 6);
}

TEST_F(SquadSpawnerTest, SquadsStandInALineAcrossTheirSpawnPoints) {
    // With reinforceAt at 0 the frame brings only the first squad, and the second comes from the
    // direct call, so each spawn point is used once and in order.
    SquadSpawner& s = spawner(6, 3, 0);
    eng::SceneObject& east = eng::SceneObject::create("East");
    east.transform().setPosition({10, 0, 0});
    eng::SceneObject& north = eng::SceneObject::create("North");
    north.transform().setPosition({0, 0, 10});
    north.transform().setEulerAngles({0, 90, 0});  // facing +x: the line runs along z
    s.spawnPoints = {&east, &north};
    s.squadSpacing = 2;
    engine.frame();
    ASSERT_TRUE(s.SpawnSquad());
    std::vector<eng::Vec3> at;
    for (SoldierHealth* soldier : living()) at.push_back(soldier->transform().position());
    ASSERT_EQ(at.size(), 6u);
    // At yaw 90 the point's right is -z, so the first soldier, at offset -2, stands at z = 10 + 2
    // = 12 and the last at z = 8.
    const std::vector<eng::Vec3> expected = {{8, 0, 0},  {10, 0, 0}, {12, 0, 0},
                                             {0, 0, 12}, {0, 0, 10}, {0, 0, 8}};
    for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_NEAR(glm::distance(at[i], expected[i]), 0, 1e-4f) << "soldier " << i;
    }
}

TEST_F(SquadSpawnerTest, ATemplateWithoutHealthIsRefusedOnceAndNothingIsCounted) {
    eng::LogCapture log;
    SquadSpawner& s = spawner(3, 3);
    // This template can be built but has no SoldierHealth on its root. Three frames with a single
    // log line show that the spawner gives up after the first try.
    s.soldierTemplate = "LoadingScreen";
    engine.runFrames(3);
    EXPECT_EQ(s.activeEnemies, 0);
    EXPECT_EQ(s.spawnedSoldiers(), 0);
    EXPECT_EQ(log.count("spawns no more soldiers"), 1);
}

TEST(KillFeedbackTable, CueLabelAndCounterStepByKillCount) {
    struct Case {
        std::int32_t killed;
        void (SoundManager::*cue)();
        eng::Ref<eng::SceneObject> GameModels::*label;
        bool steps;
    };
    // Besides the counts that have feedback, the table samples the gaps: 0, 5, 11 and 21 must give
    // nothing.
    const Case cases[] = {
        {0, nullptr, nullptr, false},
        {1, &SoundManager::enemyDownSound, &GameModels::onekillText, true},
        {2, &SoundManager::doubleKillSound, &GameModels::doublekillText, true},
        {3, &SoundManager::trippleKillSound, &GameModels::tripplekillText, true},
        {4, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {5, nullptr, nullptr, false},
        {6, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {8, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {10, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {11, nullptr, nullptr, false},
        {13, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {16, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {20, &SoundManager::enemyDownSound, &GameModels::killStreakText, false},
        {21, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const KillFeedback f = killFeedbackFor(c.killed);
        EXPECT_EQ(f.cue, c.cue) << c.killed;
        EXPECT_EQ(f.label, c.label) << c.killed;
        EXPECT_EQ(f.stepsKillTextCounter, c.steps) << c.killed;
    }
}

TEST_F(SquadSpawnerTest, ADeathCountsAtOnceAndGivesItsFeedbackHalfASecondLater) {
    eng::SceneObject& sounds = eng::SceneObject::create("SoundManager");
    // The source must not play by itself, because the test expects the mixer's history to hold the
    // kill cue and nothing else.
    sounds.addComponent<eng::AudioSource>().playOnAwake = false;
    SoundManager& cues = sounds.addComponent<SoundManager>();
    cues.enemyDown = &eng::AudioClipTable::current().add("test_enemy_down", 0.5f);
    GameModels& m = mission();
    SquadSpawner& s = spawner(3, 3);
    engine.runFrames(2);

    kill(*living()[0]);
    EXPECT_EQ(m.enemyCounterText->text, "1");
    // Stops at 0.4 s, before the 0.5 s delay ends; the next run reaches 0.6 s, after it.
    engine.runFor(0.4);
    EXPECT_FALSE(shown(m.onekillText));
    EXPECT_FALSE(m.isGameWin);
    engine.runFor(0.2);
    EXPECT_TRUE(shown(m.onekillText));
    EXPECT_EQ(LevelModel::instance->killTextCounter, 2);
    EXPECT_TRUE(m.isGameWin);
    ASSERT_EQ(eng::AudioMixer::instance().history().size(), 1u);
    EXPECT_EQ(eng::AudioMixer::instance().history()[0].clip, "test_enemy_down");

    // Two deaths inside the delay: both feedbacks read the count as it stands by then.
    m.isGameWin = false;
    // This is kill 2, with feedback due at 0.5 s; the next kill at 0.2 s is due at 0.7 s, and the
    // run ends at 0.8 s. At 0.5 s the count is already 3, so both show the triple label and the
    // double label stays hidden.
    kill(*living()[0]);
    engine.runFor(0.2);
    kill(*living()[0]);
    engine.runFor(0.6);
    EXPECT_FALSE(shown(m.doublekillText));
    EXPECT_TRUE(shown(m.tripplekillText));
    // Both late feedbacks step the counter, taking it from 2 to 0.
    EXPECT_EQ(LevelModel::instance->killTextCounter, 0);
    EXPECT_TRUE(m.isGameWin);
    EXPECT_EQ(s.activeEnemies, 0);
}

TEST_F(SquadSpawnerTest, WithoutAMissionOrASoundManagerADeathOnlyCounts) {
    SquadSpawner& s = spawner(1, 1);
    engine.frame();
    kill(*living()[0]);
    // One second is longer than the feedback delay, so the routine has run with no mission, level
    // or sound manager to find.
    engine.runFor(1);
    EXPECT_EQ(s.KilledEnemies, 1);
    EXPECT_TRUE(eng::AudioMixer::instance().history().empty());
}

TEST_F(SquadSpawnerTest, EarlyMissionsGiveEverySoldierTheSameSturdyHealth) {
    struct Case {
        std::int32_t mission;
        float health;
    };
    // Missions 3 and 4 sit on either side of the change from 350 to 100 health. The number is set
    // before the soldier spawns, since its health follows from it.
    for (const Case c : {Case{0, 350}, Case{3, 350}, Case{4, 100}, Case{12, 100}}) {
        MapManager::Mission_number_DeadZone = c.mission;
        SquadSpawner& s = spawner(1, 1);
        engine.runFrames(2);
        std::vector<SoldierHealth*> soldiers = living();
        ASSERT_EQ(soldiers.size(), 1u);
        EXPECT_EQ(soldiers[0]->health, c.health) << "mission " << c.mission;
        EXPECT_EQ(soldiers[0]->startingHealth(), c.health);
        kill(*soldiers[0]);
        eng::destroy(&s.gameObject());
        // Waits until the corpse's time is over, so the next round starts without it; the
        // default-built SoldierHealth only supplies the duration.
        engine.runFor(SoldierHealth{}.corpseSeconds + 0.1);
    }
}

}  // namespace
}  // namespace game
