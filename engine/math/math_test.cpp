#include "engine/math/math.h"

#include <gtest/gtest.h>

namespace eng::math {
namespace {

TEST(SmoothDamp, NoSmoothingTimeReachesTheTargetAtOnceAndLeavesNoVelocity) {
    for (float time : {0.0f, -1.0f}) {
        float velocity = 7;
        EXPECT_EQ(smoothDamp(2, 10, velocity, time, 0.016f), 10);
        EXPECT_EQ(velocity, 0);
        // Nothing carried over: smoothing on from the target stays there.
        EXPECT_EQ(smoothDamp(10, 10, velocity, 0.1f, 0.016f), 10);
    }
    Vec3 velocity{1, 2, 3};
    EXPECT_EQ(smoothDamp(Vec3{0, 0, 0}, Vec3{1, -2, 3}, velocity, 0, 0.016f), (Vec3{1, -2, 3}));
    EXPECT_EQ(velocity, (Vec3{0, 0, 0}));
}

TEST(SmoothDamp, ApproachesWithoutPassingTheTarget) {
    float value = 0, velocity = 0;
    float last = value;
    for (int frame = 0; frame < 120; ++frame) {
        value = smoothDamp(value, 1, velocity, 0.15f, 1.0f / 60);
        ASSERT_GE(value, last);
        ASSERT_LE(value, 1);
        last = value;
    }
    EXPECT_NEAR(value, 1, 1e-3);
}

}  // namespace
}  // namespace eng::math
