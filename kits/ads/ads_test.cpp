/*
 * Checks the ad kit through its public calls against a Network whose answers, delays and payouts
 * each test sets in its config. The usual order is to adjust the config, start a load or a show,
 * then run engine frames so that the resulting callbacks can arrive. The fixture's helpers hide
 * the differences between the full-screen formats and collect what was reported into results and
 * logs, which the tests then compare. Banners, initialisation, consent and application focus are
 * driven directly through their own classes. Callbacks hold results and logs by reference, so
 * these must outlive the frames in which the callbacks run.
 */
#include "kits/ads/ads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"

namespace ads {
namespace {

// 64 frames a second: frame times are exact in binary, so timings compare exactly.
constexpr double kFps = 64;
// One frame is 1/64 = 0.015625 s. A wait of 0.25 s is exactly 16 frames, so a test can stop one
// frame short at 0.25 - kFrame, which is 15 frames, without rounding blurring the boundary.
constexpr double kFrame = 1 / kFps;
constexpr std::uint64_t kSeed = 7;

// A format added here also needs a case in load() and a branch in show(). Without the case load()
// fails the test, but without the branch show() silently does nothing.
constexpr Format kFullScreenFormats[] = {Format::Interstitial, Format::Rewarded, Format::RewardedInterstitial,
                                         Format::AppOpen};

// What one load reported, and where and when.
struct LoadResult {
    // Kept apart from `ad` and `error` so that a test can tell "no answer yet" from an answer that
    // carries no ad.
    bool called = false;
    std::shared_ptr<FullScreenAd> ad;
    std::optional<AdError> error;
    std::thread::id thread;
    double at = -1;
};

// Events of a shown ad as "name" strings, in the order raised, and the thread of each.
struct EventLog {
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    std::vector<double> times;
    // Runs inside the event handler, so the thread and time are those of delivery, not of the show
    // call that led to it. The three vectors grow together: index i in each describes the same
    // event.
    void add(std::string name) {
        names.push_back(std::move(name));
        threads.push_back(std::this_thread::get_id());
        times.push_back(eng::Engine::current().time().unscaledTime);
    }
};

// Each test gets a fresh fixture, so request counts, show counts and engine time start over, and
// tests may compare absolute numbers.
class AdsTest : public testing::Test {
protected:
    // Member initialisers have already run by the time this body does, so `network` exists and its
    // config can be edited in place.
    AdsTest() { network->config().mediationAdapters = {"AdapterA", "AdapterB", "AdapterC"}; }

    NetworkConfig& config() { return network->config(); }

    // Starts a load and returns without waiting. `result` is filled later through a reference, so
    // the caller must keep it alive until the callback has run.
    void load(Format format, LoadResult& result) {
        // The `auto` parameter lets one lambda serve the four load calls, each of which hands over
        // its own ad type. The assignment below converts that pointer to the shared FullScreenAd
        // base.
        auto callback = [this, &result](auto ad, std::optional<AdError> error) {
            result = {true, std::move(ad), std::move(error), std::this_thread::get_id(),
                      engine.time().unscaledTime};
        };
        const std::string id = Network::sampleAdUnitId(format);
        const AdRequest request = AdRequest::Builder().addKeyword("game").build();
        switch (format) {
            case Format::Interstitial:
                InterstitialAd::load(id, request, callback);
                break;
            case Format::Rewarded:
                RewardedAd::load(id, request, callback);
                break;
            case Format::RewardedInterstitial:
                RewardedInterstitialAd::load(id, request, callback);
                break;
            case Format::AppOpen:
                AppOpenAd::load(id, ScreenOrientation::LandscapeLeft, request, callback);
                break;
            default:
                // FAIL() returns from the function, which is allowed because load() returns void.
                // Banner formats end up here, as they load through BannerView.
                FAIL() << "not a full-screen format";
        }
    }

