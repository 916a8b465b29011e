#include "game/frontend/wepon_rotation.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace game {
namespace {

TEST(WeponRotation, TurnsByItsSpeedEveryFrameAboutTheWorldsVerticalEvenWhilePaused) {
    eng::Engine engine{{.framesPerSecond = 50}};
    eng::SceneObject& stand = eng::SceneObject::create("Stand");
    stand.transform().setLocalEulerAngles({0, 0, 30});  // a tilted stand: the axis is still the world's
    eng::SceneObject& model = eng::SceneObject::create("Model");
    model.transform().setParent(&stand.transform(), false);
    model.addComponent<Wepon_rotation>().speed = 3;
    eng::Time::setTimeScale(0);
    engine.runFrames(10);
    const eng::Vec3 forward = model.transform().forward();
    // Forward started along world +Z (the tilt is about it) and turned 30 degrees about world Y.
    EXPECT_NEAR(forward.x, 0.5f, 1e-4);
    EXPECT_NEAR(forward.y, 0, 1e-4);
    EXPECT_NEAR(forward.z, 0.8660254f, 1e-4);
}

}  // namespace
}  // namespace game
