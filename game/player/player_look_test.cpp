/*
 * Drives the shipped player rig with scripted mouse axes and checks the yaw, pitch and body
 * rotation that result. The fixture runs one frame after spawning the rig, so that start has found
 * its references before a test pulses an axis and steps another frame.
 */
#include "game/player/player_look.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/player_input.h"
#include "game/player/player_test_support.h"

namespace game {
namespace {

class LookTest : public player_test::KitTest {
protected:
    LookTest() {
        ground();
        spawnRig();
        player = FirstPersonPlayer::instance.get();
        look = player->viewObj->getComponent<PlayerLook>();
        engine.frame();
    }
    FirstPersonPlayer* player = nullptr;
    PlayerLook* look = nullptr;
};

TEST_F(LookTest, MouseMotionTurnsTheViewAndTheBodyAndPitchStopsAtItsLimit) {
    // Taken from the rig, since the template may override the class default. At 4, a pulse of 10
    // turns 40 degrees.
    const float sensitivity = player->input()->lookSensitivity;
    input.pulseAxis("Mouse X", 10);
    input.pulseAxis("Mouse Y", 5);
    engine.frame();
    EXPECT_NEAR(look->rotationX, 10 * sensitivity, 1e-3f);
    EXPECT_NEAR(look->rotationY, 5 * sensitivity, 1e-3f);
    EXPECT_NEAR(look->horizontalDelta, 10 * sensitivity, 1e-3f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 10 * sensitivity, 1e-2f);  // the body turns with the yaw
    const eng::Vec3 view = look->transform().forward();
    EXPECT_GT(view.y, 0.3f);  // pitched up
    EXPECT_GT(view.x, 0.3f);  // turned right

    input.pulseAxis("Mouse Y", 100);
    engine.frame();
    EXPECT_FLOAT_EQ(look->rotationY, look->maximumY);
    engine.frame();  // motion lasts one frame
    EXPECT_FLOAT_EQ(look->rotationY, look->maximumY);
}

TEST_F(LookTest, ThePausedViewHoldsStillAndThirdPersonLeavesItToTheCamera) {
    // A time scale of 0 makes deltaTime 0, and update returns before it uses the pulse.
    eng::Time::setTimeScale(0);
    input.pulseAxis("Mouse X", 10);
    engine.frame();
    EXPECT_FLOAT_EQ(look->rotationX, 0);
    eng::Time::setTimeScale(1);

    look->thirdPerson = true;
    // In third person the yaw still accumulates, but the view's transform must keep this rotation.
    const eng::Quat before = look->transform().rotation();
    input.pulseAxis("Mouse X", 10);
    engine.frame();
    EXPECT_GT(look->rotationX, 0);
    EXPECT_EQ(look->transform().rotation(), before);
}

}  // namespace
}  // namespace game
