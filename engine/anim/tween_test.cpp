/*
 * Runs tweens on an Engine at 50 frames a second, so that a frame is 0.02 s and expected values
 * can be worked out by hand. A test starts tweens through Tween, runs frames or seconds, then
 * reads the transform and counts callbacks. Values met on the way are compared with a tolerance,
 * while end values are mostly compared exactly, because a tween sets its end value rather than
 * summing up to it.
 */
#include "engine/anim/tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace eng {
namespace {

// The tolerance absorbs the rounding of many 0.02 s float steps added together.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenTest : public testing::Test {
protected:
    // Declared before panel because members initialise in order: the engine exists when the panel
    // is created.
    Engine engine{{.framesPerSecond = 50}};
    Transform& panel = SceneObject::create("Panel").transform();
};

TEST_F(TweenTest, ScaleReachesExactlyItsValueAtItsDuration) {
    int completed = 0;
    Tween::scale(panel, Vec3(0), 0.1f).setOnComplete([&] {
        ++completed;
        EXPECT_EQ(panel.localScale(), Vec3(0));  // the value is set before the callback
    });
    // Four frames are 0.08 of 0.1 s, progress 0.8, so the scale is 1 + (0 - 1) * 0.8 = 0.2.
    engine.runFrames(4);
    EXPECT_EQ(completed, 0);
    expectNear(panel.localScale(), Vec3(0.2f));
    engine.runFrames(1);
    EXPECT_EQ(panel.localScale(), Vec3(0));
    EXPECT_EQ(completed, 1);
    // Further frames show that the callback does not fire a second time.
    engine.runFrames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tween::isTweening(panel));
}

TEST_F(TweenTest, EaseShapesTheWayThere) {
    struct Case {
        Ease ease;
        // Worked at t = 0.25: InQuad is t * t = 0.0625, OutQuad 1 - 0.75 * 0.75 = 0.4375,
        // InOutQuad 2 * t * t = 0.125.
        float atQuarter;  // progress a quarter of the way through
    } cases[] = {
        {Ease::Linear, 0.25f},
        {Ease::InQuad, 0.0625f},
        {Ease::OutQuad, 0.4375f},
        {Ease::InOutQuad, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        panel.setLocalPosition(Vec3(0));
        Tween::moveLocal(panel, Vec3(8, 0, 0), 2.0f).setEase(c.ease);
        // 25 frames are 0.5 s, a quarter of the 2 s tween.
        engine.runFrames(25);
        EXPECT_NEAR(panel.localPosition().x, 8 * c.atQuarter, 1e-3f);
        // The tween is only a quarter done, and left alone it would keep moving the panel during
        // the next case.
        Tween::stopAll(panel);
        EXPECT_EQ(applyEase(c.ease, 0), 0);
        EXPECT_EQ(applyEase(c.ease, 1), 1);
    }
}

TEST_F(TweenTest, StandsStillAtTimeScaleZeroUnlessTimeScaleIsIgnored) {
    Transform& other = SceneObject::create("Other").transform();
    Tween::scale(panel, Vec3(3), 1.0f);
    Tween::scale(other, Vec3(3), 1.0f).setIgnoreTimeScale(true);
    Time::setTimeScale(0);
    // Twice the tween's length in real time, so the one ignoring the time scale finishes while the
    // other gets no time at all.
    engine.runFor(2);
    EXPECT_EQ(panel.localScale(), Vec3(1));
    EXPECT_EQ(other.localScale(), Vec3(3));
    Time::setTimeScale(1);
    engine.runFor(1);
    EXPECT_EQ(panel.localScale(), Vec3(3));
}

TEST_F(TweenTest, WorldMoveUnderAMovedParent) {
    Transform& parent = SceneObject::create("Parent").transform();
    parent.setPosition(Vec3(10, 0, 0));
    panel.setParent(&parent);
    Tween::move(panel, Vec3(0, 4, 0), 0.2f);
    engine.runFrames(10);
    expectNear(panel.position(), Vec3(0, 4, 0));
    // The parent stands at x = 10, so world x = 0 means local x = -10.
    expectNear(panel.localPosition(), Vec3(-10, 4, 0));
}

TEST_F(TweenTest, StoppedTweensHoldWhereTheyStandWithoutCallbacks) {
    Transform& other = SceneObject::create("Other").transform();
    int completed = 0;
    TweenHandle byHandle = Tween::scale(panel, Vec3(0), 1.0f).setOnComplete([&] { ++completed; });
    Tween::scale(other, Vec3(0), 1.0f).setOnComplete([&] { ++completed; });
    Tween::moveLocal(other, Vec3(5), 1.0f).setOnComplete([&] { ++completed; });
    // Halfway through each 1 s tween: scale 1 to 0 stands at 0.5, position 0 to 5 at 2.5.
    engine.runFrames(25);
    Tween::stop(byHandle);
    EXPECT_FALSE(byHandle.isActive());
    EXPECT_EQ(Tween::stopAll(other), 2);
    engine.runFor(2);
    EXPECT_EQ(completed, 0);
    expectNear(panel.localScale(), Vec3(0.5f));
    expectNear(other.localPosition(), Vec3(2.5f));
    Tween::stop(byHandle);  // stale: ignored
    byHandle.setEase(Ease::InQuad);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenWithoutCallback) {
    int completed = 0;
    TweenHandle h = Tween::scale(panel, Vec3(0), 0.5f).setOnComplete([&] { ++completed; });
    // One frame gets the tween under way before its target goes.
    engine.frame();
    destroy(&panel.gameObject());
    engine.runFor(1);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(completed, 0);
    // The table entry must be released too, not merely skipped.
    EXPECT_EQ(TweenSystem::current().activeCount(), 0);
}

TEST_F(TweenTest, DelayThenTheStartValueIsTakenWhenItMoves) {
    Tween::moveLocal(panel, Vec3(2, 0, 0), 0.2f).setDelay(0.2f);
    engine.runFrames(5);
    panel.setLocalPosition(Vec3(1, 0, 0));  // moved by game code during the delay
    engine.runFrames(5);
    expectNear(panel.localPosition(), Vec3(1, 0, 0));
    // Half of the 0.2 s move from 1 to 2 gives 1.5. Had the start been taken at creation, 0 to 2
    // would give 1.
    engine.runFrames(5);
    expectNear(panel.localPosition(), Vec3(1.5f, 0, 0));
    engine.runFrames(5);
    EXPECT_EQ(panel.localPosition(), Vec3(2, 0, 0));
}

TEST_F(TweenTest, CallbackMayChainTheNextTweenWhichStartsNextStep) {
    std::vector<float> seen;
    Tween::scale(panel, Vec3(2), 0.1f).setOnComplete([&] {
        Tween::scale(panel, Vec3(4), 0.1f).setOnComplete([&] { seen.push_back(panel.localScale().x); });
    });
    // The fifth frame ends the first tween and its callback starts the second, which does not move
    // in that same step.
    engine.runFrames(5);
    EXPECT_EQ(panel.localScale(), Vec3(2));
    // One frame is 0.02 / 0.1 = 0.2 of the way from 2 to 4, so 2.4.
    engine.runFrames(1);
    expectNear(panel.localScale(), Vec3(2.4f));
    engine.runFrames(4);
    EXPECT_EQ(seen, (std::vector<float>{4}));
}

}  // namespace
}  // namespace eng
