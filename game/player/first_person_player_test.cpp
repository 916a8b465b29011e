/*
 * Runs a live FirstPersonPlayer in the test kit's engine and checks its health, slow motion and
 * auto-fire. A test sets public fields or the global time scale, steps frames or seconds, then
 * reads back hitPoints, bulletTimeActive, the time scale or autoShootHolding.
 */
#include "game/player/first_person_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "game/player/player_test_support.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

// Player and camera are separate objects here, not the rig's tree, so the constructor hands the
// camera over itself. The eye stands 1.6 m up; the auto-fire tests place their boxes at that
// height so the forward ray meets them.
class PlayerTest : public player_test::KitTest {
protected:
    PlayerTest() {
        eng::SceneObject& body = object("Player");
        body.setTag("Player");
        player = &body.addComponent<FirstPersonPlayer>();
        eng::SceneObject& eye = object("Main Camera", {0, 1.6f, 0});
        eye.setTag("MainCamera");
        player->cameraTransform = &eye.transform();
    }
    FirstPersonPlayer* player = nullptr;
};

TEST_F(PlayerTest, HealingStopsAtTheMaximumAndNeverRevives) {
    struct Case {
        float before, amount, after;
    };
    const Case cases[] = {
        {50, 0.5f, 50.5f}, {99.8f, 0.5f, 100},  // capped at maximumHitPoints
        {100, 0.5f, 100},                       // at the maximum already
        {1, 0.5f, 1.5f},                        // 1 hit point still heals
        {0.5f, 50, 0.5f},                       // below 1: nothing
    };
    for (const Case& c : cases) {
        player->hitPoints = c.before;
        player->HealPlayer(c.amount);
        EXPECT_FLOAT_EQ(player->hitPoints, c.after) << "from " << c.before << " by " << c.amount;
    }
}

// The hits share one running value: the first 30 is ignored, the second leaves 70, and 500 would
// give -430 but stops at 0.
TEST_F(PlayerTest, DamageStopsAtZeroAndSparesTheInvulnerable) {
    player->invulnerable = true;
    player->ApplyDamage(30);
    EXPECT_FLOAT_EQ(player->hitPoints, 100);
    player->invulnerable = false;
    player->TakeDamage({.damage = 30});
    EXPECT_FLOAT_EQ(player->hitPoints, 70);
    player->ApplyDamage(500);
    EXPECT_FLOAT_EQ(player->hitPoints, 0);
    EXPECT_TRUE(player->isDead());
}

TEST_F(PlayerTest, BulletTimeIgnoresASecondStartAndEndsAfterItsDuration) {
    eng::SceneObject& label = object("HeadshotText");
    label.setActive(false);
    player->headshotText = &label;
    player->allowBulletTime = false;  // keep the time scale at 1 so seconds are plain
    player->StartBulletTime(1.0f);
    EXPECT_TRUE(player->bulletTimeActive);
    EXPECT_TRUE(label.activeSelf());
    engine.runFor(0.5);
    player->StartBulletTime(5.0f);  // ignored: the first one's end stands
    engine.runFor(0.4);
    EXPECT_TRUE(player->bulletTimeActive);
    // This is 1.2 s after the first start: past its 1 s with room for the 0.1 s polling, yet far
    // short of the second start's 5 s, so a restarted timer would still show the mark.
    engine.runFor(0.3);
    EXPECT_FALSE(player->bulletTimeActive);
    EXPECT_FALSE(label.activeSelf());
}

TEST_F(PlayerTest, ASlowedTimeScaleReturnsToOneAtBoundedStepsAndSnapsNearIt) {
    eng::Time::setTimeScale(0.2f);
    engine.frame();  // the first frame's delta is taken at the new scale
    float previous = eng::Time::timeScale();
    bool snapped = false;
    // The 400-frame bound makes a scale that never reaches 1 fail the last check instead of
    // looping forever.
    for (int frame = 0; frame < 400 && !snapped; ++frame) {
        engine.frame();
        const float now = eng::Time::timeScale();
        const float step = now - previous;
        if (now == 1.0f) {
            snapped = true;
        } else {
            EXPECT_GT(step, 0) << "frame " << frame;
            EXPECT_LE(step, 3 * eng::Time::deltaTime() + 1e-6f) << "frame " << frame;
            EXPECT_LE(now, 0.95f + 1e-6f) << "within 0.05 of 1 it is set to 1";
        }
        previous = now;
    }
    EXPECT_TRUE(snapped);
}

TEST_F(PlayerTest, ThePausedTimeScaleIsLeftAlone) {
    eng::Time::setTimeScale(0);
    engine.runFrames(5);
    EXPECT_EQ(eng::Time::timeScale(), 0);
}

TEST_F(PlayerTest, BulletTimeEasesTowardItsSpeed) {
    player->bulletTimeSpeed = 0.35f;
    // Ten seconds keeps the effect on through the whole one-second run, so the scale is read while
    // still slowed.
    player->StartBulletTime(10);
    engine.runFor(1);
    EXPECT_NEAR(eng::Time::timeScale(), 0.35f, 1e-4f);
}

TEST_F(PlayerTest, AutoFireHoldsOnlyOnALivingEnemyRoot) {
    SaveManager& store = eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    store.AutoShootEnabled = true;
    // An enemy whose hit collider is a child of its root.
    eng::SceneObject& enemy = object("Enemy", {0, 0, 10});
    enemy.setTag("Flesh/BadNPC");
    auto& health = enemy.addComponent<player_test::DamageRecorder>();
    eng::BoxCollider& limb = box("Chest", {0, 1.6f, 10});
    limb.transform().setParent(&enemy.transform());

    engine.frame();
    EXPECT_TRUE(player->autoShootHolding);

    health.health = 0;  // a body keeps its tag
    engine.frame();
    EXPECT_FALSE(player->autoShootHolding);
    // Health is restored so the checks that follow turn on the tags and the setting alone.
    health.health = 100;

    enemy.setTag("Flesh");  // a friendly
    engine.frame();
    EXPECT_FALSE(player->autoShootHolding);

    enemy.setTag("Flesh/BadNPC");
    limb.gameObject().setTag("Flesh/BadNPC");
    enemy.setTag("Untagged");  // only the root's tag counts
    engine.frame();
    EXPECT_FALSE(player->autoShootHolding);

    enemy.setTag("Flesh/BadNPC");
    store.AutoShootEnabled = false;
    engine.frame();
    EXPECT_FALSE(player->autoShootHolding);
}

TEST_F(PlayerTest, AutoFireLooksNoFurtherThanItsRange) {
    SaveManager& store = eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    store.AutoShootEnabled = true;
    // This box is its own root, so it carries the enemy tag itself. 520 m lies beyond the default
    // range of 500, 480 m within it.
    eng::BoxCollider& far = box("FarEnemy", {0, 1.6f, 520});
    far.gameObject().setTag("Flesh/BadNPC");
    engine.frame();
    EXPECT_FALSE(player->autoShootHolding);
    far.transform().setPosition({0, 1.6f, 480});
    engine.frame();
    engine.frame();
    EXPECT_TRUE(player->autoShootHolding);
}

}  // namespace
}  // namespace game