    // Loads an ad and runs frames until the callback has filled the local `result`. An ASSERT
    // cannot be used in a function that returns a value, so a failed load is recorded by EXPECT
    // and comes back as null.
    std::shared_ptr<FullScreenAd> loaded(Format format) {
        LoadResult result;
        load(format, result);
        engine.runUntil([&] { return result.called; });
        EXPECT_TRUE(result.ad) << formatName(format);
        return result.ad;
    }

    // Replaces the handlers on the ad with ones that write to `log`. It must come before show()
    // for the log to be complete, and a test that wants its own handler sets it afterwards.
    void watch(FullScreenAd& ad, EventLog& log) {
        ad.events.onFullScreenOpened = [&] { log.add("opened"); };
        ad.events.onImpression = [&] { log.add("impression"); };
        // Packs the whole value into one string, so a single comparison covers amount, currency
        // and precision: 1500 micros in USD with precision 1 becomes "paid 1500 USD 1".
        ad.events.onPaid = [&](const AdValue& v) {
            log.add("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + " " +
                    std::to_string(v.precision));
        };
        ad.events.onFullScreenClosed = [&] { log.add("closed"); };
        ad.events.onFullScreenFailedToShow = [&](const AdError& e) { log.add("failed: " + e.getMessage()); };
    }

    // Shows through the format's own show call; rewards are added to `log`.
    void show(FullScreenAd& ad, EventLog& log) {
        // The reward can arrive long after show() has returned. The lambda refers to the caller's
        // log, not to a local, so it stays usable as long as that log does.
        auto onReward = [&](const Reward& r) {
            log.add("reward " + r.type + " " + std::to_string(int(r.amount)));
        };
        // The base class is not enough to show an ad here: the rewarded formats take a reward
        // callback and the others take none, so the concrete type is recovered first.
        if (auto* rewarded = dynamic_cast<RewardedAd*>(&ad)) {
            rewarded->show(onReward);
        } else if (auto* rewardedInterstitial = dynamic_cast<RewardedInterstitialAd*>(&ad)) {
            rewardedInterstitial->show(onReward);
        } else if (auto* interstitial = dynamic_cast<InterstitialAd*>(&ad)) {
            interstitial->show();
        } else if (auto* appOpen = dynamic_cast<AppOpenAd*>(&ad)) {
            appOpen->show();
        }
    }

