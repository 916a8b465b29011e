/*
 * Checks the pickups, triggers, markers, training targets and enemy spawners in a running mission
 * scene. A test opens a scene, adds the component under test to a fresh object, then moves the
 * player or reports a kill and lets the engine run before it looks at the result. Components wake
 * when added to an active object, so the spawners that need settings first are built on a
 * switched-off object and woken afterwards. Waiting times are engine time and sit on either side
 * of the spawners' own delays.
 */
#include "game/mission/pickups_and_triggers.h"

#include <gtest/gtest.h>

#include "engine/nav/nav.h"
#include "engine/render/renderer.h"
#include "game/mission/enemy_spawners.h"
#include "game/mission/mission_test_support.h"
#include "game/player/agent_registry.h"
#include "game/player/player_test_support.h"
#include "game/props/map_path_creator.h"

namespace game::mission_test {
namespace {

class PropsTest : public MissionTest {
protected:
    // A trigger box of `size` around `at`, carrying T.
    template <class T>
    T& trigger(const std::string& name, const eng::Vec3& at, const eng::Vec3& size = {3, 3, 3}) {
        // The object is active from the start, so the component's onEnable has already run when
        // the reference is returned. The default box placed at y = 1 spans -0.5 to 2.5 and so
        // meets a player standing at y = 0.
        eng::SceneObject& object = eng::SceneObject::create(name);
        object.transform().setPosition(at);
        eng::BoxCollider& box = eng::addBoxCollider(object, {.size = size});
        box.isTrigger = true;
        return object.addComponent<T>();
    }
    void walkIn(const eng::Vec3& at) {
        player->MovePlayer(at);
        // Five frames at 50 a second, enough for physics to notice the new overlap and report the
        // entry.
        engine.runFor(0.1);
    }

