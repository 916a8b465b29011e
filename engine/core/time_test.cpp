#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace eng {
namespace {

TEST(Time, SmoothedDeltaStartsAtTheFirstFrameAndMovesAFifthOfTheWayEachFrame) {
    Engine engine{{.framesPerSecond = 50}};
    engine.frame(0.1);
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.1f);
    engine.frame(0.02);
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.1f * 0.8f + 0.02f * 0.2f);
    // It follows the scaled delta, so a paused game's smoothed delta falls toward 0.
    Time::setTimeScale(0);
    engine.frame(0.02);
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), (0.1f * 0.8f + 0.02f * 0.2f) * 0.8f);
}

TEST(Time, AScriptedFrameRateSetsTheLengthOfTheFramesThatFollow) {
    Engine engine{{.framesPerSecond = 60}};
    engine.runFrames(1);
    engine.setFramesPerSecond(15);
    engine.runFrames(1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 15);
    engine.runFor(2);  // counted in the new frames
    EXPECT_NEAR(Time::unscaledTime(), 1.0 / 60 + 1.0 / 15 + 2, 1e-9);
}

}  // namespace
}  // namespace eng
