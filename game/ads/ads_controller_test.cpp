/*
 * Drives AdsController with a configurable ad network and a stepped engine clock, asking for ads
 * mostly through Ads_Calling_Helper, and checks the outcome in the network's counters, the
 * overlay, the log and the analytics events. A test first sets up the device and network.config(),
 * then makes the controller, lets it start, asks for an ad and runs time forward with runFor or
 * until a log line appears. That order matters, because the start already initialises the network
 * and loads an interstitial. Time checks sit just before and just after a limit, so changing a
 * delay in the controller means changing the matching pair of runs here. Cases that differ only in
 * data are tables for parameterised tests, each row with its inputs first and the expected results
 * after them.
 */
#include "game/ads/ads_controller.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "game/ads/ads_test_fixture.h"

namespace game {
namespace {

using ads::Format;

// ---- Start-up ----------------------------------------------------------------------------

struct MemoryCase {
    // Whole megabytes; the limit is inclusive, so 1023 stays out and 1024 gets in.
    int memoryMB;
    bool initialises;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.memoryMB << " MB";
}

class AdsMemoryTest : public AdsFlowTest, public ::testing::WithParamInterface<MemoryCase> {};

// One flag decides all the expectations: below the limit there is no initialisation, no
// main-thread delivery and no load. The device is set before the controller is made, so the memory
// size is in place before its first frame.
TEST_P(AdsMemoryTest, OnlyPhonesWithAtLeast1024MBStartTheNetworkAndLoadAnInterstitial) {
    eng::DeviceInfo device;
    device.systemMemorySizeMB = GetParam().memoryMB;
    services.setDevice(device);
    makeController();
    // Two seconds cover both steps in a row, the initialisation and the interstitial load that
    // follows it; interstitialAd is set only once that load has come back.
    engine.runFor(2);
    EXPECT_EQ(network.initializeCount(), GetParam().initialises ? 1 : 0);
    EXPECT_EQ(ads().IsAdsIntitialized, GetParam().initialises);
    EXPECT_EQ(network.mainThreadDelivery(), GetParam().initialises);
    EXPECT_EQ(network.loadRequests(Format::Interstitial), GetParam().initialises ? 1 : 0);
    EXPECT_EQ(bool(ads().interstitialAd), GetParam().initialises);
    EXPECT_EQ(log.count("Mobile Ads Initilized"), GetParam().initialises ? 1 : 0);
    // Whatever the device, the screen stays awake.
    EXPECT_EQ(services.screen().sleepTimeout(), eng::Screen::kNeverSleep);
}

INSTANTIATE_TEST_SUITE_P(Memory, AdsMemoryTest,
                         ::testing::Values(MemoryCase{1023, false}, MemoryCase{1024, true}));

// The first controller has to survive the scene change and the newcomer has to go. The unchanged
// counts, one initialisation and one load, show that the second did not start anything before it
// went.
TEST_F(AdsFlowTest, ASecondControllerInALaterSceneDestroysItselfAndStartsNothing) {
    AdsController& first = startAds();
    engine.scenes().registerScene(
        "Next", [](eng::Scene& scene) { scene.createObject("AdsController").addComponent<AdsController>(); });
    engine.scenes().loadScene("Next");
    engine.runFor(2);
    // Without this check the test could pass simply because the new scene, and so the second
    // controller, never came up.
    ASSERT_EQ(engine.scenes().activeScene().name(), "Next");
    EXPECT_EQ(AdsController::Instance, &first);
    EXPECT_EQ(network.initializeCount(), 1);
    EXPECT_EQ(network.loadRequests(Format::Interstitial), 1);
    int controllers = 0;
    // The count runs over all loaded scenes, not just the active one, since the surviving
    // controller need not sit in "Next". It also adds up components per object, so a duplicate on
    // the same object would be seen.
    for (eng::Scene* scene : engine.scenes().loadedScenes()) {
        for (const auto& object : scene->objects())
            controllers += int(object->getComponents<AdsController>().size());
    }
    EXPECT_EQ(controllers, 1);
}

// ---- Consent -----------------------------------------------------------------------------

struct ConsentCase {
    const char* name;
    bool reachable;
    ads::ConsentStatus status;
    // What the status becomes when a shown form is dismissed; empty where no form is shown and so
    // nothing can be dismissed.
    std::optional<ads::ConsentStatus> statusAfterDismiss;
    // A range, because a form that is still required comes back in a loop. One round takes about
    // 1.1 s plus loading, so a run of 4.5 s holds three or four shows; equal bounds ask for an
    // exact count.
    int minShows;
    int maxShows;
    // The log line of a status reached during the run, which need not be the starting one:
    // ObtainedOnDismiss starts as Required and expects the Obtained line.
    const char* statusLine;
};

void PrintTo(const ConsentCase& c, std::ostream* out) {
    *out << c.name;
}

class AdsConsentTest : public AdsFlowTest, public ::testing::WithParamInterface<ConsentCase> {};

// The form is loaded and kept in all the cases, even when consent is not required; the status
// decides only whether, and how often, it is shown.
TEST_P(AdsConsentTest, TheFormIsLoadedStoredAndShownForAsLongAsConsentIsRequired) {
    const ConsentCase& c = GetParam();
    // Consent does not wait for the network test that gates the ads: the unreachable case still
    // expects its form to be shown once.
    if (!c.reachable) services.application().setInternetReachability(eng::NetworkReachability::NotReachable);
    network.config().consentFormAvailable = true;
    network.config().consentStatus = c.status;
    network.config().consentStatusAfterDismiss = c.statusAfterDismiss;
    makeController();
    engine.runFor(4.5);  // a shown form is dismissed 1 s later and reloaded 0.1 s after that
    EXPECT_TRUE(ads()._consentForm);
    EXPECT_GE(network.consentFormShows(), c.minShows);
    EXPECT_LE(network.consentFormShows(), c.maxShows);
    EXPECT_TRUE(log.contains(c.statusLine));
    // With delivery off the answers come from the network's worker: they are handled on
    // the main thread all the same.
    for (std::thread::id thread : threadsOf("ConsentInformation.ConsentStatus"))
        EXPECT_EQ(thread, mainThread);
    EXPECT_TRUE(log.contains("Application.identifier  _ " + services.device().deviceUniqueIdentifier));
}

// The last argument turns each name into part of the test's name, where GoogleTest accepts only
// letters, digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsConsentTest,
    ::testing::Values(
        ConsentCase{"StillRequired", true, ads::ConsentStatus::Required, ads::ConsentStatus::Required, 3, 4,
                    "Required ConsentInformation.ConsentStatus"},
        ConsentCase{"ObtainedOnDismiss", true, ads::ConsentStatus::Required, ads::ConsentStatus::Obtained, 1,
                    1, "Obtained ConsentInformation.ConsentStatus"},
        ConsentCase{"NotRequired", true, ads::ConsentStatus::NotRequired, std::nullopt, 0, 0,
                    "NotRequired ConsentInformation.ConsentStatus"},
        ConsentCase{"RequiredWithoutNetwork", false, ads::ConsentStatus::Required,
                    ads::ConsentStatus::Obtained, 1, 1, "Obtained ConsentInformation.ConsentStatus"}),
    [](const auto& info) { return std::string(info.param.name); });

// Consent is required here but no form is on offer. The absent status line shows that the status
// is reported only after a form has been loaded.
TEST_F(AdsFlowTest, NoConsentFormMeansNothingIsLoaded) {
    network.config().consentFormAvailable = false;
    network.config().consentStatus = ads::ConsentStatus::Required;
    makeController();
    engine.runFor(2);
    EXPECT_FALSE(ads()._consentForm);
    EXPECT_EQ(network.consentFormShows(), 0);
    EXPECT_FALSE(log.contains("ConsentInformation.ConsentStatus"));
}

// ---- Rewarded ----------------------------------------------------------------------------

struct RewardedCase {
    const char* name;
    // Whether the network lets the ad run to its end; playerClosesEarly is separate and makes the
    // test itself close the ad 1 s after it appears.
    bool watchToEnd;
    bool playerClosesEarly;
    int rewards;
};

void PrintTo(const RewardedCase& c, std::ostream* out) {
    *out << c.name;
}

class AdsRewardedTest : public AdsFlowTest, public ::testing::WithParamInterface<RewardedCase> {};

// The 2 s wait counts from the load, not from the request: 1.9 s after the load the overlay is
// still up with no show, and at 2.1 s the overlay is gone and the ad has been shown once.
TEST_P(AdsRewardedTest, TheOverlayStaysUntilTwoSecondsAfterTheLoadAndOnlyAWatchedAdPays) {
    const RewardedCase& c = GetParam();
    network.config().watchToEnd = c.watchToEnd;
    startAds();
    int rewards = 0;
    Ads_Calling_Helper::ShowRewardedVideo([&] { ++rewards; });
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(overlayText(), "Please Wait Loading Ads...");
    EXPECT_TRUE(ads().Is_Rewarded_Showing);
    // isTestAds is left at its default of false, so the request must have picked the live
    // identifier.
    EXPECT_EQ(ads().RewardedAdUnitId, ads().LiveRewarded_ID);

    // The timed checks below count from this moment, so the test stops here if the load never
    // comes.
    ASSERT_TRUE(runUntilLogged("Rewarded ad loaded."));
    engine.runFor(1.9);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(network.shows(Format::Rewarded), 0);
    engine.runFor(0.2);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(network.shows(Format::Rewarded), 1);
    EXPECT_EQ(rewards, 0);  // never while asking, never before the ad is over

    if (c.playerClosesEarly) {
        engine.runFor(1);
        // closeShowing has to find an ad on screen; otherwise the case would measure something
        // other than an early close.
        ASSERT_TRUE(network.closeShowing());
    }
    ASSERT_TRUE(runUntilLogged("Rewarded ad closed."));
    // The reward is delivered on the main thread and may still be queued when the closing line is
    // logged; two frames let it run before it is counted.
    engine.runFrames(2);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_FALSE(ads().Is_Rewarded_Showing);
    EXPECT_EQ(log.count("Rewarded ad opening."), 1);
    // The event is sent once in all three cases, so it does not depend on the reward being earned.
    EXPECT_EQ(analyticsSdk.count("user_watched_rewarded_ad"), 1);
}

// The two unpaid cases differ in who ends the ad: in one it ends by itself unwatched, in the other
// it would have been watched to the end but the player closes it after 1 s.
INSTANTIATE_TEST_SUITE_P(Cases, AdsRewardedTest,
                         ::testing::Values(RewardedCase{"WatchedToTheEnd", true, false, 1},
                                           RewardedCase{"ClosedByTheClock", false, false, 0},
                                           RewardedCase{"ClosedByThePlayer", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way a rewarded request can fail ends with a message on the overlay for 2 s of real
// time, then no overlay; the caller's action never runs.
struct UnservedCase {
    const char* name;
    int memoryMB;
    bool reachable;
    // False means that an initialisation is asked for but never reports back, so the controller
    // stays in the not-started state.
    bool initializeCompletes;
    bool fill;
    // A failed network test and a missing ad give different texts; too little memory counts as the
    // first, even with the network reachable.
    const char* message;
};

void PrintTo(const UnservedCase& c, std::ostream* out) {
    *out << c.name;
}

class AdsUnservedRewardTest : public AdsFlowTest, public ::testing::WithParamInterface<UnservedCase> {};

TEST_P(AdsUnservedRewardTest, TheOverlayShowsWhyForTwoSecondsAndTheActionNeverRuns) {
    const UnservedCase& c = GetParam();
    eng::DeviceInfo device;
    device.systemMemorySizeMB = c.memoryMB;
    services.setDevice(device);
    network.config().initializeCompletes = c.initializeCompletes;
    network.config().of(Format::Rewarded).fill = c.fill;
    makeController();
    engine.runFor(1);
    // The network goes away only after the first second, so the controller has started normally
    // and it is the rewarded request itself that meets the failed test.
    if (!c.reachable) services.application().setInternetReachability(eng::NetworkReachability::NotReachable);

    int rewards = 0;
    Ads_Calling_Helper::ShowRewardedVideo([&] { ++rewards; });
    // The message can come at once, as without a network, or only after a failed load, so the test
    // waits for it. The 1.9 s and 0.2 s below then measure its 2 s from the moment it appears.
    ASSERT_TRUE(engine.runUntil([&] { return overlayText() == c.message; }, 2));
    EXPECT_TRUE(overlayShown());
    engine.runFor(1.9);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(overlayText(), c.message);
    engine.runFor(0.2);
    EXPECT_FALSE(overlayShown());
    // The text is put back when the overlay goes, so the next request does not open with an old
    // failure message.
    EXPECT_EQ(overlayText(), "Please Wait Loading Ads...");
    // A long extra run, so that a late show or reward would still be caught.
    engine.runFor(10);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(network.shows(Format::Rewarded), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdsUnservedRewardTest,
    ::testing::Values(
        UnservedCase{"Memory1023MB", 1023, true, true, true, "Please Check Internet Connection..."},
        UnservedCase{"NoNetwork", 4096, false, true, true, "Please Check Internet Connection..."},
        UnservedCase{"NetworkNeverStarts", 4096, true, false, true, "Ads Not Available This Time..."},
        UnservedCase{"NoFill", 4096, true, true, false, "Ads Not Available This Time..."}),
    [](const auto& info) { return std::string(info.param.name); });

// One initialisation comes from the controller's start and the second from the request. No
// rewarded load goes out, since the network has not reported that it started.
TEST_F(AdsFlowTest, ARewardedRequestWhileTheNetworkHasNotStartedStartsItAgain) {
    network.config().initializeCompletes = false;
    makeController();
    engine.runFor(1);
    Ads_Calling_Helper::ShowRewardedVideo([] {});
    EXPECT_EQ(network.initializeCount(), 2);
    EXPECT_EQ(network.loadRequests(Format::Rewarded), 0);
}

// The flag goes up with the request, and a failed load does not lower it. The 3 s run past the 2 s
// message, so the end of the overlay does not lower it either; a failure to show, in contrast,
// does.
TEST_F(AdsFlowTest, AFailedRewardedLoadLeavesTheRewardedFlagUp) {
    network.config().of(Format::Rewarded).fill = false;
    startAds();
    Ads_Calling_Helper::ShowRewardedVideo([] {});
    ASSERT_TRUE(runUntilLogged("Rewarded ad failed to load with error: No fill."));
    engine.runFor(3);
    EXPECT_TRUE(ads().Is_Rewarded_Showing);
}

// The second request arrives while the first ad is loaded and waiting out its 2 s. It destroys
// that ad and replaces the reward action, so the first wait must end without a show and only the
// second caller is paid.
TEST_F(AdsFlowTest, TwoRewardedRequestsInARowShowOneAdAndPayTheSecondCaller) {
    startAds();
    int firstRewards = 0;
    int secondRewards = 0;
    Ads_Calling_Helper::ShowRewardedVideo([&] { ++firstRewards; });
    ASSERT_TRUE(runUntilLogged("Rewarded ad loaded."));
    // This copy keeps the object alive after the controller lets go of it, so destroyed() can
    // still be asked.
    std::shared_ptr<ads::RewardedAd> firstAd = ads().rewardedAd;
    engine.runFor(1);  // within the first ad's 2 s wait
    Ads_Calling_Helper::ShowRewardedVideo([&] { ++secondRewards; });
    EXPECT_TRUE(firstAd->destroyed());
    ASSERT_TRUE(runUntilLogged("Rewarded ad closed."));
    engine.runFor(3);
    EXPECT_EQ(network.loadRequests(Format::Rewarded), 2);
    EXPECT_EQ(network.shows(Format::Rewarded), 1);
    EXPECT_EQ(firstRewards, 0);
    EXPECT_EQ(secondRewards, 1);
    EXPECT_FALSE(overlayShown());
}

// Both requests are made before either load comes back: the first result is stale.
TEST_F(AdsFlowTest, ALoadThatComesBackAfterANewerRequestIsDroppedUnseen) {
    startAds();
    int rewards = 0;
    Ads_Calling_Helper::ShowRewardedVideo([&] { ++rewards; });
    engine.runFor(0.2);
    // Adding 10 instead of 1 tells the callers apart in a single total: 10 means only the second
    // was paid, 1 only the first and 11 both.
    Ads_Calling_Helper::ShowRewardedVideo([&] { rewards += 10; });
    ASSERT_TRUE(runUntilLogged("Rewarded ad closed."));
    engine.runFor(3);
    EXPECT_EQ(log.count("Rewarded ad loaded."), 1);
    EXPECT_EQ(network.shows(Format::Rewarded), 1);
    EXPECT_EQ(rewards, 10);
}

// The reward raises rewardAssigned, which is still up when the ad is dismissed. A delayed step
// then logs and clears it, and the 0.6 s run is long enough for that step.
TEST_F(AdsFlowTest, ARewardedInterstitialRewardIsLoggedAndClearedAfterItCloses) {
    startAds();
    Ads_Calling_Helper::ShowRewardedInterstitial("coins");
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(ads().RewardedInter_rewardType, "coins");
    ASSERT_TRUE(runUntilLogged("Rewarded Interstitial dismissed."));
    EXPECT_TRUE(log.contains("Rewarded interstitial ad rewarded : 10"));
    EXPECT_TRUE(ads().rewardAssigned);
    EXPECT_FALSE(overlayShown());
    engine.runFor(0.6);
    EXPECT_TRUE(log.contains("rewardAssigned val is oncancel : True"));
    EXPECT_FALSE(ads().rewardAssigned);
}

// ---- Interstitial ------------------------------------------------------------------------

TEST_F(AdsFlowTest, AClosedInterstitialIsDestroyedAndANewOneRequestedAtOnce) {
    TimeBaseInterAds& scheduler = makeScheduler();
    AdsController& controller = startAds();
    std::shared_ptr<ads::InterstitialAd> first = controller.interstitialAd;

    Ads_Calling_Helper::ShowInterstitialStart();
    // Two runs of 0.06 s straddle the 0.1 s wait: nothing is shown at 0.06 s and the ad is up at
    // 0.12 s.
    engine.runFor(0.06);
    EXPECT_EQ(network.shows(Format::Interstitial), 0);  // 0.1 s of real time first
    engine.runFor(0.06);
    EXPECT_EQ(network.shows(Format::Interstitial), 1);
    EXPECT_TRUE(controller.Is_Inter_Showing);

    ASSERT_TRUE(runUntilLogged("Interstitial ad closed."));
    EXPECT_TRUE(first->destroyed());
    EXPECT_FALSE(controller.Is_Inter_Showing);
    // The start made the first request and the close the second. No time is run between the
    // closing line and this check, so the replacement does not wait for a timer.
    EXPECT_EQ(network.loadRequests(Format::Interstitial), 2);
    EXPECT_TRUE(scheduler.timerIsRunning);
    ASSERT_TRUE(engine.runUntil([&] { return bool(controller.interstitialAd); }, 2));
    // The comparison is sound because first still holds the old ad, so the new one cannot have
    // been given the same address.
    EXPECT_NE(controller.interstitialAd, first);
    EXPECT_EQ(analyticsSdk.count("user_watched_interstitial_ad"), 1);
}

// A full-screen ad that cannot be shown must let go of its flag: the app-open timer waits on
// both. The interstitial loads its next one at once and starts the scheduler.
TEST_F(AdsFlowTest, AFullScreenAdThatFailsToShowLetsGoOfItsFlag) {
    // failToShow lets the load succeed and breaks only the show, so the failure comes after the
    // wait, with the flag already raised.
    network.config().of(Format::Interstitial).failToShow = true;
    network.config().of(Format::Rewarded).failToShow = true;
    TimeBaseInterAds& scheduler = makeScheduler();
    AdsController& controller = startAds();

    Ads_Calling_Helper::ShowInterstitialStart();
    ASSERT_TRUE(runUntilLogged("Interstitial ad failed to show with error: "));
    EXPECT_FALSE(controller.Is_Inter_Showing);
    EXPECT_EQ(network.loadRequests(Format::Interstitial), 2);
    EXPECT_TRUE(scheduler.timerIsRunning);

    int rewards = 0;
    controller.ShowRewardedAd([&] { ++rewards; });
    EXPECT_TRUE(controller.Is_Rewarded_Showing);
    ASSERT_TRUE(runUntilLogged("Rewarded ad failed to show with error: "));
    engine.runFor(1);
    EXPECT_FALSE(controller.Is_Rewarded_Showing);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(overlayShown());
}

// Two different helper calls find no interstitial. The single load is the failed one from the
// start, so neither call asks for another.
TEST_F(AdsFlowTest, AnInterstitialShowWithNoneLoadedShowsAndRequestsNothing) {
    network.config().of(Format::Interstitial).fill = false;
    makeController();
    ASSERT_TRUE(runUntilLogged("Interstitial ad failed to load with error: No fill."));
    Ads_Calling_Helper::ShowInterstitialStart();
    Ads_Calling_Helper::ShowInterstitial();
    engine.runFor(2);
    EXPECT_EQ(network.shows(Format::Interstitial), 0);
    EXPECT_EQ(network.loadRequests(Format::Interstitial), 1);
}

// Both calls start their own 0.1 s wait on the same ad. Whichever ends second has to find it
// already in use and do nothing; a second attempt would show up as a failed show in the log.
TEST_F(AdsFlowTest, TwoShowRequestsWithinTheWaitShowTheInterstitialOnce) {
    AdsController& controller = startAds();
    Ads_Calling_Helper::ShowInterstitialStart();
    Ads_Calling_Helper::ShowTimeBaseInterstitial();
    engine.runFor(0.5);
    EXPECT_EQ(network.shows(Format::Interstitial), 1);
    EXPECT_TRUE(controller.Is_Inter_Showing);
    EXPECT_FALSE(log.contains("Interstitial ad failed to show"));
}

// ---- Revenue -----------------------------------------------------------------------------

TEST_F(AdsFlowTest, APaidInterstitialReportsItsOwnIdentifierAndAdapterStraightToAnalytics) {
    network.config().mediationAdapters = {"AlphaAdapter", "BetaAdapter", "GammaAdapter"};
    network.config().of(Format::Interstitial).revenueMicros = 2750;
    AdsController& controller = makeController();
    // Set between making the controller and starting it, because the interstitial's identifier is
    // picked when the start requests the ad.
    controller.isTestAds = true;
    startAds();
    ASSERT_TRUE(controller.interstitialAd->getResponseInfo());
    // Taken before the show, because a closed interstitial is destroyed and replaced, and the
    // replacement may come from another adapter.
    const std::string adapter = controller.interstitialAd->getResponseInfo()->mediationAdapterClassName;

    Ads_Calling_Helper::ShowInterstitialStart();
    ASSERT_TRUE(engine.runUntil([&] { return sentEvent("ad_impression") != nullptr; }, 2));
    const analytics::Event& event = *sentEvent("ad_impression");
    // Has to stop the test on a mismatch, since the lines below index the parameters by position.
    ASSERT_EQ(event.parameters.size(), 5u);
    const std::vector<std::string> names = {"valuemicros", "currency", "precision", "adunitid", "network"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(event.parameters[i].name, names[i]);
    // The amount is sent in micros and unscaled: 2750 stands for 0.00275 of the currency. std::get
    // throws if the parameter holds another type, so the integer type is checked along with the
    // value.
    EXPECT_EQ(std::get<std::int64_t>(event.parameters[0].value), 2750);
    EXPECT_EQ(std::get<std::string>(event.parameters[1].value), "USD");
    EXPECT_EQ(std::get<std::int64_t>(event.parameters[2].value), 1);
    EXPECT_EQ(std::get<std::string>(event.parameters[3].value),
              ads::Network::sampleAdUnitId(Format::Interstitial));
    EXPECT_EQ(std::get<std::string>(event.parameters[4].value), adapter);
}

// ---- Scene hooks -------------------------------------------------------------------------

// Which of the controller's four hooks a format raises over one life: the banner views
// report their load, every full-screen ad its opening, and only the rewarded and app-open
// ads their close (an interstitial or rewarded interstitial closes without the hook).
struct HookCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get what
    // they need as arguments; null means there is nothing to prepare.
    void (*prepare)(AdsController&, ads::NetworkConfig&);  // before the first frame
    void (*ask)();                                          // once the network has started
    int loaded;
    int failedToLoad;
    int opening;
    int closed;
};

void PrintTo(const HookCase& c, std::ostream* out) {
    *out << c.name;
}

class AdsHookTest : public AdsFlowTest, public ::testing::WithParamInterface<HookCase> {};

// The listeners are added before the start, so they also hear the interstitial load that each case
// begins with. The zero in the loaded column of the full-screen formats therefore shows that this
// load raises no hook.
TEST_P(AdsHookTest, EachFormatRaisesOnlyItsOwnHooks) {
    const HookCase& c = GetParam();
    AdsController& controller = makeController();
    int loaded = 0, failedToLoad = 0, opening = 0, closed = 0;
    controller.OnAdLoadedEvent.addListener([&] { ++loaded; });
    controller.OnAdFailedToLoadEvent.addListener([&] { ++failedToLoad; });
    controller.OnAdOpeningEvent.addListener([&] { ++opening; });
    controller.OnAdClosedEvent.addListener([&] { ++closed; });
    if (c.prepare) c.prepare(controller, network.config());
    startAds();
    if (c.ask) c.ask();
    engine.runFor(15);  // long enough for a load, the rewarded wait and a watched ad
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(failedToLoad, c.failedToLoad);
    EXPECT_EQ(opening, c.opening);
    EXPECT_EQ(closed, c.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AdsHookTest,
    ::testing::Values(
        HookCase{"TopBanner", [](AdsController& c, ads::NetworkConfig&) { c.IsShowBanner = true; }, nullptr, 1,
                 0, 0, 0},
        HookCase{"TopBannerWithoutFill",
                 [](AdsController& c, ads::NetworkConfig& n) {
                     c.IsShowBanner = true;
                     // Exactly one failure is expected over the whole 15 s run, so a failed banner
                     // is not requested again by itself.
                     n.of(Format::Banner).fill = false;
                 },
                 nullptr, 0, 1, 0, 0},
        HookCase{"MediumRectangle", nullptr, [] { Ads_Calling_Helper::ShowMediumBanner(); }, 1, 0, 0, 0},
        HookCase{"Interstitial", nullptr, [] { Ads_Calling_Helper::ShowInterstitialStart(); }, 0, 0, 1, 0},
        HookCase{"Rewarded", nullptr, [] { Ads_Calling_Helper::ShowRewardedVideo([] {}); }, 0, 0, 1, 1},
        HookCase{"RewardedInterstitial", nullptr, [] { Ads_Calling_Helper::ShowRewardedInterstitial("coins"); },
                 0, 0, 1, 0},
        // Its close shows the top banner, which, with none yet, is requested and loads.
        HookCase{"AppOpen", nullptr, [] { Ads_Calling_Helper::showAppOpen(); }, 1, 0, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With test ads both banner formats share one identifier, so the view is told apart by its format
// when visibility is checked, not by its identifier.
TEST_F(AdsFlowTest, WithTestAdsTheMediumRectangleUsesTheBannersIdentifier) {
    AdsController& controller = makeController();
    controller.isTestAds = true;
    controller.IsShowBanner = true;
    startAds();
    Ads_Calling_Helper::ShowMediumBanner();
    ASSERT_TRUE(runUntilLogged("Medium Rectangle ad loaded."));
    EXPECT_EQ(controller.MediumBannerAdUnitId, controller.BannerAdUnitId);
    EXPECT_EQ(controller.mediumBannerView->adUnitId(), controller.Test_Banner_ID);
    EXPECT_TRUE(network.bannerVisible(Format::MediumRectangle));
}

// ---- Banners -----------------------------------------------------------------------------

TEST_F(AdsFlowTest, AHiddenBannerIsShownAgainWithoutANewLoad) {
    AdsController& controller = makeController();
    controller.IsShowBanner = true;
    startAds();
    ASSERT_TRUE(runUntilLogged("Banner ad loaded."));
    EXPECT_TRUE(network.bannerVisible(Format::Banner));
    Ads_Calling_Helper::HideBanner();
    EXPECT_FALSE(network.bannerVisible(Format::Banner));
    Ads_Calling_Helper::ShowBanner();
    engine.runFor(1);
    EXPECT_TRUE(network.bannerVisible(Format::Banner));
    // Hiding keeps the view and its ad, so showing it again costs no request; the analytics event
    // below likewise counts the load and not each appearance.
    EXPECT_EQ(network.loadRequests(Format::Banner), 1);
    EXPECT_EQ(analyticsSdk.count("user_watched_banner_ad"), 1);
}

// The top banner looks for its view before anything else and never tests the network; the
// medium rectangle tests the network first, so offline its hidden view stays hidden.
TEST_F(AdsFlowTest, OfflineAHiddenTopBannerComesBackAndAHiddenMediumRectangleDoesNot) {
    AdsController& controller = makeController();
    controller.IsShowBanner = true;
    startAds();
    Ads_Calling_Helper::ShowMediumBanner();
    ASSERT_TRUE(runUntilLogged("Medium Rectangle ad loaded."));
    ASSERT_TRUE(network.bannerVisible(Format::Banner));
    Ads_Calling_Helper::HideBanner();
    Ads_Calling_Helper::HideMediumBanner();

    // The network is dropped only after both views have loaded and been hidden, so the two shows
    // differ only in whether they test it.
    services.application().setInternetReachability(eng::NetworkReachability::NotReachable);
    Ads_Calling_Helper::ShowBanner();
    Ads_Calling_Helper::ShowMediumBanner();
    engine.runFor(1);
    EXPECT_TRUE(network.bannerVisible(Format::Banner));
    EXPECT_FALSE(network.bannerVisible(Format::MediumRectangle));
    EXPECT_EQ(network.loadRequests(Format::Banner), 1);
    EXPECT_EQ(network.loadRequests(Format::MediumRectangle), 1);
}

TEST_F(AdsFlowTest, ABannerIsRequestedByAShowOnlyOnceTheNetworkHasStarted) {
    makeController();
    // A show that comes too early is dropped, not queued. IsShowBanner keeps its default of false,
    // so the banner below comes from the second call.
    Ads_Calling_Helper::ShowBanner();  // before the first frame: not started
    EXPECT_EQ(network.loadRequests(Format::Banner), 0);
    startAds();
    Ads_Calling_Helper::ShowBanner();
    ASSERT_TRUE(runUntilLogged("Banner ad loaded."));
    EXPECT_TRUE(network.bannerVisible(Format::Banner));
}

// ---- App open ----------------------------------------------------------------------------

TEST_F(AdsFlowTest, TheAppOpenAdHidesTheBannerWhileOpenAndRestartsItsTimerWhenClosed) {
    AppOpenAdTimer& timer = makeAppOpenTimer(true);
    AdsController& controller = makeController();
    controller.IsShowBanner = true;
    startAds();
    ASSERT_TRUE(runUntilLogged("Banner ad loaded."));
    // Lowered by hand, so that finding it raised after the close proves that the close restarted
    // the timer.
    timer.timerIsRunning = false;

    Ads_Calling_Helper::showAppOpen();
    ASSERT_TRUE(runUntilLogged("App open ad opened."));
    EXPECT_FALSE(network.bannerVisible(Format::Banner));
    EXPECT_TRUE(log.contains("App Open ad loaded. Please background the app and return."));
    ASSERT_TRUE(runUntilLogged("App open ad closed."));
    EXPECT_TRUE(network.bannerVisible(Format::Banner));
    EXPECT_TRUE(timer.timerIsRunning);
    EXPECT_FALSE(timer.Is_AppOpen_Shown);
    // The banner was only hidden while the ad was open; a second request would mean that its view
    // had been destroyed and rebuilt.
    EXPECT_EQ(network.loadRequests(Format::Banner), 1);
}

TEST_F(AdsFlowTest, AnAppOpenAdThatFailsToShowShowsTheBannerAndIsDueAgain) {
    AppOpenAdTimer& timer = makeAppOpenTimer(true);
    network.config().of(Format::AppOpen).failToShow = true;
    AdsController& controller = makeController();
    controller.IsShowBanner = true;
    startAds();
    ASSERT_TRUE(runUntilLogged("Banner ad loaded."));
    // Hidden first, so that a visible banner afterwards can only come from the handling of the
    // failed show.
    Ads_Calling_Helper::HideBanner();

    Ads_Calling_Helper::showAppOpen();
    ASSERT_TRUE(runUntilLogged("App open ad failed to show with error: "));
    EXPECT_TRUE(network.bannerVisible(Format::Banner));
    // After a failed show this flag is up and marks the ad as due again, whereas a normal close
    // leaves it down.
    EXPECT_TRUE(timer.Is_AppOpen_Shown);
}

// The opening line is logged within the call itself, before any frame runs; the result arrives
// later, so it is waited for.
TEST_F(AdsFlowTest, TheAdInspectorReportsHowItClosed) {
    AdsController& controller = startAds();
    controller.OpenAdInspector();
    EXPECT_TRUE(log.contains("Opening Ad inspector."));
    ASSERT_TRUE(runUntilLogged("Ad inspector opened successfully.", 2));
}

}  // namespace
}  // namespace game
