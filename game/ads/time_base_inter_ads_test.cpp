/*
 * Checks the interstitial scheduler from trigger to shown ad, using the fixture's engine and ad
 * network. Each case makes a scheduler and lets start() claim the instance before it triggers,
 * since setRunning() does nothing without one. The cases then advance time and read the widgets,
 * the log and the network's counters.
 */
#include "game/ads/time_base_inter_ads.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "game/ads/ads_test_fixture.h"

namespace game {
namespace {

using ads::Format;

bool panelShown(TimeBaseInterAds& scheduler) {
    return scheduler.AdLoadingTimer->activeSelf();
}

TEST_F(AdsFlowTest, ARewardedVideoWithNoControllerStillSetsTheSchedulerRunning) {
    TimeBaseInterAds& scheduler = makeScheduler();
    // One frame lets start() claim _Instance, which the trigger below depends on.
    engine.frame();
    EXPECT_FALSE(scheduler.timerIsRunning);  // it does not start itself
    int rewards = 0;
    Ads_Calling_Helper::ShowRewardedVideo([&] { ++rewards; });
    EXPECT_TRUE(scheduler.timerIsRunning);
    engine.runFor(5);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(network.loadRequests(Format::Rewarded), 0);
}

// 60 s after the trigger the panel counts 3, 2, 1 a second apart, then the loaded
// interstitial shows; a second trigger 10 s in changes nothing.
TEST_F(AdsFlowTest, TheSchedulerCountsDownFromItsFirstTriggerAndThenShowsTheInterstitial) {
    TimeBaseInterAds& scheduler = makeScheduler();
    startAds();
    const double triggered = eng::Time::unscaledTime();
    TimeBaseInterAds::setRunning();
    // Targets are measured from the trigger, so the overshoot of one run does not add to the next.
    auto runTo = [&](double secondsAfterTrigger) {
        engine.runForRealTimeOnly(triggered + secondsAfterTrigger - eng::Time::unscaledTime());
    };

    runTo(10);
    TimeBaseInterAds::setRunning();
    runTo(30.5);
    // 60 - 30.5 leaves 29.5, floored to 29. Had the trigger at 10 s restarted the stretch, this
    // would read "00:39".
    EXPECT_EQ(scheduler.timerText->text, "00:29");
    runTo(59.9);
    EXPECT_FALSE(panelShown(scheduler));
    runTo(60.1);
    EXPECT_TRUE(log.contains("Inter Timer has ended!"));
    EXPECT_TRUE(panelShown(scheduler));
    EXPECT_EQ(scheduler.Timer->text, "3");
    EXPECT_FALSE(scheduler.timerIsRunning);
    // Already rewound while the panel is still counting, so a new trigger would start a full
    // stretch.
    EXPECT_FLOAT_EQ(scheduler.timeRemaining, 60);
    runTo(61.1);
    EXPECT_EQ(scheduler.Timer->text, "2");
    runTo(62.1);
    EXPECT_EQ(scheduler.Timer->text, "1");
    EXPECT_EQ(network.shows(Format::Interstitial), 0);
    runTo(63.3);
    EXPECT_FALSE(panelShown(scheduler));
    EXPECT_EQ(network.shows(Format::Interstitial), 1);
}

TEST_F(AdsFlowTest, TheSchedulerCountsRealTimeThroughAPause) {
    TimeBaseInterAds& scheduler = makeScheduler(5);
    engine.frame();
    TimeBaseInterAds::setRunning();
    eng::Time::setTimeScale(0);
    // 5.2 s falls within the first countdown second, from 5 to 6, so the digit is still 3.
    engine.runFor(5.2);
    EXPECT_TRUE(panelShown(scheduler));
    EXPECT_EQ(scheduler.Timer->text, "3");
}

TEST_F(AdsFlowTest, ResetTimerStopsTheStretchAndRewindsIt) {
    TimeBaseInterAds& scheduler = makeScheduler(5);
    engine.frame();
    TimeBaseInterAds::setRunning();
    engine.runFor(3);
    scheduler.ResetTimer();
    // 3 + 5 = 8 s exceeds the 5 s stretch, so a stretch that had not been stopped would have ended
    // and logged by now.
    engine.runFor(5);
    EXPECT_FALSE(scheduler.timerIsRunning);
    EXPECT_FLOAT_EQ(scheduler.timeRemaining, 5);
    EXPECT_FALSE(log.contains("Inter Timer has ended!"));
}

}  // namespace
}  // namespace game