    // Declaration order matters: the network is built from the engine and the services, and the
    // services from the folder. Destruction runs in reverse, so the network goes first and the
    // folder last.
    eng::ScratchFolder folder;
    eng::Engine engine{{.framesPerSecond = kFps}};
    eng::Services services{folder.path()};
    // Held by pointer so that a test can destroy the network early while the engine and loaded ads
    // live on.
    std::unique_ptr<Network> network = std::make_unique<Network>(engine, services, NetworkConfig{}, kSeed);
    // Taken while the fixture is constructed, on the thread that also runs the test body and its
    // engine frames. Delivery tests compare callback threads with it.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// ---- Loading ------------------------------------------------------------------------------

TEST_F(AdsTest, FullScreenLoadsFillAfterTheLoadTimeWithAnAdapterFromTheConfiguration) {
    config().loadSeconds = 0.25;
    for (Format format : kFullScreenFormats) {
        LoadResult result;
        double start = engine.time().unscaledTime;
        load(format, result);
        // Stops at 15 of the 16 frames that make up 0.25 s, where the load must still be pending.
        // The single frame that follows completes it, which pins the load time from both sides.
        engine.runFor(0.25 - kFrame);
        EXPECT_FALSE(result.called) << formatName(format);
        engine.runFrames(1);
        ASSERT_TRUE(result.called) << formatName(format);
        EXPECT_EQ(result.at, start + 0.25);
        ASSERT_TRUE(result.ad);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(result.ad->format(), format);
        EXPECT_EQ(result.ad->adUnitId(), Network::sampleAdUnitId(format));
        EXPECT_TRUE(result.ad->canShowAd());
        ASSERT_TRUE(result.ad->getResponseInfo());
        EXPECT_NE(result.ad->getResponseInfo()->responseId, "");
        EXPECT_THAT(config().mediationAdapters,
                    testing::Contains(result.ad->getResponseInfo()->mediationAdapterClassName));
        // The network is shared by the whole loop, but the count is kept per format, so it is 1 on
        // each pass and does not climb to 4.
        EXPECT_EQ(network->loadRequests(format), 1);
    }
}

TEST_F(AdsTest, FormatWithoutFillFailsWithNoFillAndOthersStillFill) {
    config().of(Format::Rewarded).fill = false;
    // Both loads are in flight together, which shows that turning off fill for one format does not
    // affect a neighbour's pending request.
    LoadResult rewarded, interstitial;
    load(Format::Rewarded, rewarded);
    load(Format::Interstitial, interstitial);
    engine.runFor(1);
    ASSERT_TRUE(rewarded.called);
    EXPECT_FALSE(rewarded.ad);
    ASSERT_TRUE(rewarded.error);
    EXPECT_EQ(rewarded.error->getMessage(), "No fill.");
    EXPECT_TRUE(interstitial.ad);
}

TEST(AdsSeedTest, AdaptersAreChosenRepeatablyUnderTheSeed) {
    // Builds a complete engine, services and network for each run, and tears them down before the
    // next, so nothing but the seed differs. This is why the test does not use the fixture, whose
    // seed is fixed.
    auto adaptersChosen = [](std::uint64_t seed) {
        eng::ScratchFolder folder;
        eng::Engine engine{{.framesPerSecond = kFps}};
        eng::Services services{folder.path()};
        NetworkConfig config;
        config.mediationAdapters = {"AdapterA", "AdapterB", "AdapterC", "AdapterD"};
        Network network(engine, services, config, seed);
        std::vector<std::string> chosen;
        for (int i = 0; i < 12; ++i) {
            // The ad is used without a null check, so this relies on the default config filling
            // interstitial loads.
            InterstitialAd::load("p/1", AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, auto) {
                chosen.push_back(ad->getResponseInfo()->mediationAdapterClassName);
            });
        }
        engine.runFor(1);
        return chosen;
    };
    std::vector<std::string> first = adaptersChosen(1);
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(adaptersChosen(1), first);
    // Twelve picks among four adapters make a chance match between two seeds very unlikely, and
    // with fixed seeds the outcome is the same on each run.
    EXPECT_NE(adaptersChosen(2), first);
}

// ---- Delivery -----------------------------------------------------------------------------

TEST_F(AdsTest, CallbacksComeFromTheWorkerUntilMainThreadDeliveryIsOn) {
    for (bool delivery : {false, true}) {
        MobileAds::setMainThreadDelivery(delivery);
        EXPECT_EQ(network->mainThreadDelivery(), delivery);
        LoadResult result;
        load(Format::Interstitial, result);
        engine.runUntil([&] { return result.called; });
        ASSERT_TRUE(result.ad);
        // Compares two booleans: the callback ran on the main thread exactly when delivery is on.
        // One line thus covers both passes of the loop.
        EXPECT_EQ(result.thread == mainThread, delivery) << "delivery " << delivery;

        EventLog log;
        watch(*result.ad, log);
        show(*result.ad, log);
        engine.runFor(config().adSeconds + 1);
        // An interstitial raises opened, impression, paid and closed. Checking for four first
        // ensures the thread loop below does not pass on an empty or partial log.
        ASSERT_EQ(log.names.size(), 4u);
        for (std::thread::id thread : log.threads) EXPECT_EQ(thread == mainThread, delivery);
    }
}

// ---- Showing ------------------------------------------------------------------------------

struct ShowCase {
    Format format;
    bool watchToEnd;
    std::vector<std::string> events;
    double closedAfter;  // real seconds from the show
};

// Runs each case on the same network, changing watchToEnd before the load. Rewarded has its own
// revenue of 2500, while the other formats keep the default 1500, which shows that the setting is
// per format.
TEST_F(AdsTest, ShownAdOpensPaysAndClosesWithARewardOnlyWhenWatchedToTheEnd) {
    config().adSeconds = 5;
    config().closeEarlySeconds = 2;
    config().rewardType = "coins";
    config().rewardAmount = 10;
    config().of(Format::Rewarded).revenueMicros = 2500;
    config().currencyCode = "EUR";
    config().precision = 3;
    const std::vector<ShowCase> cases = {
        {Format::Rewarded, true, {"opened", "impression", "paid 2500 EUR 3", "reward coins 10", "closed"}, 5},
        {Format::RewardedInterstitial,
         true,
         {"opened", "impression", "paid 1500 EUR 3", "reward coins 10", "closed"},
         5},
        {Format::Interstitial, true, {"opened", "impression", "paid 1500 EUR 3", "closed"}, 5},
        {Format::AppOpen, true, {"opened", "impression", "paid 1500 EUR 3", "closed"}, 5},
        {Format::Rewarded, false, {"opened", "impression", "paid 2500 EUR 3", "closed"}, 2},
        {Format::RewardedInterstitial, false, {"opened", "impression", "paid 1500 EUR 3", "closed"}, 2},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(std::string(formatName(c.format)) + (c.watchToEnd ? " watched" : " closed early"));
        config().watchToEnd = c.watchToEnd;
        std::shared_ptr<FullScreenAd> ad = loaded(c.format);
        ASSERT_TRUE(ad);
        // Two formats appear twice in the table, so the count is compared with its value before
        // this case and not with 1.
        int showsBefore = network->shows(c.format);
        EventLog log;
        watch(*ad, log);
        double shownAt = engine.time().unscaledTime;
        show(*ad, log);
        // The ad is spent as soon as show is called, before any frame has run and before the
        // opened event.
        EXPECT_FALSE(ad->canShowAd());
        engine.frame();
        EXPECT_EQ(network->showingFullScreen(), c.format);
        // The ad opens on the frame after the show call and stays for closedAfter seconds from
        // there. With 5 s that is 1 + 320 = 321 frames: one has run, 318 run here and the ad must
        // still be up, and the last two take it down.
        engine.runFor(c.closedAfter - 2 * kFrame);
        EXPECT_EQ(network->showingFullScreen(), c.format);
        engine.runFor(2 * kFrame);
        EXPECT_EQ(network->showingFullScreen(), std::nullopt);
        EXPECT_EQ(log.names, c.events);
        EXPECT_EQ(log.times.back(), shownAt + kFrame + c.closedAfter);
        EXPECT_EQ(network->shows(c.format), showsBefore + 1);
    }
}

TEST_F(AdsTest, ClosingTheShowingAdEndsItAtOnceWithoutAReward) {
    // With nothing on screen there is nothing to close, and the call reports this by returning
    // false.
    EXPECT_FALSE(network->closeShowing());
    std::shared_ptr<FullScreenAd> ad = loaded(Format::Rewarded);
    EventLog log;
    watch(*ad, log);
    show(*ad, log);
    engine.runFor(1);
    EXPECT_TRUE(network->closeShowing());
    EXPECT_EQ(network->showingFullScreen(), std::nullopt);
    // Runs past the moment when the ad would have ended by itself, to show that the cancelled
    // ending adds neither a reward nor a second closed event.
    engine.runFor(config().adSeconds + 1);
    EXPECT_EQ(log.names, (std::vector<std::string>{"opened", "impression", "paid 1500 USD 1", "closed"}));
    // The opened event came one frame after the show. closeShowing clears the screen at once, but
    // its event also arrives one frame later, so the two are exactly 1 s apart.
    EXPECT_EQ(log.times.back(), log.times.front() + 1);
    EXPECT_FALSE(network->closeShowing());
}

TEST_F(AdsTest, ShowThatCannotHappenRaisesFailedToShowAndNothingElse) {
    config().of(Format::AppOpen).failToShow = true;
    std::shared_ptr<FullScreenAd> failing = loaded(Format::AppOpen);
    std::shared_ptr<FullScreenAd> first = loaded(Format::Interstitial);
    std::shared_ptr<FullScreenAd> second = loaded(Format::Interstitial);
    EventLog failingLog, firstLog, secondLog;
    watch(*failing, failingLog);
    watch(*first, firstLog);
    watch(*second, secondLog);

    show(*failing, failingLog);
    engine.frame();
    EXPECT_EQ(network->showingFullScreen(), std::nullopt);
    // No frame runs between these two shows, so the second is refused because the first already
    // holds the screen, even though its opened event has not been delivered yet.
    show(*first, firstLog);
    show(*second, secondLog);  // while the first is on screen
    engine.runFor(config().adSeconds + 1);
    show(*first, firstLog);  // once shown, an ad is spent
    engine.frame();

    EXPECT_EQ(failingLog.names, std::vector<std::string>{"failed: The ad failed to show."});
    EXPECT_EQ(secondLog.names,
              std::vector<std::string>{"failed: Another full-screen ad is already showing."});
    // Four events from the successful show plus the failure of the repeated one. The refused
    // attempts do not add to shows(), which is why the counts below are 0 and 1.
    EXPECT_EQ(firstLog.names.size(), 5u);
    EXPECT_EQ(firstLog.names.back(), "failed: The ad has already been shown.");
    EXPECT_EQ(network->shows(Format::AppOpen), 0);
    EXPECT_EQ(network->shows(Format::Interstitial), 1);
}

TEST_F(AdsTest, DestroyedAdRaisesNothingFurtherAndLeavesTheScreen) {
    std::shared_ptr<FullScreenAd> ad = loaded(Format::Rewarded);
    EventLog log;
    watch(*ad, log);
    show(*ad, log);
    engine.runFor(1);
    ad->destroy();
    EXPECT_TRUE(ad->destroyed());
    EXPECT_FALSE(ad->canShowAd());
    EXPECT_EQ(network->showingFullScreen(), std::nullopt);
    // Covers the time in which a reward and a closed event would have come. Unlike closeShowing,
    // destroy ends the ad without a closed event.
    engine.runFor(config().adSeconds + 1);
    EXPECT_EQ(log.names, (std::vector<std::string>{"opened", "impression", "paid 1500 USD 1"}));
}

// With main-thread delivery the events wait in the queue; destroying the ad from the first
// of them silences the ones behind it.
TEST_F(AdsTest, AdDestroyedByAnEventHandlerSilencesEventsAlreadyQueued) {
    MobileAds::setMainThreadDelivery(true);
    std::shared_ptr<FullScreenAd> ad = loaded(Format::Interstitial);
    EventLog log;
    watch(*ad, log);
    // Replaces just the opened handler set by watch(). The others still write to the log, so any
    // queued event that got through would show up. The test's own shared pointer keeps the ad
    // alive while it destroys itself from its handler.
    ad->events.onFullScreenOpened = [&] {
        log.add("opened");
        ad->destroy();
    };
    show(*ad, log);
    engine.runFor(config().adSeconds + 1);
    EXPECT_EQ(log.names, std::vector<std::string>{"opened"});
}

TEST_F(AdsTest, AdOutlivingItsNetworkDoesNothing) {
    std::shared_ptr<FullScreenAd> ad = loaded(Format::Interstitial);
    EventLog log;
    watch(*ad, log);
    // From here on the ad has no network behind it. Showing it must not even raise the failed
    // event, so the log stays empty.
    network.reset();
    EXPECT_FALSE(ad->canShowAd());
    show(*ad, log);
    ad->destroy();
    engine.runFor(1);
    EXPECT_TRUE(log.names.empty());
}

// ---- Banners ------------------------------------------------------------------------------

TEST_F(AdsTest, LoadedBannerIsVisibleAndPaysOnceHidingAndShowingDoNotReload) {
    BannerView banner(Network::sampleAdUnitId(Format::Banner), AdSize::AnchoredAdaptive, AdPosition::Top);
    std::vector<std::string> heard;
    banner.onLoaded = [&] { heard.push_back("loaded"); };
    banner.events.onImpression = [&] { heard.push_back("impression"); };
    banner.events.onPaid = [&](const AdValue& v) {
        heard.push_back("paid " + std::to_string(v.valueMicros));
    };
    banner.loadAd(AdRequest{});
    EXPECT_FALSE(banner.visible());
    // One load time is enough for all three events: a banner that was not hidden goes on screen by
    // itself when it loads, with no call to show().
    engine.runFor(config().loadSeconds);
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "impression", "paid 1500"}));
    EXPECT_TRUE(banner.loaded());
    EXPECT_TRUE(banner.visible());
    EXPECT_TRUE(network->bannerVisible(Format::Banner));
    EXPECT_FALSE(network->bannerVisible(Format::MediumRectangle));
    ASSERT_TRUE(banner.getResponseInfo());

    banner.hide();
    EXPECT_FALSE(network->bannerVisible(Format::Banner));
    banner.show();
    engine.runFor(1);
    EXPECT_TRUE(network->bannerVisible(Format::Banner));
    // Hiding and showing again must not count as a new impression, payment or request, so the
    // totals from the first load are unchanged.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(network->loadRequests(Format::Banner), 1);
}

