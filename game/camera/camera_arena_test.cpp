// The camera on the shipped player rig, in the test arena, with the whole kit running.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/camera/camera_control.h"
#include "game/player/first_person_player.h"
#include "game/player/player_input.h"
#include "game/player/player_test_support.h"
#include "game/player/player_walker.h"

namespace game {
namespace {

using player_test::KitTest;

TEST_F(KitTest, TheRigsCameraFollowsThePlayerAndKeepsInsideTheArenaWalls) {
    eng::LogCapture log;
    loadArena();
    ASSERT_NE(eng::Camera::main(), nullptr);
    CameraControl* cam = eng::Camera::main()->getComponent<CameraControl>();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(FirstPersonPlayer::instance);
    FirstPersonPlayer& player = *FirstPersonPlayer::instance;
    const PlayerWalker& walker = *player.walker();
    engine.runFor(1);
    EXPECT_EQ(cam->playerObj.get(), &player.gameObject());
    EXPECT_EQ(cam->weaponObj.get(), player.weaponObj.get());
    EXPECT_FALSE(log.contains("CameraControl"));

    // A walk forward: once the player stops, the view is at its head.
    player.input()->feed.active = true;
    player.input()->feed.moveY = 1;
    engine.runFor(1.5);
    player.input()->feed.moveY = 0;
    engine.runFor(1);
    const eng::Vec3 feet = player.transform().position();
    const eng::Vec3 eye = cam->transform().position();
    EXPECT_GT(feet.z, -12);  // it walked
    EXPECT_NEAR(eye.x, feet.x, 0.02f);
    EXPECT_NEAR(eye.z, feet.z, 0.02f);
    EXPECT_NEAR(eye.y, feet.y + walker.midPos, 0.05f);

    // A teleport is followed at once.
    player.MovePlayer({5, 0, -14});
    engine.frame();
    EXPECT_NEAR(cam->transform().position().x, 5, 1e-3);
    EXPECT_NEAR(cam->transform().position().z, -14, 1e-3);

    // Third person: the full zoom would put the camera beyond the wall 6 m behind the
    // player; the wall test keeps it on the arena's side.
    input.pressKey("t");
    engine.runFor(3);
    ASSERT_TRUE(cam->thirdPersonActive);
    const float cameraZ = cam->transform().position().z;
    const float wallFace = -20;
    EXPECT_LT(cameraZ, player.transform().position().z - 3);
    EXPECT_GT(cameraZ, wallFace + 0.2f);
}

}  // namespace
}  // namespace game
