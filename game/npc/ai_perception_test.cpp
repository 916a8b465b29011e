// The agent's spawning, sight and hearing.
#include <gtest/gtest.h>

#include "game/npc/npc_test_support.h"

namespace game::npctest {
namespace {

// Gives each test a flat floor with a baked mesh. The tests then work in one of two ways:
// soldier() makes an agent that runs its own routines while the clock advances, and watcher()
// makes one that looks only when the test calls CanSeeTarget, so the fields set just before the
// call are the ones it judges by.
class PerceptionTest : public NpcTest {
protected:
    void SetUp() override {
        floor();
        bake();
    }
    // An agent whose routines do nothing by themselves: the test calls CanSeeTarget.
    AI& watcher(SoldierDef def) {
        // The caller's function is copied out first, because the next line replaces it; the new
        // function holds the copy by value and calls it.
        auto configure = def.configure;
        def.configure = [configure](AI& ai, CharacterDamage& d) {
            ai.spawned = true;  // no spawning routine, no passes
            // Off the crowd: it stays exactly where it is put.
            ai.getComponent<eng::NavMeshAgent>()->setEnabled(false);
            // The caller's set-up runs last, so it can override both settings above.
            if (configure) configure(ai, d);
        };
        return soldier(def);
    }
};

TEST_F(PerceptionTest, OffTheMeshTheAgentSaysSoAndStaysIdle) {
    // The two heights bracket the reach to the mesh: from 3.5 m up the agent still gets onto it,
    // from 4.5 m it does not.
    struct Case {
        float height;  // of the agent above the floor, metres
        bool onMesh;
    } cases[] = {{3.5f, true}, {4.5f, false}};
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged for one height is not found again for
        // the next.
        eng::LogCapture log;
        AI& ai = soldier({.name = "High", .position = {5, c.height, 5}});
        runSeconds(0.5);
        EXPECT_EQ(log.contains(AI::kNoNavMeshMessage), !c.onMesh) << c.height;
        EXPECT_EQ(ai.agent && ai.agent->isOnNavMesh(), c.onMesh) << c.height;
        // Idle: never spawned, so it never steps, never perceives.
        EXPECT_EQ(ai.spawnTime > 0, c.onMesh) << c.height;
        // Destruction takes effect at the frame's end, so one frame is run to clear the agent away
        // before the next case.
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(PerceptionTest, ForItsFirstSecondASpawnedAgentPerceivesNothing) {
    Player player = makePlayer({0, 0, 8});
    AI& ai = soldier({.position = {0, 0, 0}});
    runSeconds(0.2);
    // Fatal if it fails: the waits below are measured from spawnTime, and from 0 they would mean
    // nothing.
    ASSERT_GT(ai.spawnTime, 0);
    // Straight ahead, in the open: still nothing during the first second.
    runUntil([&] { return now() >= ai.spawnTime + 0.9f; }, 2);
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_EQ(ai.attackTime, -16);
    // The wait ends on the first frame that sees the player, so the time checked below is the
    // moment of first sight, not some later one.
    runUntil([&] { return ai.targetVisible; }, 2);
    EXPECT_TRUE(ai.targetIsPlayer());
    EXPECT_GE(now(), ai.spawnTime + 1);
    (void)player;
}

TEST_F(PerceptionTest, ALoudShotIsHeardASilentOneOrOneJustAfterALandingIsNot) {
    // The player stands behind a wall, 12 m away: unseen, within earshot.
    wall("Wall", {0, 1.5f, 6}, {6, 3, 0.5f});
    // SetUp baked the bare floor; the wall came later, so the mesh is baked again.
    bake();
    Player player = makePlayer({0, 0, 12});
    struct Case {
        const char* what;
        bool silent;
        float landedSecondsAgo;
        bool heard;
    } cases[] = {
        {"a loud shot", false, 10, true},
        {"a silent weapon", true, 10, false},
        {"2.5 s after a landing", false, 2.5f, false},
        {"2.6 s after a landing", false, 2.6f, true},
    };
    runSeconds(1.5);
    for (const Case& c : cases) {
        AI& ai = watcher({.position = {0, 0, 0}});
        // Ten seconds before time zero: the first second without perception is already over,
        // whatever the clock says.
        ai.spawnTime = -10;
        player.rifle->silentShots = c.silent;
        // The landing is back-dated instead of waited for. The last two cases pin the limit: at
        // 2.5 s the shot is still missed, at 2.6 s it is heard.
        player.walker->dropTime = now() - c.landedSecondsAgo;
        player.shoot();
        ai.CanSeeTarget();
        EXPECT_EQ(ai.heardPlayer, c.heard) << c.what;
        EXPECT_EQ(ai.targetIsPlayer(), c.heard) << c.what;
        if (c.heard) {
            // No frame runs between the call and this check, so now() is the same moment that
            // CanSeeTarget used.
            EXPECT_FLOAT_EQ(ai.timeout, now() + 6) << c.what;
        }
        EXPECT_FALSE(ai.targetVisible) << c.what;
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(PerceptionTest, ALeaningPlayerIsWatchedByTheHeadOnlyByAnAlertedAgentBeyondTwoMetres) {
    Player player = makePlayer({0, 0, 0});
    runSeconds(1.5);
    // The first case meets every condition; each of the other three changes just one of them, so a
    // failure names the condition that broke.
    struct Case {
        const char* what;
        float distance;  // from the agent's eyes to the player's chest, metres
        float lean;
        bool alerted;
        bool atLeanPoint;  // what it targets afterwards
    } cases[] = {
        {"alerted, far, leaning", 8, 0.5f, true, true},
        {"not alerted", 8, 0.5f, false, false},
        {"barely leaning", 8, 0.1f, true, false},
        {"close", 1.5f, 0.5f, true, false},
    };
    for (const Case& c : cases) {
        // The agent's eyes are 1.6 m up; the chest 0.45 m: place it so the distance is exact.
        const float rise = 1.6f - 0.45f;
        // Pythagoras with a rise of 1.15 m: for 8 m the agent stands about 7.92 m away, for 1.5 m
        // about 0.96 m. The max keeps the root real if a case asks for less than the rise.
        const float across = std::sqrt(std::max(0.0f, c.distance * c.distance - rise * rise));
        AI& ai = watcher({.position = {0, 0, -across}});
        ai.spawnTime = -10;
        ai.target = &player.transform();
        ai.targetEyeHeight = 0.45f;
        // Being hurt just now is what counts as alerted. Each case has a new agent, so the alert
        // does not carry over, while the lean stays on the shared player and is therefore set
        // every time.
        if (c.alerted) ai.attackedTime = now();
        player.walker->leanAmt = c.lean;
        ai.CanSeeTarget();
        EXPECT_EQ(ai.targetIsLeanPoint(), c.atLeanPoint) << c.what;
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(PerceptionTest, AtExactlyTwoMetresNeitherSwitchHappens) {
    Player player = makePlayer({0, 0, 0});
    runSeconds(1.5);
    AI& ai = watcher({.position = {0, 0, 0}});
    ai.spawnTime = -10;
    ai.attackedTime = now();
    player.walker->leanAmt = 0.5f;
    // Eyes straight above the chest (at 0.25 × 2 m), exactly 2 m away.
    player.walker->capsule->height = 2;
    // 2.5 m less the chest's 0.5 m is 2 m, in values a float holds exactly, so the distance falls
    // on the limit itself.
    ai.eyeHeight = 2.5f;
    // Both directions are tried: at the limit a body target must not become the lean point, nor
    // the lean point the body.
    for (bool startAtLean : {false, true}) {
        if (startAtLean) {
            ai.target = &player.lean->transform();
        } else {
            ai.target = &player.transform();
        }
        ai.CanSeeTarget();
        EXPECT_EQ(ai.targetIsLeanPoint(), startAtLean);
    }
}

TEST_F(PerceptionTest, AFriendlyTakesThePlayerForATargetOnlyOnceAttackedByIt) {
    Player player = makePlayer({0, 0, 6});
    AI& friendly = soldier({.name = "Friendly", .tag = "Flesh", .faction = 1});
    // Well past the first second, so the missing target is a matter of faction and not of the
    // spawn delay.
    runSeconds(3);
    EXPECT_FALSE(friendly.target);
    // Hurt by the player below 65 %, it turns for good.
    auto& health = *friendly.CharacterDamageComponent;
    DamageInfo hit{.damage = 40, .attacker = &player.transform(), .isPlayer = true};
    health.TakeDamage(hit);
    EXPECT_FALSE(friendly.playerAttacked) << "60 % before the first hit was 100 %";
    // The reaction reads the health from before the hit. The first hit found 100 of 100 and left
    // 60; this one finds 60, below 65 %, and leaves 20, so the agent lives to fight.
    health.TakeDamage(hit);
    EXPECT_TRUE(friendly.playerAttacked);
    EXPECT_TRUE(friendly.targetIsPlayer());
    runUntil([&] { return friendly.attackTime > now(); }, 5);
    EXPECT_GT(friendly.attackTime, now());
}

TEST_F(PerceptionTest, APlayerBehindAnUnalertedAgentIsNotSeenUnlessSprinting) {
    Player player = makePlayer({0, 0, -8});
    runSeconds(1.5);
    AI& ai = watcher({.position = {0, 0, 0}});  // faces +z, the player is behind
    ai.spawnTime = -10;
    ai.target = &player.transform();
    ai.targetEyeHeight = 0.45f;
    ai.CanSeeTarget();
    EXPECT_TRUE(ai.playerIsBehind);
    EXPECT_FALSE(ai.targetVisible);
    player.walker->sprintActive = true;
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.playerIsBehind);
    EXPECT_TRUE(ai.targetVisible);
    // The sprint is taken back before the alert is set, so the last sighting can only come from
    // the alert.
    player.walker->sprintActive = false;
    ai.attackedTime = now();  // hurt a moment ago: it looks round
    ai.CanSeeTarget();
    EXPECT_TRUE(ai.targetVisible);
}

TEST_F(PerceptionTest, SightStopsAtWallsAndTheRangeButNotAtTriggersOrTheAgentItself) {
    Player player = makePlayer({0, 0, 10});
    runSeconds(1.5);
    AI& ai = watcher({.position = {0, 0, 0}});
    ai.spawnTime = -10;
    // Sets the target afresh for each look, so no result depends on what the look before left
    // behind.
    auto see = [&] {
        ai.target = &player.transform();
        ai.targetEyeHeight = 0.45f;
        ai.CanSeeTarget();
        return ai.targetVisible;
    };
    EXPECT_TRUE(see()) << "nothing between: a ray that hits only the player";
    eng::SceneObject& volume = object("PickupVolume", {0, 1, 5});
    eng::addBoxCollider(volume, {.size = {4, 4, 1}, .isTrigger = true});
    EXPECT_TRUE(see()) << "a trigger volume is air";
    eng::SceneObject& cover = wall("Cover", {0, 1, 5}, {4, 2, 0.5f});
    EXPECT_FALSE(see());
    EXPECT_TRUE(ai.sightBlocked);
    eng::destroy(&cover);
    // The cover must be gone before the range is tested, or it could be what blocks the sight.
    engine.frame();
    // The player stands 10 m away, one metre past this range.
    ai.attackRangeAmt = 9;
    EXPECT_FALSE(see()) << "beyond the sight range";
    EXPECT_TRUE(ai.sightBlocked);
}

// A friendly's target behind a wall that it cannot see must not hide the player shooting
// at it in the open.
TEST_F(PerceptionTest, AnUnseenAgentTargetGivesWayToThePlayer) {
    wall("Wall", {8, 1.5f, 0}, {0.5f, 3, 6});
    bake();
    Player player = makePlayer({0, 0, 12});
    soldier({.name = "Friendly",
             .position = {12, 0, 0},
             .tag = "Flesh",
             .faction = 1,
             .configure = [](AI& ai, CharacterDamage&) { ai.standWatch = true; }});
    AI& enemy = soldier({.name = "Enemy", .position = {0, 0, 0}, .configure = [](AI& ai, CharacterDamage&) {
                             ai.standWatch = true;
                         }});
    runSeconds(1.5);
    // Its nearest hostile is the friendly behind the wall.
    enemy.TargetAIComponent = enemy.NPCRegistryComponent->Npcs[0];
    enemy.target = &enemy.TargetAIComponent->transform();
    enemy.targetVisible = false;
    player.shoot();
    runUntil([&] { return enemy.targetIsPlayer(); }, 3);
    EXPECT_TRUE(enemy.targetIsPlayer());
    // The agent reference has to go together with the transform, or the enemy would aim at the
    // player and still reason about the friendly.
    EXPECT_FALSE(enemy.TargetAIComponent);
}

TEST_F(PerceptionTest, AFightBehindAWallIsHeardWithinListeningRange) {
    wall("Wall", {0, 1.5f, 4}, {6, 3, 0.5f});
    bake();
    AI& listener = watcher({.name = "Listener", .position = {0, 0, 0}});
    AI& fighter = watcher({.name = "Fighter", .position = {0, 0, 8}, .tag = "Flesh", .faction = 1});
    runSeconds(1.5);
    listener.spawnTime = -10;
    listener.TargetAIComponent = &fighter;
    listener.target = &fighter.transform();
    listener.targetEyeHeight = fighter.eyeHeight;
    listener.CanSeeTarget();
    EXPECT_FALSE(listener.targetVisible);
    EXPECT_FALSE(listener.heardTarget) << "a quiet agent behind a wall is unheard";
    // An attackTime still ahead of the clock marks an agent that is fighting; nothing else changes
    // between the two looks.
    fighter.attackTime = now() + 2;
    listener.CanSeeTarget();
    EXPECT_TRUE(listener.heardTarget);
    EXPECT_FLOAT_EQ(listener.timeout, now() + 6);
}

}  // namespace
}  // namespace game::npctest