TEST_F(AdsTest, BannerHiddenBeforeItLoadsPaysWhenFirstShown) {
    BannerView banner(Network::sampleAdUnitId(Format::Banner), AdSize::AnchoredAdaptive, AdPosition::Top);
    int impressions = 0;
    banner.events.onImpression = [&] { ++impressions; };
    banner.loadAd(AdRequest{});
    // Hiding before the load ends is remembered: the banner still loads but stays off screen, and
    // its impression waits for the first show.
    banner.hide();
    engine.runFor(1);
    EXPECT_TRUE(banner.loaded());
    EXPECT_FALSE(banner.visible());
    EXPECT_EQ(impressions, 0);
    banner.show();
    engine.frame();
    EXPECT_EQ(impressions, 1);
    EXPECT_TRUE(banner.visible());
}

TEST_F(AdsTest, MediumRectangleWithoutFillFailsAndStaysOffScreen) {
    config().of(Format::MediumRectangle).fill = false;
    // The unit id is the one for plain banners, yet the format comes out as MediumRectangle. The
    // size decides, and both the fill setting and the request count follow it.
    BannerView view(Network::sampleAdUnitId(Format::Banner), AdSize::MediumRectangle, AdPosition::BottomLeft);
    EXPECT_EQ(view.format(), Format::MediumRectangle);
    std::optional<AdError> failure;
    view.onLoadFailed = [&](const AdError& e) { failure = e; };
    view.loadAd(AdRequest{});
    engine.runFor(1);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getMessage(), "No fill.");
    EXPECT_FALSE(view.visible());
    EXPECT_FALSE(network->bannerVisible(Format::MediumRectangle));
    EXPECT_EQ(network->loadRequests(Format::MediumRectangle), 1);
}

