/*
 * Checks both components by switching focus or object visibility, then reading the log and the
 * simulated network's state. A notice may arrive some frames after the focus change, so tests that
 * expect one run until its line is logged. The test that expects none runs for a fixed second
 * instead, long enough for a stray notice to show up.
 */
#include "game/ads/app_state_handler.h"

#include <gtest/gtest.h>

#include "game/ads/ads_test_fixture.h"

namespace game {
namespace {

using ads::Format;

TEST_F(AdsFlowTest, ReturningToTheForegroundAsksForAnAppOpenAdWhateverTheTimer) {
    // Not time-based, so it never marks an ad due and the request counted below comes from the
    // handler.
    makeAppOpenTimer(false);
    eng::SceneObject::create("AppStateHandler").addComponent<AppStateHandler>();
    startAds();
    ASSERT_TRUE(AppStateHandler::instance);
    loseFocus();
    ASSERT_TRUE(runUntilLogged("App in Background.", 1));
    EXPECT_TRUE(log.contains("App State changed to : Background"));
    EXPECT_EQ(network.loadRequests(Format::AppOpen), 0);
    gainFocus();
    ASSERT_TRUE(runUntilLogged("App in Foreground.", 1));
    EXPECT_TRUE(log.contains("App State changed to : Foreground"));
    EXPECT_EQ(network.loadRequests(Format::AppOpen), 1);
}

// With delivery still off the notice comes from the network's worker thread.
TEST_F(AdsFlowTest, AppStateNoticesAreHandledOnTheMainThreadBeforeDeliveryIsOn) {
    // startAds() is left out here, so main-thread delivery is still off when focus is lost.
    eng::SceneObject::create("AppStateHandler").addComponent<AppStateHandler>();
    engine.frame();
    ASSERT_FALSE(network.mainThreadDelivery());
    loseFocus();
    ASSERT_TRUE(runUntilLogged("App in Background.", 1));
    for (std::thread::id thread : threadsOf("App in Background.")) EXPECT_EQ(thread, mainThread);
}

TEST_F(AdsFlowTest, ADisabledHandlerHearsNothing) {
    AppStateHandler& handler = eng::SceneObject::create("AppStateHandler").addComponent<AppStateHandler>();
    engine.frame();
    handler.setEnabled(false);
    loseFocus();
    engine.runFor(1);
    EXPECT_FALSE(log.contains("App State changed to"));
}

TEST_F(AdsFlowTest, AMediumRectangleHostShowsItWhileShownAndHidesItWhenHidden) {
    startAds();
    eng::SceneObject& panel = eng::SceneObject::create("Panel");
    panel.addComponent<showMRectBanner>();
    ASSERT_TRUE(runUntilLogged("Medium Rectangle ad loaded.", 2));
    EXPECT_TRUE(network.bannerVisible(Format::MediumRectangle));
    panel.setActive(false);
    EXPECT_FALSE(network.bannerVisible(Format::MediumRectangle));
    panel.setActive(true);
    EXPECT_TRUE(network.bannerVisible(Format::MediumRectangle));
    // Hiding and showing again reuses the loaded banner, with no second request.
    EXPECT_EQ(network.loadRequests(Format::MediumRectangle), 1);
}

}  // namespace
}  // namespace game
