/*
 * Runs the service inside an engine with a chosen frame rate and checks its lifetime, its frame
 * average and its detail scaler. Each test builds an engine of its own, and the service goes with
 * it, so the next test can install another.
 */
#include "kits/adaptive_performance/adaptive_performance.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace adaptive {
namespace {

TEST(AdaptivePerformance, IsAbsentUntilInstalledAndGoesWithItsEngine) {
    {
        eng::Engine engine;
        EXPECT_EQ(AdaptivePerformance::Instance(), nullptr);
        AdaptivePerformance& service = AdaptivePerformance::install(engine);
        EXPECT_EQ(AdaptivePerformance::Instance(), &service);
        EXPECT_EQ(&AdaptivePerformance::install(engine), &service);
    }
    EXPECT_EQ(AdaptivePerformance::Instance(), nullptr);
}

TEST(AdaptivePerformance, AveragesTheLastFramesRealTimeWhateverTheTimeScale) {
    eng::Engine engine{{.framesPerSecond = 50}};
    AdaptivePerformance& service = AdaptivePerformance::install(engine);
    EXPECT_EQ(service.performanceStatus().frameTiming().averageFrameTime, 0);
    // With game time stopped, the expected 1 / 50 = 0.02 s can come from unscaled time alone.
    eng::Time::setTimeScale(0);
    engine.runFrames(PerformanceStatus::kAveragedFrames);
    EXPECT_NEAR(service.performanceStatus().frameTiming().averageFrameTime, 0.02f, 1e-6f);
    // Slow frames push the old ones out of the average one by one.
    engine.setFramesPerSecond(10);
    engine.runFrames(PerformanceStatus::kAveragedFrames / 2);
    // Ten frames of 0.02 s and ten of 0.1 s share the window: (0.2 + 1.0) / 20 = 0.06.
    EXPECT_NEAR(service.performanceStatus().frameTiming().averageFrameTime, 0.06f, 1e-6f);
    EXPECT_FLOAT_EQ(service.performanceStatus().frameTiming().currentFrameTime, 0.1f);
}

TEST(AdaptivePerformance, LevelOfDetailScalerStepsDownWhileSlowAndBackWhenSwitchedOff) {
    eng::Engine engine{{.framesPerSecond = 15}};
    AdaptivePerformance& service = AdaptivePerformance::install(engine);
    engine.runFor(3);
    EXPECT_EQ(service.lodScale(), 1) << "off: full detail however slow";
    ProviderSettings* settings = service.activeLoaderSettings();
    ASSERT_NE(settings, nullptr);
    settings->lodScaler.enabled = true;
    // Going from 1 to 0.4 takes six steps of 0.1 at about two a second, so ten seconds reach the
    // bound with time to spare.
    engine.runFor(10);
    EXPECT_FLOAT_EQ(service.lodScale(), settings->lodScaler.minBound);
    engine.setFramesPerSecond(60);
    engine.runFor(2);
    EXPECT_GT(service.lodScale(), settings->lodScaler.minBound);
    settings->lodScaler.enabled = false;
    engine.runFor(1);
    EXPECT_EQ(service.lodScale(), 1);
}

}  // namespace
}  // namespace adaptive