TEST_F(AdsTest, DestroyedBannerRaisesNothingEvenForALoadUnderWay) {
    BannerView banner(Network::sampleAdUnitId(Format::Banner), AdSize::AnchoredAdaptive, AdPosition::Top);
    int heard = 0;
    banner.onLoaded = [&] { ++heard; };
    banner.events.onImpression = [&] { ++heard; };
    banner.loadAd(AdRequest{});
    // One frame leaves the load under way when the banner is destroyed. The later show and loadAd
    // calls check that a destroyed banner cannot be brought back.
    engine.frame();
    banner.destroy();
    banner.show();
    banner.loadAd(AdRequest{});
    engine.runFor(1);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(banner.destroyed());
    EXPECT_FALSE(banner.visible());
    EXPECT_FALSE(network->bannerVisible(Format::Banner));
}

// ---- Initialisation and the inspector -----------------------------------------------------

TEST_F(AdsTest, InitialisationCompletesAfterItsTimeAndEachCallStartsAnother) {
    config().initializeSeconds = 0.5;
    std::vector<double> completedAt;
    InitializationStatus status;
    auto onComplete = [&](const InitializationStatus& s) {
        completedAt.push_back(engine.time().unscaledTime);
        status = s;
    };
    MobileAds::initialize(onComplete);
    // The second call is made at 0.25 s while the first is still pending. Each keeps its own 0.5 s
    // timer, so they complete at 0.5 and 0.75 without merging or restarting.
    engine.runFor(0.25);
    MobileAds::initialize(onComplete);
    engine.runFor(1);
    EXPECT_EQ(completedAt, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(status.adapterClassNames, config().mediationAdapters);
    EXPECT_EQ(network->initializeCount(), 2);
}

TEST_F(AdsTest, InitialisationThatNeverCompletesCallsNothing) {
    config().initializeCompletes = false;
    bool completed = false;
    MobileAds::initialize([&](const InitializationStatus&) { completed = true; });
    engine.runFor(10);
    EXPECT_FALSE(completed);
    // The count goes up when initialisation is requested, not when it completes.
    EXPECT_EQ(network->initializeCount(), 1);
}

TEST_F(AdsTest, AdInspectorNeedsAnInitialisedNetwork) {
    std::vector<std::string> heard;
    auto onClosed = [&](std::optional<AdInspectorError> e) { heard.push_back(e ? e->message : "closed"); };
    MobileAds::openAdInspector(onClosed);
    engine.frame();
    EXPECT_EQ(heard, std::vector<std::string>{"Mobile ads not initialized."});
    // A null callback is accepted. The wait that follows is needed because the inspector works
    // only once initialisation has completed.
    MobileAds::initialize(nullptr);
    engine.runFor(config().initializeSeconds);
    MobileAds::openAdInspector(onClosed);
    engine.frame();
    EXPECT_EQ(heard.size(), 1u);  // open for a moment
    engine.runFor(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Mobile ads not initialized.", "closed"}));
}

// ---- Consent ------------------------------------------------------------------------------

// The game's consent step: update, load when a form is available, show while required, and
// load again after every dismissal.
class ConsentFlow {
public:
    // Starts the chain update, load, show, dismiss, load. The callbacks capture `this`, so the
    // flow must stay alive while frames run.
    void start() {
        ConsentInformation::update({}, [this](std::optional<FormError> e) {
            steps.push_back(e ? "update failed" : "updated");
            if (!e && ConsentInformation::isConsentFormAvailable()) loadForm();
        });
    }
    std::vector<std::string> steps;

private:
    void loadForm() {
        ConsentForm::load([this](std::shared_ptr<ConsentForm> form, std::optional<FormError> e) {
            if (e) {
                steps.push_back("load failed: " + e->message);
                return;
            }
            steps.push_back(std::string("loaded ") + consentStatusName(ConsentInformation::consentStatus()));
            form_ = form;
            // The only way out of the loop besides an error: a form loaded under any status other
            // than Required is kept but not shown.
            if (ConsentInformation::consentStatus() != ConsentStatus::Required) return;
            form_->show([this](std::optional<FormError> e) {
                steps.push_back(e ? "dismiss failed" : "dismissed");
                // Loads again whatever the new status is, so a flow that ends well finishes with
                // one extra "loaded" step and no show after it.
                if (!e) loadForm();
            });
        });
    }
    std::shared_ptr<ConsentForm> form_;
};

TEST_F(AdsTest, RequiredConsentShowsTheFormUntilTheStatusChanges) {
    NetworkConfig preset;
    std::string error;
    ASSERT_TRUE(loadNetworkConfig("consent-required", preset, error));
    // Replaces the whole config, so single settings such as the form time must be changed after
    // this line or they would be overwritten.
    config() = preset;
    config().consentFormSeconds = 1;
    ConsentFlow flow;
    flow.start();
    engine.runFor(0.5);
    EXPECT_TRUE(network->consentFormShowing());
    engine.runFor(2);
    EXPECT_FALSE(network->consentFormShowing());
    EXPECT_EQ(flow.steps,
              (std::vector<std::string>{"updated", "loaded Required", "dismissed", "loaded Obtained"}));
    EXPECT_EQ(network->consentFormShows(), 1);
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);
}

TEST_F(AdsTest, FormIsShownAgainAfterEachDismissalWhileConsentStaysRequired) {
    config().consentStatus = ConsentStatus::Required;
    config().consentFormAvailable = true;
    // With no status to move to, a dismissal leaves consent at Required and the flow goes round
    // again. Each round lasts 1 s plus its short load, so after 3 s the third form is still up,
    // and it is already counted.
    config().consentStatusAfterDismiss.reset();
    config().consentFormSeconds = 1;
    ConsentFlow flow;
    flow.start();
    engine.runFor(3);
    EXPECT_EQ(network->consentFormShows(), 3);
    EXPECT_TRUE(network->consentFormShowing());
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Required);
}

