// The shipped soldiers, follower and civilian, and the soldier arena they fight in.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "game/camera/camera_control.h"
#include "game/npc/npc_test_support.h"
#include "game/npc/waypoint_group.h"

namespace game::npctest {
namespace {

// Puts soldiers from the shipped templates on a bare floor with a baked navigation mesh. Each test
// makes its own player, so the soldiers' surroundings hold nothing the test did not place.
class ContentTest : public NpcTest {
public:
    void SetUp() override {
        floor();
        // Comes after the floor, whose geometry the mesh is built from.
        bake();
    }
    AI& spawn(const std::string& templateName, const eng::Vec3& at, float yaw = 0) {
        // Captures the log while the template is built, so that a failure shows the first logged
        // line instead of just a null pointer.
        eng::LogCapture log;
        eng::SceneObject* o = source->instantiate(templateName, at, eng::math::euler({0, yaw, 0}));
        EXPECT_NE(o, nullptr) << (log.lines().empty() ? "" : log.lines().front().text);
        AI* ai = o ? o->getComponent<AI>() : nullptr;
        EXPECT_NE(ai, nullptr) << templateName;
        return *ai;
    }
};

TEST_F(ContentTest, EveryEnemyKindIsARagdollWithZonesAHealthBarAndAFightInIt) {
    Player player = makePlayer({0, 0, 0});
    for (const char* kind : {"EnemyRifle", "EnemySniper", "EnemyHeavy", "EnemyRifleSpawned"}) {
        // A yaw of 0 faces +z, so at z = 9 a half turn makes the soldier look back at the player
        // at the origin.
        AI& ai = spawn(kind, {0, 0, 9}, 180);
        CharacterDamage& health = *ai.CharacterDamageComponent;
        EXPECT_TRUE(ai.gameObject().compareTag(CharacterDamage::kEnemyTag)) << kind;
        EXPECT_EQ(ai.factionNum, 2) << kind;
        EXPECT_GE(health.bodies.size(), 2u) << kind;
        EXPECT_GE(ai.gameObject().getComponentsInChildren<HitZone>().size(), 2u) << kind;
        // Each zone is seen where it is hit, and falls with its body.
        for (const HitZone* zone : ai.gameObject().getComponentsInChildren<HitZone>())
            EXPECT_FALSE(zone->gameObject().getComponentsInChildren<eng::MeshRenderer>().empty())
                << kind << " " << zone->gameObject().name();
        EXPECT_TRUE(health.healthSlider) << kind;
        EXPECT_TRUE(health.gunObj) << kind;
        // A spawned kind waits for this routine before it hunts; the test plays the spawner's
        // part. The placed kinds need no such call.
        if (ai.spawned) ai.startRoutine(ai.SpawnNPC());
        EXPECT_TRUE(runUntil([&] { return ai.NPCAttackComponent->lastFireTime > 0; }, 5))
            << kind << " fights";
        // Killed, it falls: the bodies are released and it drops what it carried.
        health.TakeDamage({.damage = 10000, .isPlayer = true});
        // The bodies and the dropped gun are examined one frame after the fatal damage.
        engine.frame();
        for (const auto& body : health.bodies) EXPECT_FALSE(body->isKinematic) << kind;
        EXPECT_TRUE(health.gunInst) << kind;
        // A failed EXPECT does not end the test, so the pointer is tested again before it is used.
        if (health.gunInst) {
            EXPECT_FALSE(health.gunInst->getComponentsInChildren<eng::MeshRenderer>().empty()) << kind << "'s drop is seen";
        }
        // The next kind is placed on the same spot, so this one has to go first. Its dropped gun
        // is destroyed separately.
        eng::destroy(&ai.gameObject());
        if (health.gunInst) eng::destroy(health.gunInst.get());
        engine.frame();
        // Restores what the last soldier shot away, so that each kind meets a player with the same
        // hit points.
        player.fpp->hitPoints = 100;
    }
}

TEST_F(ContentTest, TheSpawnedKindsHuntThePlayerAcrossTheLevel) {
    Player player = makePlayer({0, 0, 0});
    AI& ai = spawn("EnemyRifleSpawned", {25, 0, 25});
    EXPECT_TRUE(ai.spawned);
    runSeconds(1);
    // After a second of running, the soldier still has no spawn time: being loaded from its
    // template does not start it.
    EXPECT_EQ(ai.spawnTime, 0) << "its spawner has not called";
    ai.startRoutine(ai.SpawnNPC());
    runSeconds(4);
    EXPECT_TRUE(ai.targetIsPlayer());
    // It starts about 35.4 m away (25 m along both x and z) and the player stands still, so
    // passing means it came more than 5 m nearer in the four seconds.
    EXPECT_LT(glm::distance(ai.transform().position(), player.transform().position()), 30) << "it closed in";
}

TEST_F(ContentTest, TheFollowerComesAlongAndTheCivilianFallsAsABody) {
    Player player = makePlayer({0, 0, 0});
    AI& follower = spawn("FriendlySoldier", {0, 0, -2});
    AI& civilian = spawn("Civilian", {6, 0, 0});
    runSeconds(1);
    EXPECT_EQ(follower.factionNum, 1);
    EXPECT_TRUE(follower.followPlayer);
    // Moves the player well ahead at once. The follower started at z = -2, about 14 m from here,
    // and has six seconds to come within 3 m.
    player.transform().setPosition({0, 0, 12});
    ASSERT_TRUE(runUntil(
        [&] { return glm::distance(follower.transform().position(), player.transform().position()) < 3; },
        6));
    EXPECT_FALSE(civilian.NPCAttackComponent);
    // Two characters were spawned, but only the follower is counted among the live agents.
    EXPECT_EQ(registry.liveNpcs().size(), 1u) << "the civilian is nobody's target";
    civilian.CharacterDamageComponent->TakeDamage({.damage = 1000});
    engine.frame();
    // The body is a separate object, looked up by the name its instantiated copy carries.
    EXPECT_NE(eng::SceneObject::find("FallenBody(Clone)"), nullptr);
}

// Loads the whole arena scene instead of building a level in code, so these tests check the
// placement and links stored in the scene itself.
class ArenaTest : public NpcTest {
public:
    void SetUp() override {
        eng::LogCapture log;
        ASSERT_TRUE(engine.scenes().loadSceneNow("SoldierArena"))
            << (log.lines().empty() ? "" : log.lines()[0].text);
    }
    // Looks the soldier up by its path under the "Soldiers" object. The name must exist in the
    // scene, because the result is dereferenced without a check.
    AI& soldierNamed(const char* name) {
        return *eng::SceneObject::find(std::string("Soldiers/") + name)->getComponent<AI>();
    }
};

TEST_F(ArenaTest, ThreeSoldiersStandRegisteredOneOnAPatrolLoopAndTheRecordsKnowThem) {
    // Gives the scene's components time to start and register before they are counted.
    runSeconds(1);
    ASSERT_TRUE(LevelModel::instance);
    EXPECT_EQ(LevelModel::instance->totalEmenies, 3);
    ASSERT_TRUE(GameModels::Instance);
    EXPECT_TRUE(GameModels::Instance->Bullet);
    ASSERT_TRUE(AgentRegistry::instance);
    // The registry has to agree with the level's own total of three, checked above.
    EXPECT_EQ(AgentRegistry::instance->liveNpcs().size(), 3u);
    AI& patroller = soldierNamed("Patroller");
    ASSERT_TRUE(patroller.waypointGroup);
    EXPECT_EQ(patroller.waypointGroup->count(), 4);
    EXPECT_TRUE(patroller.curWayPoint);
}

// Placed soldiers are set up before the camera has found the player's arsenal: they find
// it on first use and hear the player's shots as spawned ones do.
TEST_F(ArenaTest, APlacedSoldierFindsThePlayersArsenalAndHearsItsShots) {
    // Within earshot of the sentry, behind the crates.
    FirstPersonPlayer::instance->MovePlayer({-6, 0, 2});
    runSeconds(1.5);
    AI& sentry = soldierNamed("Sentry");
    PlayerArsenal* arsenal = PlayerArsenal::instance.get();
    ASSERT_NE(arsenal, nullptr);
    ASSERT_TRUE(arsenal->CurrentWeaponBehaviorComponent);
    WeaponHandler& inHand = *arsenal->CurrentWeaponBehaviorComponent;
    inHand.silentShots = false;
    // Stamps a shot at the current time without firing the weapon, which is what the agents listen
    // for.
    inHand.shootStartTime = now();
    // Hearing and target are cleared and no frame runs before the checks, so both must be set by
    // the single CanSeeTarget call below.
    sentry.heardPlayer = false;
    sentry.target = nullptr;
    sentry.CanSeeTarget();
    EXPECT_EQ(sentry.PlayerWeaponsComponent.get(), arsenal);
    EXPECT_TRUE(sentry.heardPlayer);
    EXPECT_TRUE(sentry.targetIsPlayer());
}

}  // namespace
}  // namespace game::npctest
