/*
 * Runs a spawner against a manager that merely counts its calls, and checks the spawn timing, both
 * limits and the reporting of lost NPCs. The fixture leaves the spawner paused, as it is by
 * default, so each test releases it before expecting a spawn.
 */
#include "game/player/wave_spawner.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/player/player_test_support.h"

namespace game {
namespace {

// Being both a component and a listener lets the spawner find it among the components of the
// manager's object.
class CountingManager : public eng::Component, public WaveSpawnerListener {
public:
    int gone = 0;
    void SpawnedNpcGone(WaveSpawner&) override { ++gone; }
};

class WaveSpawnerTest : public player_test::KitTest {
protected:
    WaveSpawnerTest() {
        eng::SceneObject& point = object("Spawn", {3, 0, 4});
        spawner = &point.addComponent<WaveSpawner>();
        spawner->NpcTemplate = "PlayerRig";  // any shipped template serves as the NPC
        // The total of 3 exceeds the 2 allowed at once, so the two limits take effect at different
        // moments.
        spawner->NpcsToSpawn = 3;
        spawner->maxActiveNpcs = 2;
        spawner->spawnDelay = 1;
        manager = &object("WaveManager").addComponent<CountingManager>();
        spawner->waveManager = &manager->gameObject();
    }
    WaveSpawner* spawner = nullptr;
    CountingManager* manager = nullptr;
};

TEST_F(WaveSpawnerTest, SpawnsAtItsDelayUpToItsLoadAndItsCount) {
    engine.runFor(3);
    EXPECT_EQ(spawner->spawnedNpcAmt, 0);  // paused until the wave releases it
    spawner->pauseSpawning = false;
    engine.frame();
    EXPECT_EQ(spawner->spawnedNpcAmt, 1);
    EXPECT_EQ(spawner->SpawnedEnemies[0]->transform().position(), (eng::Vec3{3, 0, 4}));
    // 0.9 s is still short of the 1 s delay; the next 0.2 s passes it.
    engine.runFor(0.9);
    EXPECT_EQ(spawner->spawnedNpcAmt, 1);
    engine.runFor(0.2);
    EXPECT_EQ(spawner->spawnedNpcAmt, 2);
    engine.runFor(3);
    EXPECT_EQ(spawner->spawnedNpcAmt, 2);  // two alive: the load is full

    // The death frees one active place, and one spawn of the three is left.
    spawner->UnregisterSpawnedNPC(spawner->SpawnedEnemies[0].get());
    EXPECT_EQ(manager->gone, 1);
    engine.runFor(1.1);
    EXPECT_EQ(spawner->spawnedNpcAmt, 3);
    engine.runFor(3);
    EXPECT_EQ(spawner->spawnedNpcAmt, 3);  // the wave's count is reached
}

TEST_F(WaveSpawnerTest, AnNpcDestroyedWithoutADeathCountsOnceAndBadReportsAreLogged) {
    spawner->pauseSpawning = false;
    engine.frame();
    ASSERT_EQ(spawner->SpawnedEnemies.size(), 1u);
    eng::SceneObject* npc = spawner->SpawnedEnemies[0].get();
    EXPECT_EQ(WaveSpawner::ownerOf(*npc), spawner);
    eng::destroy(npc);
    // Several frames show that the loss is counted once, not again on each update.
    engine.runFrames(3);
    EXPECT_EQ(manager->gone, 1);
    EXPECT_TRUE(spawner->SpawnedEnemies.empty());

    eng::LogCapture log;
    spawner->UnregisterSpawnedNPC(nullptr);
    // The stranger is not in the list, so the manager's count must stay at 1.
    spawner->UnregisterSpawnedNPC(&object("Stranger"));
    EXPECT_EQ(log.count("Trying to unregister a null NPC instance."), 1);
    EXPECT_EQ(log.count("Attempted to unregister an NPC that is not in the SpawnedEnemies list."), 1);
    EXPECT_EQ(manager->gone, 1);
}

}  // namespace
}  // namespace game