TEST_F(AdsTest, ConsentFormLoadFailsWhenNoFormIsAvailable) {
    config().consentFormAvailable = false;
    std::optional<FormError> failure;
    bool called = false;
    ConsentForm::load([&](std::shared_ptr<ConsentForm> form, std::optional<FormError> e) {
        called = true;
        EXPECT_FALSE(form);
        failure = e;
    });
    engine.runFor(1);
    ASSERT_TRUE(called);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->message, "");
    EXPECT_EQ(network->consentFormShows(), 0);
}

// ---- Application state --------------------------------------------------------------------

TEST_F(AdsTest, FocusChangesReachAppStateListenersFromTheNetwork) {
    for (bool delivery : {false, true}) {
        MobileAds::setMainThreadDelivery(delivery);
        std::vector<std::string> heard;
        std::vector<std::thread::id> threads;
        int id = AppStateEventNotifier::subscribe([&](AppState s) {
            heard.push_back(appStateName(s));
            threads.push_back(std::this_thread::get_id());
        });
        services.application().setFocused(false);
        EXPECT_TRUE(heard.empty());  // not from inside the focus change
        engine.frame();
        services.application().setFocused(true);
        engine.frame();
        // The listener refers to vectors local to this pass, so it must be removed before they go.
        // The focus changes after it prove that it no longer hears anything, and leave the
        // application focused for the next pass.
        AppStateEventNotifier::unsubscribe(id);
        services.application().setFocused(false);
        engine.frame();
        services.application().setFocused(true);
        engine.frame();
        EXPECT_EQ(heard, (std::vector<std::string>{"Background", "Foreground"})) << "delivery " << delivery;
        for (std::thread::id thread : threads) EXPECT_EQ(thread == mainThread, delivery);
    }
}

TEST_F(AdsTest, SampleAdUnitsArePublisherSlashUnitAndDifferPerFormat) {
    std::set<std::string> ids;
    for (Format format : {Format::Banner, Format::MediumRectangle, Format::Interstitial, Format::Rewarded,
                          Format::RewardedInterstitial, Format::AppOpen}) {
        std::string id = Network::sampleAdUnitId(format);
        EXPECT_EQ(std::count(id.begin(), id.end(), '/'), 1) << id;
        EXPECT_NE(id.front(), '/');
        EXPECT_NE(id.back(), '/');
        ids.insert(id);
    }
    // The set drops duplicates, so matching the full format count proves that no two formats share
    // an id.
    EXPECT_EQ(ids.size(), kFormatCount);
}

}  // namespace
}  // namespace ads
