/*
 * Runs a billboard and a main camera through whole engine frames and checks the sign's orientation
 * before a player exists, after one appears, and with the camera at the sign.
 */
#include "game/props/billboard.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace game {
namespace {

class BillboardTest : public testing::Test {
protected:
    BillboardTest() {
        view.setTag(eng::kMainCameraTag);
        view.addComponent<eng::Camera>();
        view.transform().setPosition({0, 0, -10});
        sign.transform().setPosition({0, 0, 0});
        // Yaw 90 faces +x. Turning to the camera at z = -10 would give yaw 0, so an unwanted turn
        // shows.
        sign.transform().setEulerAngles({0, 90, 0});
        sign.addComponent<Billboard>();
    }
    eng::Engine engine;
    eng::SceneObject& view = eng::SceneObject::create("Main Camera");
    eng::SceneObject& sign = eng::SceneObject::create("Sign");
};

TEST_F(BillboardTest, NeverTurnsInASceneWithoutAPlayer) {
    engine.runFrames(3);
    EXPECT_NEAR(sign.transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(BillboardTest, TurnsItsVisibleFaceToTheCameraOnceThereIsAPlayerAndHoldsWhenTheCameraIsAtIt) {
    // A frame without a player comes first, so the later one must search again.
    engine.frame();
    eng::SceneObject::create("Player").setTag("Player");
    view.transform().setPosition({10, 0, 0});
    engine.frame();
    // The face is on its -z side: forward points from the camera through the sign.
    const eng::Vec3 forward = sign.transform().forward();
    EXPECT_NEAR(forward.x, -1, 1e-4f);
    view.transform().setPosition({0, 0, 0});
    engine.frame();
    EXPECT_NEAR(sign.transform().forward().x, -1, 1e-4f) << "no direction: left as it was";
    // Normalising a zero-length direction would give NaN.
    EXPECT_FALSE(std::isnan(sign.transform().forward().y));
}

}  // namespace
}  // namespace game
