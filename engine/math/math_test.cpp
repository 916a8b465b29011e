/*
 * Checks the math helpers mostly through tables of cases, each row holding the inputs and the
 * expected result worked out by hand. Angles that may differ by whole turns go through
 * expectSameAngle and vectors through expectVecNear, while exact comparison is kept for results
 * that are returned as given rather than computed. The smoothing tests run many frames with one
 * velocity variable, since the behaviour under test depends on what is carried from call to call.
 * SCOPED_TRACE names the failing row in the longer loops.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng::math {
namespace {

// Neighbouring floats just below 360 are about 3e-5 apart, so for angles this allows only a few
// steps of rounding.
constexpr float kTolerance = 1e-4f;

// The same angle, whatever whole turns apart.
void expectSameAngle(float actual, float expected) {
    // Plain subtraction would put 359.99999 and 0 a whole turn apart. This relies on deltaAngle,
    // which has its own test below.
    EXPECT_NEAR(deltaAngle(expected, actual), 0, kTolerance) << actual << " vs " << expected;
}

void expectVecNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(glm::length(actual - expected), 0, kTolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(MathAngles, DeltaAngleIsTheShortestSignedTurnAcrossTheWrap) {
    struct Case {
        float current, target, delta;
    };
    // Half turns keep the sign of the raw difference, because deltaAngle corrects only beyond 180:
    // 0 to 180 stays 180 and 0 to -180 stays -180. 0 to 540 first loses a whole turn and leaves
    // 180.
    for (const Case& c : {Case{0, 90, 90}, Case{90, 0, -90}, Case{350, 10, 20}, Case{10, 350, -20},
                          Case{0, 180, 180}, Case{0, -180, -180}, Case{0, 540, 180}, Case{-720, 30, 30},
                          Case{179, -179, 2}, Case{-179, 179, -2}, Case{45, 45 + 360, 0}}) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        const float delta = deltaAngle(c.current, c.target);
        EXPECT_NEAR(delta, c.delta, kTolerance);
        EXPECT_GE(delta, -180);
        EXPECT_LE(delta, 180);
    }
}

TEST(MathAngles, LerpAngleTurnsTheShortWayAndClampsItsFraction) {
    struct Case {
        float a, b, t, result;
    };
    // lerpAngle does not wrap its result: 350 to 10 at one half gives 350 + 20 * 0.5 = 360, which
    // counts as 0 here. From 10 to 350 the turn is -20, so a quarter of the way is 5.
    for (const Case& c :
         {Case{0, 90, 0.5f, 45}, Case{350, 10, 0.5f, 0}, Case{10, 350, 0.25f, 5}, Case{-170, 170, 0.5f, 180},
          Case{0, 90, -1, 0}, Case{0, 90, 2, 90}, Case{30, 30 + 720, 0.5f, 30}}) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
        expectSameAngle(lerpAngle(c.a, c.b, c.t), c.result);
    }
}

TEST(MathAngles, SignedAngleTakesItsSignFromTheAxis) {
    struct Case {
        Vec3 from, to, axis;
        float degrees;
    };
    // The row with lengths 5 and 3 shows that size does not matter: its cross product is (0, -15,
    // 0), which against kUp is negative, hence -90. A zero vector has no direction and gives 0.
    for (const Case& c : {Case{kForward, kRight, kUp, 90}, Case{kRight, kForward, kUp, -90},
                          Case{kForward, kRight, -kUp, -90}, Case{kForward, kForward, kUp, 0},
                          Case{kForward, -kForward, kUp, 180}, Case{kForward, Vec3{1, 0, 1}, kUp, 45},
                          Case{Vec3{0, 0, 5}, Vec3{-3, 0, 0}, kUp, -90}, Case{Vec3{0}, kRight, kUp, 0}}) {
        SCOPED_TRACE(testing::Message() << c.degrees);
        const float degrees = signedAngle(c.from, c.to, c.axis);
        EXPECT_NEAR(degrees, c.degrees, kTolerance);
        EXPECT_NEAR(angle(c.from, c.to), std::abs(c.degrees), kTolerance);
    }
}

TEST(MathRotations, EulerFollowsTheAxesConventionAndReadsBackInZeroTo360) {
    // A positive yaw turns forward toward right; a positive pitch looks down.
    expectVecNear(euler({0, 90, 0}) * kForward, kRight);
    expectVecNear(euler({90, 0, 0}) * kForward, -kUp);
    expectVecNear(euler({0, 0, 90}) * kRight, kUp);
    // The pitches stay clear of 90 degrees, where eulerAngles folds roll into yaw and the three
    // angles could not be compared one by one. Input outside the range comes back wrapped: a yaw
    // of -180 as 180, 400 as 40.
    for (const Vec3& degrees : {Vec3{0}, Vec3{10, 20, 30}, Vec3{-10, -20, -30}, Vec3{0, 359.5f, 0},
                                Vec3{0, -180, 0}, Vec3{45, 400, 0}}) {
        SCOPED_TRACE(testing::Message() << degrees.x << " " << degrees.y << " " << degrees.z);
        const Vec3 back = eulerAngles(euler(degrees));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0);
            // expectSameAngle would accept 360 in place of 0, so the range needs its own check.
            EXPECT_LT(back[axis], 360);
            expectSameAngle(back[axis], degrees[axis]);
        }
    }
}

TEST(MathRotations, LookRotationFacesItsDirectionEvenStraightUp) {
    // kUp and -kUp are parallel to the default up vector and so reach the fallback axis. Only the
    // facing is compared, not the roll about it.
    for (const Vec3& forward : {kForward, kRight, Vec3{1, 1, 1}, -kForward, kUp, -kUp}) {
        const Quat look = lookRotation(forward);
        expectVecNear(look * kForward, glm::normalize(forward));
    }
    EXPECT_EQ(lookRotation(Vec3{0}), kIdentity);
}

TEST(MathSteps, MoveAndRotateTowardsStopAtTheTargetWithoutPassingIt) {
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(moveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(moveTowards(4.0f, 10.0f, 0.0f), 4.0f);
    expectVecNear(moveTowards(Vec3{0}, Vec3{10, 0, 0}, 4), Vec3{4, 0, 0});
    expectVecNear(moveTowards(Vec3{0}, Vec3{1, 0, 0}, 4), Vec3{1, 0, 0});

    const Quat to = euler({0, 90, 0});
    // Forward is perpendicular to the yaw axis, so the angle between the two forward vectors
    // equals the angle turned.
    EXPECT_NEAR(angle(rotateTowards(kIdentity, to, 30) * kForward, kForward), 30, 1e-3f);
    // The whole turn of 90 fits in 120, so `to` itself comes back and can be compared exactly.
    EXPECT_EQ(rotateTowards(kIdentity, to, 120), to);
    // The short way round: 350 degrees of yaw is 10 to the left.
    const Quat left = rotateTowards(kIdentity, euler({0, 350, 0}), 5);
    EXPECT_NEAR(signedAngle(kForward, left * kForward, kUp), -5, 1e-3f);
}

TEST(MathSteps, ClampAndInverseLerpStayInZeroToOne) {
    struct Case {
        float a, b, v, t;
    };
    // A descending range works too: (2.5 - 10) / (0 - 10) = 0.75. Equal ends give 0 instead of
    // dividing by zero.
    for (const Case& c : {Case{0, 10, 5, 0.5f}, Case{0, 10, -5, 0}, Case{0, 10, 15, 1},
                          Case{10, 0, 2.5f, 0.75f}, Case{3, 3, 3, 0}}) {
        EXPECT_FLOAT_EQ(inverseLerp(c.a, c.b, c.v), c.t) << c.a << " " << c.b << " " << c.v;
    }
    EXPECT_FLOAT_EQ(clamp01(-0.5f), 0);
    EXPECT_FLOAT_EQ(clamp01(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(clamp01(7), 1);
}

TEST(MathSteps, RepeatAndPingPongWrapAndBounceAndGiveZeroForAnEmptyRange) {
    struct Case {
        float v, length, repeated, bounced;
    };
    // pingPong has a period of twice the length: -0.5 in length 2 wraps to 3.5 within 4, and 2 -
    // |3.5 - 2| = 0.5.
    for (const Case& c : {Case{2.5f, 2, 0.5f, 1.5f}, Case{-0.5f, 2, 1.5f, 0.5f}, Case{7, 3, 1, 1},
                          Case{4, 2, 0, 0}, Case{5, 0, 0, 0}, Case{5, -1, 0, 0}}) {
        EXPECT_FLOAT_EQ(repeat(c.v, c.length), c.repeated) << c.v << " " << c.length;
        EXPECT_FLOAT_EQ(pingPong(c.v, c.length), c.bounced) << c.v << " " << c.length;
    }
}

TEST(MathColours, HsvGoesRoundTheColourWheel) {
    struct Case {
        float h, s, v;
        Color rgb;
    };
    // Hue 0.5 starts sector 3 with f = 0, so p = 0.8 * (1 - 0.5) = 0.4 and q = 0.8, giving (0.4,
    // 0.8, 0.8). With no saturation the hue drops out and leaves grey.
    for (const Case& c : {Case{0, 1, 1, {1, 0, 0, 1}}, Case{1.0f / 3, 1, 1, {0, 1, 0, 1}},
                          Case{2.0f / 3, 1, 1, {0, 0, 1, 1}}, Case{1, 1, 1, {1, 0, 0, 1}},
                          Case{0.5f, 0.5f, 0.8f, {0.4f, 0.8f, 0.8f, 1}}, Case{0.9f, 0, 0.3f, {0.3f, 0.3f, 0.3f, 1}}}) {
        const Color got = hsvToRgb(c.h, c.s, c.v);
        EXPECT_NEAR(got.r, c.rgb.r, 1e-5f) << c.h;
        EXPECT_NEAR(got.g, c.rgb.g, 1e-5f) << c.h;
        EXPECT_NEAR(got.b, c.rgb.b, 1e-5f) << c.h;
        EXPECT_EQ(got.a, 1);
    }
}

TEST(MathSmoothDamp, ApproachesWithoutPassingTheTargetFromEitherSide) {
    struct Case {
        float current, target;
    };
    for (const Case& c : {Case{0, 10}, Case{10, 0}, Case{-5, -6}}) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        float value = c.current;
        float velocity = 0;
        float previousGap = std::abs(c.target - c.current);
        // 200 frames at 60 a second are about 3.3 seconds, some eleven smoothing times, long
        // enough to settle.
        for (int frame = 0; frame < 200; ++frame) {
            value = smoothDamp(value, c.target, velocity, 0.3f, 1.0f / 60);
            const float gap = std::abs(c.target - value);
            EXPECT_LE(gap, previousGap + kTolerance);
            EXPECT_EQ(value > c.target, c.current > c.target) << "passed the target at frame " << frame;
            previousGap = gap;
        }
        EXPECT_NEAR(value, c.target, 1e-3f);
    }
}

TEST(MathSmoothDamp, ZeroTimeStepChangesNothingAndNoSmoothTimeReachesTheTargetAtOnce) {
    float velocity = 2.5f;
    // With dt = 0 the decay is 1 and the step is 0, so position and velocity both come through
    // unchanged.
    EXPECT_FLOAT_EQ(smoothDamp(1.0f, 10.0f, velocity, 0.3f, 0), 1.0f);
    EXPECT_FLOAT_EQ(velocity, 2.5f);

    velocity = 0;
    EXPECT_FLOAT_EQ(smoothDamp(4.0f, 4.0f, velocity, 0.3f, 1.0f / 60), 4.0f);
    EXPECT_FLOAT_EQ(velocity, 0);

    for (float time : {0.0f, -1.0f}) {
        // A velocity other than zero shows that the early return clears it.
        velocity = 7;
        EXPECT_EQ(smoothDamp(2.0f, 10.0f, velocity, time, 1.0f / 60), 10);
        EXPECT_EQ(velocity, 0);
        // Nothing carried over: smoothing on from the target stays there.
        EXPECT_EQ(smoothDamp(10.0f, 10.0f, velocity, 0.1f, 1.0f / 60), 10);
    }
    // Different values on each axis show that every component's velocity is cleared.
    Vec3 velocity3{1, 2, 3};
    EXPECT_EQ(smoothDamp(Vec3{0, 0, 0}, Vec3{1, -2, 3}, velocity3, 0, 1.0f / 60), (Vec3{1, -2, 3}));
    EXPECT_EQ(velocity3, Vec3{0});
}

TEST(MathSmoothDamp, MaxSpeedLimitsEachStep) {
    float velocity = 0;
    float value = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const float before = value;
        // The distance is capped at 5 * 0.1 = 0.5, so the first step pulls toward 0.5 rather than
        // 100. With x = 2 the decay is 1 / 6.8, and the value moves to about 0.28, within the
        // limit.
        value = smoothDamp(value, 100, velocity, 0.1f, 0.1f, 5);
        EXPECT_LE(value - before, 5 * 0.1f + kTolerance);
    }
    Vec3 velocity3{0};
    // At rest on the target, with the default speed limit, neither position nor velocity may
    // drift.
    expectVecNear(smoothDamp(Vec3{1, 2, 3}, Vec3{1, 2, 3}, velocity3, 0.2f, 0.02f), Vec3{1, 2, 3});
    expectVecNear(velocity3, Vec3{0});
}

}  // namespace
}  // namespace eng::math
