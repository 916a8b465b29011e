/*
 * Drives the app-open timer through simulated frames and focus changes, checking when the ad
 * becomes due and when it is asked for. The first tests let the count run; those about blocking
 * use a 1000-second stretch and raise the due flag by hand, so expiry can't interfere. Log lines
 * and the simulated network's load counts show how far a focus gain got.
 */
#include "game/ads/app_open_ad_timer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/time.h"
#include "game/ads/ads_test_fixture.h"

namespace game {
namespace {

using ads::Format;

TEST_F(AdsFlowTest, TheAppOpenAdBecomesDueAfterItsStretchOfGameTimeOnly) {
    AppOpenAdTimer& timer = makeAppOpenTimer(true, 10);
    engine.frame();
    EXPECT_TRUE(timer.timerIsRunning);
    eng::Time::setTimeScale(0);
    engine.runFor(20);
    EXPECT_FALSE(timer.Is_AppOpen_Shown);
    eng::Time::setTimeScale(1);
    engine.runFor(5);
    // Half the stretch has run; the little under 5 seconds left is shown rounded down.
    EXPECT_EQ(timer.timerText->text, "00:04");
    // Takes the total past 10 seconds with 0.1 to spare, five frames at 50 a second, because
    // expiry needs one more frame after the time reaches zero.
    engine.runFor(5.1);
    EXPECT_TRUE(timer.Is_AppOpen_Shown);
    EXPECT_FALSE(timer.timerIsRunning);
    EXPECT_FLOAT_EQ(timer.timeRemaining, 10);
    EXPECT_EQ(log.count("Timer has ended!"), 1);
}

TEST_F(AdsFlowTest, ATimerThatIsNotTimeBasedNeverMakesTheAdDue) {
    AppOpenAdTimer& timer = makeAppOpenTimer(false, 1);
    engine.runFor(5);
    EXPECT_FALSE(timer.Is_AppOpen_Shown);
}

TEST_F(AdsFlowTest, ADueAppOpenAdIsAskedForWhenFocusReturns) {
    AppOpenAdTimer& timer = makeAppOpenTimer(true, 1);
    TimeBaseInterAds& scheduler = makeScheduler();
    startAds();
    ASSERT_TRUE(engine.runUntil([&] { return timer.Is_AppOpen_Shown; }, 3));
    loseFocus();
    gainFocus();
    EXPECT_TRUE(log.contains("Resume Game"));
    EXPECT_TRUE(log.contains("Calling AppOpen"));
    EXPECT_FALSE(timer.Is_AppOpen_Shown);
    EXPECT_TRUE(scheduler.timerIsRunning);
    EXPECT_EQ(network.loadRequests(Format::AppOpen), 1);
    ASSERT_TRUE(runUntilLogged("App open ad closed."));
    EXPECT_TRUE(timer.timerIsRunning);  // the next stretch
}

// What keeps a due app-open ad from being asked for when focus returns.
struct BlockCase {
    // Also used as the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    Format format;  // the full-screen ad asked for first
    bool fill;
};

// GoogleTest finds this by the argument's type and prints the name in place of raw bytes.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class AppOpenBlockedTest : public AdsFlowTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(AppOpenBlockedTest, ADueAppOpenAdWaitsWhileAFullScreenAdIsOnOrARewardedLoadFailed) {
    const BlockCase& c = GetParam();
    // Set before startAds(), which waits for a first interstitial to load: an Interstitial case
    // with fill false would fail there.
    network.config().of(c.format).fill = c.fill;
    AppOpenAdTimer& timer = makeAppOpenTimer(true, 1000);
    startAds();
    if (c.format == Format::Rewarded) {
        Ads_Calling_Helper::ShowRewardedVideo([] {});
    } else {
        Ads_Calling_Helper::ShowInterstitialStart();
    }
    engine.runFor(3);  // loaded (or failed) and on screen
    timer.Is_AppOpen_Shown = true;
    loseFocus();
    gainFocus();
    // Logged after the due check and before the full-screen check, so it is the latter that held
    // the ad back.
    EXPECT_TRUE(log.contains("Resume Game"));
    EXPECT_FALSE(log.contains("Calling AppOpen"));
    EXPECT_TRUE(timer.Is_AppOpen_Shown);
    EXPECT_EQ(network.loadRequests(Format::AppOpen), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppOpenBlockedTest,
                         ::testing::Values(BlockCase{"RewardedOnScreen", Format::Rewarded, true},
                                           BlockCase{"RewardedLoadFailed", Format::Rewarded, false},
                                           BlockCase{"InterstitialOnScreen", Format::Interstitial, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFlowTest, AfterAFailedRewardedLoadTheAppOpenAdWaitsForTheNextRewardedClose) {
    network.config().of(Format::Rewarded).fill = false;
    AppOpenAdTimer& timer = makeAppOpenTimer(true, 1000);
    startAds();
    Ads_Calling_Helper::ShowRewardedVideo([] {});
    engine.runFor(3);
    // The second request can fill, so this ad is shown and closed, which ends the hold left by the
    // failed load.
    network.config().of(Format::Rewarded).fill = true;
    Ads_Calling_Helper::ShowRewardedVideo([] {});
    ASSERT_TRUE(runUntilLogged("Rewarded ad closed."));
    engine.frame();
    timer.Is_AppOpen_Shown = true;
    loseFocus();
    gainFocus();
    EXPECT_TRUE(log.contains("Calling AppOpen"));
}

}  // namespace
}  // namespace game