    // A group spawner in front of the player, in a mission under way; asleep until the test
    // has placed what stands in its way (`block`).
    static constexpr int kBlockLayer = 9;
    EnemySpawner& groupSpawner() {
        openCityOfDeath();
        play();
        // The candidates are read before the spawner wakes, so the player has to be standing in
        // its final place first.
        player->MovePlayer({0, 0, 0});
        engine.frame();
        eng::SceneObject& object = eng::SceneObject::create("Spawner");
        // Switched off before the component is added, so the spawner cannot start before its
        // template, player and mask are set.
        object.setActive(false);
        EnemySpawner& spawner = object.addComponent<EnemySpawner>();
        spawner.enemyTemplate = "SlideImage";
        spawner.player = &player->transform();
        // A mask holds one bit per layer, so layer 9 becomes 1 << 9 = 512. block() puts its
        // objects on the same layer, which is how the spawner sees them.
        spawner.objectLayer = eng::LayerMask(1) << kBlockLayer;
        return spawner;
    }
    static eng::SceneObject& block(const char* name, const char* tag, const eng::Vec3& at, const eng::Vec3& size) {
        eng::SceneObject& object = eng::SceneObject::create(name);
        // A null tag leaves the object with its default tag, which makes it an obstacle that is
        // not scenery.
        if (tag) object.setTag(tag);
        object.setLayer(kBlockLayer);
        object.transform().setPosition(at);
        eng::addBoxCollider(object, {.size = size});
        return object;
    }
};

TEST_F(PropsTest, HealthAndGrenadePickupsWorkOnceEach) {
    openCityOfDeath();
    play();
    // Well below the maximum of 500, so the full 50 of the pickup shows: 300 becomes 350.
    player->hitPoints = 300;
    // The three boxes are 3 wide and at least 20 apart, so each walk touches exactly one of them.
    healthToPickup& health = trigger<healthToPickup>("Health", {10, 1, 10});
    PickUpGun& gun = trigger<PickUpGun>("GunDrop", {-10, 1, 10});
    PickUpGernade& bomb = trigger<PickUpGernade>("BombDrop", {-10, 1, -10});
    const int grenades = PlayerArsenal::instance->GetGrenadeAmount();
    walkIn({10, 0, 10});
    EXPECT_EQ(player->hitPoints, 350);
    EXPECT_FALSE(health.gameObject().activeSelf());
    // The object is woken by hand to show that the used flag, not the hidden object, stops a
    // second gift. The player steps out to the origin first, because only a new entry raises the
    // trigger again.
    health.gameObject().setActive(true);
    walkIn({0, 0, 0});
    walkIn({10, 0, 10});
    EXPECT_EQ(player->hitPoints, 350);
    walkIn({-10, 0, 10});
    walkIn({-10, 0, -10});
    // Both drops give the same three, so six grenades in all.
    EXPECT_EQ(PlayerArsenal::instance->GetGrenadeAmount(), grenades + 2 * PickUpGun::kGrenades);
    EXPECT_FALSE(gun.gameObject().activeSelf());
    EXPECT_FALSE(bomb.gameObject().activeSelf());
}

TEST_F(PropsTest, TheVictoryTriggerPlaysTheCutsceneAndStopsTheFight) {
    openCityOfDeath();
    play();
    CT_ItalyVictroyTrigger& victory = trigger<CT_ItalyVictroyTrigger>("Victory", {10, 1, 10});
    victory.CutSceneTimeline = &eng::SceneObject::create("EndCutscene");
    // Off beforehand, so that finding it active later proves the trigger switched it on.
    victory.CutSceneTimeline->setActive(false);
    walkIn({10, 0, 10});
    EXPECT_TRUE(victory.CutSceneTimeline->activeSelf());
    EXPECT_TRUE(player->invulnerable);
}

TEST_F(PropsTest, ATrainingTargetSurvives99_9AndGoesAtAHundred) {
    openCityOfDeath();
    play();
    eng::SceneObject& object = eng::SceneObject::create("Target");
    ShootingTargets& target = object.addComponent<ShootingTargets>();
    // onEnable copied the default 100 while the component was being added.
    EXPECT_EQ(target.initialHitPoints, 100);
    target.ApplyDamage(99.9f);
    // In float, 100 - 99.9 gives about 0.0999985, hence the tolerance.
    EXPECT_NEAR(target.hitPoints, 0.1f, 1e-4f);
    engine.frame();
    ASSERT_TRUE(object.activeSelf());
    // The remainder is slightly less than 0.1, so nothing positive is left and the target is
    // destroyed.
    target.ApplyDamage(0.1f);
    EXPECT_EQ(target.hitPoints, 0);
    // The reference is taken while the object still exists, for destroy takes effect later; after
    // the frame it reads as empty.
    eng::Ref<eng::SceneObject> gone = &object;
    engine.frame();
    EXPECT_FALSE(gone);
    AimAndShootTargets& marker = trigger<AimAndShootTargets>("AimHere", {10, 1, 10});
    walkIn({10, 0, 10});
    EXPECT_FALSE(marker.gameObject().activeSelf());
}

// A corpse keeps its object: the marker counts at the death, once, and not again when the
// body goes; an enemy of a switched-off level is no enemy.
TEST_F(PropsTest, AnEnemyCountsOnceAtItsDeathAndOnlyLiveActiveEnemiesAreEnemies) {
    openDeadZone(1);
    play();
    eng::SceneObject& soldier = eng::SceneObject::create("Soldier");
    soldier.setTag("Flesh/BadNPC");
    // Gives the soldier a health value the test can set, which the marker finds as its Damageable.
    auto& health = soldier.addComponent<player_test::DamageRecorder>();
    soldier.addComponent<Enemy>();
    eng::SceneObject& asleep = eng::SceneObject::create("Asleep");
    asleep.setTag("Flesh/BadNPC");
    // Mission 1 plays the first level, so the second level's root is switched off and this tagged
    // object sleeps with it.
    asleep.transform().setParent(&mission->Levels[1]->transform());
    engine.frame();
    EXPECT_EQ(mission->enemies.size(), 1u);
    health.health = 0;
    engine.frame();
    // One below the 4 that the mission holds at this point.
    EXPECT_EQ(mission->TDM_Count, 3);
    EXPECT_TRUE(mission->enemies.empty());
    eng::destroy(&soldier);
    engine.frame();
    // The body was counted at its death, so its removal changes nothing.
    EXPECT_EQ(mission->TDM_Count, 3);

    eng::SceneObject& target = eng::SceneObject::create("Target");
    // This one has no Damageable and so counts only through onDestroy: 3 becomes 2.
    target.addComponent<Enemy>();
    eng::destroy(&target);
    engine.frame();
    EXPECT_EQ(mission->TDM_Count, 2);
}

TEST_F(PropsTest, ADestinationMakesItselfThePathTargetAndWithoutACreatorSaysSoOnce) {
    openCityOfDeath();
    eng::SceneObject& first = eng::SceneObject::create("Dest1");
    first.addComponent<DesSpot>();
    eng::SceneObject& second = eng::SceneObject::create("Dest2");
    second.addComponent<DesSpot>();
    // No frame is needed, as onEnable runs while the component is added. Both markers are in one
    // scene, so the second finds the warning already given.
    EXPECT_EQ(log.count("no path creator in the scene"), 1);

    mapPathCreator& path = eng::SceneObject::create("Path").addComponent<mapPathCreator>();
    eng::SceneObject& third = eng::SceneObject::create("Dest3");
    third.addComponent<DesSpot>();
    // The marker enabled after the creator appears is handed over directly; the two earlier ones
    // do not ask again.
    EXPECT_EQ(path.EndTransform.get(), &third.transform());
}

// ---- Spawners -------------------------------------------------------------------------------------

TEST_F(PropsTest, AGroupComesAtTheUnblockedCandidatesAndIsReplacedOnlyWhenAllAreKilled) {
    EnemySpawner& spawner = groupSpawner();
    // A crate where the second candidate stands.
    const std::vector<eng::Vec3> candidates = spawner.candidates();
    // With the second candidate taken, the group moves on to the next free one, so its second
    // enemy stands at candidates[2].
    block("Crate", nullptr, candidates[1], {1, 1, 1});
    spawner.gameObject().setActive(true);
    // Long enough for all three to arrive, as they come one after another.
    engine.runFor(3.5);
    ASSERT_EQ(spawner.spawnedEnemies.size(), 3u);
    EXPECT_NEAR(spawner.spawnedEnemies[1]->transform().position().x, candidates[2].x, 1e-3f);
    eng::SceneObject* first = spawner.spawnedEnemies[0].get();
    spawner.OnEnemyKilled(first);
    engine.runFor(1.5);
    // Two still stand after the wait, so one loss brings no replacement.
    EXPECT_EQ(spawner.spawnedEnemies.size(), 2u);
    // Each report takes the enemy out of the list, so index 0 is the next survivor both times.
    spawner.OnEnemyKilled(spawner.spawnedEnemies[0].get());
    spawner.OnEnemyKilled(spawner.spawnedEnemies[0].get());
    engine.frame();
    EXPECT_EQ(spawner.spawnedEnemies.size(), 1u);  // a new group has begun
    // Its first enemy falls before the others come: the rest of that group still comes, and
    // no second group beside it.
    spawner.OnEnemyKilled(spawner.spawnedEnemies[0].get());
    engine.runFor(3.5);
    // Three in the group less the one killed. A second group running beside it would push the
    // number higher.
    EXPECT_EQ(spawner.spawnedEnemies.size(), 2u);
}

// Scenery tagged "Props" or "House" in the way is hidden first and no longer blocks; anything
// else on the object layer stays and blocks, and while every candidate is blocked the spawner
// tries again each frame.
TEST_F(PropsTest, TheSpawnerHidesSceneryInTheWayAndWaitsWhileEveryCandidateIsBlocked) {
    EnemySpawner& spawner = groupSpawner();
    const std::vector<eng::Vec3> candidates = spawner.candidates();
    eng::SceneObject& house = block("House", "House", candidates[0], {1, 1, 1});
    eng::SceneObject& props = block("Props", "Props", candidates[3], {1, 1, 1});
    // A block over all four candidates that is not scenery.
    eng::SceneObject& wall = block("Wall", nullptr, candidates[0], {30, 3, 30});
    spawner.gameObject().setActive(true);
    engine.runFor(0.5);
    EXPECT_FALSE(house.activeSelf());
    EXPECT_FALSE(props.activeSelf());
    EXPECT_TRUE(wall.activeSelf());
    EXPECT_TRUE(spawner.spawnedEnemies.empty());

    eng::destroy(&wall);
    engine.frame();
    // Time for the wall to go and for the spawner's next try. Only the first enemy is there yet,
    // since the others follow later.
    engine.frame();
    ASSERT_EQ(spawner.spawnedEnemies.size(), 1u);
    const eng::Transform& first = spawner.spawnedEnemies[0]->transform();
    EXPECT_NEAR(first.position().x, candidates[0].x, 1e-3f);
    EXPECT_NEAR(first.position().z, candidates[0].z, 1e-3f);
    // Turned to face the player.
    eng::Vec3 toPlayer = player->transform().position() - first.position();
    // Height is dropped so that only the heading is compared; the dot product of two unit vectors
    // is 1 when they point the same way.
    toPlayer.y = 0;
    EXPECT_NEAR(glm::dot(first.forward(), glm::normalize(toPlayer)), 1, 1e-3f);
}

TEST_F(PropsTest, ABlockedCandidateHasNoGroundAndOneAtTheOriginIsFound) {
    openCityOfDeath();
    // Takes the player's own colliders away from the origin, the spot about to be probed.
    player->MovePlayer({30, 0, 30});
    EnemySpawner& spawner = eng::SceneObject::create("Spawner").addComponent<EnemySpawner>();
    spawner.objectLayer = eng::LayerMask(1) << 9;
    // No frame runs in between, so physics has to be told about the moved objects before it is
    // queried.
    eng::Physics::syncTransforms();
    // The result is an optional because the zero vector is a valid ground point and could not also
    // stand for "none".
    const std::optional<eng::Vec3> origin = spawner.groundPointOf({0, 0.2f, 0});
    ASSERT_TRUE(origin.has_value());
    EXPECT_NEAR(origin->y, 0, 1e-3f);
    eng::SceneObject& crate = eng::SceneObject::create("Crate");
    crate.setLayer(9);
    crate.transform().setPosition({5, 0.5f, 5});
    eng::addBoxCollider(crate, {.size = {1, 1, 1}});
    eng::Physics::syncTransforms();
    EXPECT_FALSE(spawner.groundPointOf({5, 0.5f, 5}).has_value());
}

TEST_F(PropsTest, TheRandomSpawnerKeepsToItsCountWhichFallsFiveSecondsAfterEachReport) {
    openCityOfDeath();
    eng::NavBuildInput floor;
    // The same top as the scene's floor, y = 0: centre -0.5 and height 1. It is baked before the
    // spawner wakes, so there is a surface to pick points on.
    floor.addBox({0, -0.5f, 0}, {40, 1, 40}, 0);
    ASSERT_TRUE(engine.system<eng::NavWorld>().bake(floor));
    eng::SceneObject& object = eng::SceneObject::create("Random");
    object.setActive(false);
    RandomEnemySpawner& spawner = object.addComponent<RandomEnemySpawner>();
    // The most enemies it keeps at once; the two "Done: " lines expected later match it.
    spawner.enemyCounter = 2;
    spawner.MaxRange = 8;
    spawner.EnemyContainer = {"SlideImage"};
    object.setActive(true);
    play();
    engine.runFor(4);
    EXPECT_EQ(spawner.currentEnemyCount, 2);
    EXPECT_EQ(RandomEnemySpawner::_ins.get(), &spawner);
    EXPECT_TRUE(log.contains("Done: "));
    // A report frees a place 5 s later, which the spawner fills at once.
    spawner.UpdateCounter();
    engine.runFor(4.9);
    // Still two just before the 5 s are over. The next 0.3 s carries the clock to 5.2 s, past the
    // delay, and the third spawn appears.
    EXPECT_EQ(log.count("Done: "), 2);
    engine.runFor(0.3);
    EXPECT_EQ(log.count("Done: "), 3);
    EXPECT_EQ(spawner.currentEnemyCount, 2);
    // Within MaxRange of the origin, with 1 unit of slack.
    EXPECT_LE(glm::length(spawner.res), 8 + 1.0f);

    // A spawner given nothing to spawn says so once and goes on without spawning.
    eng::SceneObject& empty = eng::SceneObject::create("Empty");
    empty.addComponent<RandomEnemySpawner>().enemyCounter = 3;
    // About a hundred frames, so a message repeated on every try would show up in the count.
    engine.runFor(2);
    EXPECT_EQ(log.count("EnemyContainer is empty"), 1);
}

}  // namespace
}  // namespace game::mission_test
