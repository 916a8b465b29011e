#include "game/props/move_cam_forward.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace game {
namespace {

class MoveCamForwardTest : public testing::Test {
protected:
    MoveCamForwardTest() {
        rig.addComponent<MoveCamForward>();
        rig.transform().setLocalPosition({0, 2, 5});
    }
    float z() const { return rig.transform().localPosition().z; }
    // Physics steps come before the frame's input, so a key is seen from the frame after it
    // went down to the frame it comes up: `steps` steps.
    void hold(std::initializer_list<const char*> held, int steps) {
        for (const char* key : held) keys.keyDown(key);
        engine.runFrames(steps);  // one physics step a frame
        for (const char* key : held) keys.keyUp(key);
        engine.frame();
    }

    eng::Engine engine{{.framesPerSecond = 50}};
    eng::ScriptedInputSource keys;
    eng::InputSystem input{engine, keys};
    eng::SceneObject& rig = eng::SceneObject::create("CameraRig");
};

TEST_F(MoveCamForwardTest, EachKeyStepsItsWayAndStopsAtItsBound) {
    hold({"x"}, 100);
    EXPECT_NEAR(z(), 6, 0.02f);
    hold({"x"}, 1000);
    EXPECT_LE(z(), 10);
    EXPECT_GT(z(), 9.98f);
    hold({"z"}, 2000);
    EXPECT_GE(z(), 0);
    EXPECT_LT(z(), 0.02f);
}

TEST_F(MoveCamForwardTest, WithBothKeysXStepsWhileItCanAndZOnlyAtXsBound) {
    hold({"x", "z"}, 100);
    EXPECT_NEAR(z(), 6, 0.02f) << "x first";
    rig.transform().setLocalPosition({0, 2, 9.995f});
    hold({"x", "z"}, 1);
    EXPECT_NEAR(z(), 9.985f, 1e-4f) << "x cannot step past 10, so z steps back";
}

}  // namespace
}  // namespace game
