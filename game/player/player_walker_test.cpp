/*
 * Drives the walker with simulated input and checks where the body ends up, which state flags are
 * set and how many hit points are lost. Each test lays its ground first and then calls place(),
 * which spawns the rig and fills the pointers that the position helpers and the checks use. Time
 * moves only when a test runs the engine, so input set beforehand takes effect in the frames that
 * follow. The worked numbers in these comments assume the walker's default settings.
 */
#include "game/player/player_walker.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/player_input.h"
#include "game/player/player_test_support.h"

namespace game {
namespace {

// The shipped rig standing (or starting) at `start`, its body facing +Z.
class WalkerTest : public player_test::KitTest {
protected:
    // Must run before z(), y() or any use of the pointers, which are null until then. They only
    // observe the spawned rig and own nothing.
    void place(const eng::Vec3& start = {0, 0, 0}) {
        spawnRig(start);
        player = FirstPersonPlayer::instance.get();
        walker = player->walker();
        body = &player->transform();
    }
    float z() const { return body->position().z; }
    float y() const { return body->position().y; }

    FirstPersonPlayer* player = nullptr;
    PlayerWalker* walker = nullptr;
    eng::Transform* body = nullptr;
};

TEST_F(WalkerTest, WalksAtItsSpeedAndStopsAtAWall) {
    ground();
    box("Wall", {0, 1.5f, 8.5f}, {10, 3, 1});
    place();
    input.setAxis("Vertical", 1);
    engine.runFor(1);
    // Reaching 4.5 m/s at 30 m/s² takes 0.15 s and costs about 0.34 m, so z is near 4.16, inside
    // the tolerance.
    EXPECT_NEAR(z(), walker->walkSpeed, 0.5f);  // less the first tenth of a second speeding up
    EXPECT_TRUE(walker->moving);
    EXPECT_TRUE(walker->grounded);
    // The wall's near face is at 8.5 - 0.5 = 8. Unhindered, two more seconds would carry the
    // player past 13.
    engine.runFor(2);
    EXPECT_LT(z(), 8 - 0.3f);  // the capsule's radius keeps it off the wall
    EXPECT_GT(z(), 7.3f);
    EXPECT_NEAR(y(), 0, 0.05f);
}

TEST_F(WalkerTest, ClimbsAStepAndIsHeldByAHigherLedge) {
    ground();
    box("Step", {0, 0.15f, 4.5f}, {4, 0.3f, 3});  // top at 0.3 m, below the step offset
    box("Ledge", {0, 0.5f, 8}, {4, 1, 2});        // top at 1 m
    place();
    input.setAxis("Vertical", 1);
    // About 4.6 m of walking, which ends on the step (z from 3 to 6).
    engine.runFor(1.1);
    EXPECT_NEAR(y(), 0.3f, 0.05f) << "at z " << z();
    engine.runFor(1.5);
    // The ledge's near face is at z 7, and the height check rules out having climbed it.
    EXPECT_LT(z(), 7);
    EXPECT_LT(y(), 0.4f);
}

TEST_F(WalkerTest, AJumpRisesAndLandsAgain) {
    ground();
    place();
    engine.runFor(0.2);
    input.pressKey("space");
    float peak = 0;
    engine.frame();
    EXPECT_TRUE(walker->jumping);
    for (int frame = 0; frame < 60; ++frame) {
        engine.frame();
        peak = std::max(peak, y());
    }
    // Rise under constant gravity: 5.5² / (2 * 18) = 0.84 m. The whole flight takes 2 * 5.5 / 18 =
    // 0.61 s, which the sixty frames have to cover for the landing checks below.
    const float expected = walker->jumpSpeed * walker->jumpSpeed / (2 * walker->gravity);
    EXPECT_NEAR(peak, expected, 0.1f);
    EXPECT_NEAR(y(), 0, 0.05f);
    EXPECT_FALSE(walker->jumping);
    EXPECT_TRUE(walker->grounded);
    EXPECT_FLOAT_EQ(player->hitPoints, 100);
}

TEST_F(WalkerTest, FallsHurtOnlyBeyondTheSafeHeight) {
    struct Case {
        float height, damage;
    };
    // 3 m is under the 4 m threshold; 10 m costs 6 * 12 = 72 points, which a full 100 survives.
    const Case cases[] = {{3, 0}, {10, (10 - 4) * 12.0f}};
    ground();
    place({0, cases[0].height, 0});
    for (const Case& c : cases) {
        player->hitPoints = 100;
        player->MovePlayer({0, c.height, 0});
        engine.runFor(2.5);
        EXPECT_TRUE(walker->grounded) << c.height;
        EXPECT_NEAR(100 - player->hitPoints, c.damage, c.damage * 0.05f + 0.01f)
            << "fall of " << c.height << " m";
        // A 3 m fall takes about 0.58 s, so its landing is some 1.92 s old here, just inside the
        // window. A time left over from the previous case would be too old to pass.
        EXPECT_GT(walker->dropTime, static_cast<float>(eng::Time::time()) - 2.0f) << c.height;
    }
}

TEST_F(WalkerTest, CrouchingLowersTheCapsuleAndTheHeadAndSlowsTheWalk) {
    ground();
    place();
    const float standingHead = walker->midPos;
    input.keyDown("c");
    input.setAxis("Vertical", 1);
    engine.runFor(1);
    EXPECT_TRUE(walker->crouched);
    EXPECT_NEAR(walker->capsule->height, walker->crouchingHeight, 1e-3f);
    EXPECT_LT(walker->midPos, standingHead);
    EXPECT_LT(z(), walker->crouchSpeed + 0.1f);
    // Standing up needs room: under a low roof the player stays down.
    box("Roof", {0, 1.55f, z()}, {4, 0.2f, 4});
    // The roof's underside is at 1.45 m, between the crouching height of 1.1 and the standing
    // height of 1.8.
    input.keyUp("c");
    engine.runFor(1);
    EXPECT_TRUE(walker->crouched);
}

TEST_F(WalkerTest, TheRunButtonShowsWhileTheStickIsFullyForwardAndSprints) {
    ground();
    eng::SceneObject& button = object("RunBtn");
    place();
    PlayerInput& controls = *player->input();
    controls.runBtn = &button;
    // The threshold of 0.9 is inclusive. The last case leaves the stick at 1, which the sprint
    // below starts from.
    const std::pair<float, bool> cases[] = {
        {0.95f, true}, {0.9f, true}, {0.89f, false}, {0, false}, {1, true}};
    for (auto [stick, shown] : cases) {
        input.setAxis("Joystick Move Y", stick);
        engine.frame();
        EXPECT_EQ(button.activeSelf(), shown) << "stick " << stick;
    }
    controls.OnRunButton();
    engine.runFor(0.5);
    EXPECT_TRUE(walker->sprintActive);
    input.setAxis("Joystick Move Y", 0.5f);  // easing off the stick ends the sprint
    engine.runFor(0.1);
    EXPECT_FALSE(walker->sprintActive);
}

}  // namespace
}  // namespace game
