/*
 * Checks the ad, consent and analytics lines at two levels. Tables of malformed and well-formed
 * lines go through parseScript alone, with no game. The rest plays short scripts through the play
 * helper, which starts a real Game on an empty scene in a temporary folder, runs the script and
 * keeps its exit status and standard error. Options such as `ads` and `analyticsStatus` are
 * fixture members that play copies into the launch's settings, so a test sets them before calling
 * it. The game is gone when play returns, so a test looks at it through the callbacks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner/game.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/services/log.h"
#include "kits/ads/ads.h"
#include "kits/analytics/analytics.h"

namespace app {
namespace {

// ---- Parsing ------------------------------------------------------------------------------

struct BadLine {
    // One script line without its line end; the test adds that.
    std::string text;
    std::string message;  // a part of the message
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.message;
}

class MalformedAdLines : public testing::TestWithParam<BadLine> {};

// One bad line must give exactly one error that carries the script's name, the line number and the
// expected words.
TEST_P(MalformedAdLines, AreRefusedBeforeAnythingRuns) {
    std::vector<std::string> errors;
    EXPECT_FALSE(parseScript("ads.scn", GetParam().text + "\n", errors));
    // This must be an ASSERT, since the lines below read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 looks at the start of the string only, so this is a starts-with test.
    EXPECT_EQ(errors[0].rfind("ads.scn:1: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
}

// Several rows use words that are valid elsewhere: banner is a format but can't fail to show,
// Required is a status but for its capital, and 1.5 is a number but not a count. The message parts
// are kept short, so rewording the rest of an error doesn't break a row.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedAdLines,
    testing::Values(BadLine{"ads", "too few words"}, BadLine{"ads wobble", "ads takes fill, reward"},
                    BadLine{"ads fill maybe", "expected on or off, not 'maybe'"},
                    BadLine{"ads fill popup on", "'popup' is not an ad format"},
                    BadLine{"ads fill banner on now", "too many words"},
                    BadLine{"ads reward", "usage: ads reward on|off"},
                    BadLine{"ads latency -1", "must not be negative"},
                    BadLine{"ads length long", "seconds must be a number"},
                    BadLine{"ads show-fail banner on", "use interstitial, rewarded"},
                    BadLine{"consent maybe", "consent takes required, obtained"},
                    BadLine{"consent Required", "not 'Required'"},
                    BadLine{"consent form sometimes", "expected on or off"},
                    BadLine{"analytics dependencies Broken", "'Broken' is not a dependency status"},
                    BadLine{"analytics log", "usage: analytics log"},
                    BadLine{"analytics start", "analytics takes dependencies or log"},
                    BadLine{"ad open", "ad takes close"},
                    BadLine{"expect ad-showing banner",
                            "use interstitial, rewarded, rewarded-interstitial, app-open"},
                    BadLine{"expect banner-visible rewarded", "use banner, medium-rectangle"},
                    BadLine{"expect event", "usage: event \"NAME\""},
                    BadLine{"expect event-count \"login\" ~ 1", "'~' is not a comparison"},
                    BadLine{"expect event-count \"login\" == 1.5", "N must be an integer"}));

// Parses one script that uses the words in their accepted forms, optional parts and zero seconds
// included; nothing is run.
TEST(AdLines, ReadEveryFormOfEachWord) {
    std::vector<std::string> errors;
    auto script =
        parseScript("ads.scn",
                    "ads fill off\nads fill rewarded-interstitial on\nads reward off\n"
                    "ads latency 0\nads length 2.5\nads show-fail app-open on\nconsent not-required\n"
                    "consent form off\nanalytics dependencies UnavailableOther\n"
                    "analytics log \"Mode_1_Level_No_2_Paused\"\nad close\n"
                    "expect not ad-showing interstitial\nexpect banner-visible medium-rectangle\n"
                    "expect event \"login\"\nrun-until event-count \"login\" >= 1\n",
                    errors);
    // Stops the test before script is dereferenced. The first error is read only when parsing
    // failed.
    ASSERT_TRUE(script) << errors.front();
    // The script has 15 lines and each gives one step, the `expect` and `run-until` lines too.
    EXPECT_EQ(script->steps.size(), 15u);
}

// ---- Running against a launch -------------------------------------------------------------

constexpr const char* kEmptyScene = R"({"objects": [{"name": "Nothing"}]})";

// Gives each test its own content and data folders and a way to play a script against a real
// launch. The option members are read at the start of play, and errors is filled by it.
class AdLinesInALaunch : public testing::Test {
protected:
    AdLinesInALaunch() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders. In a table test the name holds a slash, so the folder is nested, which
        // create_directories below copes with.
        root_ = std::filesystem::temp_directory_path() /
                ("runner-ads-" + std::to_string(getpid()) + "-" + test->name());
        // An earlier process with the same id may have left files behind, and stored data would
        // change how the launch behaves.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "content/scenes");
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before any game reads it.
        std::ofstream(root_ / "content/scenes/Empty.json") << kEmptyScene;
    }
    ~AdLinesInALaunch() override { std::filesystem::remove_all(root_); }

    // Plays `text` in a launch of its own, as the runner does; `after` looks at the game
    // before it shuts down. Standard error lands in `errors`.
    int play(const std::string& text, const std::function<void(Game&)>& after = nullptr,
             const std::function<void(Game&)>& before = nullptr) {
        std::vector<std::string> parseErrors;
        auto script = parseScript("ads.scn", text, parseErrors);
        EXPECT_TRUE(script) << (parseErrors.empty() ? "" : parseErrors.front());
        // The EXPECT above records the failure but doesn't stop, so this return keeps the null
        // script from being dereferenced.
        if (!script) return kExitMalformed;
        GameSettings settings;
        settings.dataFolder = root_ / "data";
        settings.contentFolder = root_ / "content";
        settings.startScene = "Empty";
        settings.ads = ads;
        settings.analyticsStatus = analyticsStatus;
        Game game(settings);
        auto failure = game.start();
        EXPECT_FALSE(failure) << failure->message;
        if (failure) return failure->exitStatus;
        // The launch has run one frame before either the callback or the script sees it.
        game.engine().frame();
        if (before) before(game);
        Session session(game, log);
        // Capturing starts after start-up and `before`, so errors holds just what running the
        // script printed.
        testing::internal::CaptureStderr();
        // Runs the script against this one Game; there is no loop here that would start another
        // for a `relaunch`.
        ScriptRun run = runScript(*script, session);
        errors = testing::internal::GetCapturedStderr();
        // The last moment to look at the game: it is a local and is destroyed when play returns.
        if (after) after(game);
        return run.exitStatus;
    }

    std::filesystem::path root_;
    // The ads option for the next launch. It shares its name with the namespace, but `ads::` in
    // the tests still means the namespace, as lookup before `::` ignores data members.
    std::string ads;
    analytics::DependencyStatus analyticsStatus = analytics::DependencyStatus::Available;
    // Handed to the session, where `expect log` finds the messages. As a member it outlives the
    // game that play creates.
    eng::LogCapture log;
    std::string errors;
};

// A line, a test of the configuration it should leave behind, and words for the failure message.
struct Switch {
    std::string line;
    std::function<bool(const ads::NetworkConfig&)> holds;
    std::string what;
};

void PrintTo(const Switch& c, std::ostream* out) {
    *out << c.line;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class AdSwitches : public AdLinesInALaunch, public testing::WithParamInterface<Switch> {};

TEST_P(AdSwitches, ChangeTheNetworksConfiguration) {
    // Starts false so that a launch that never reaches the callback can't pass.
    bool held = false;
    ASSERT_EQ(
        play(GetParam().line + "\n", [&](Game& game) { held = GetParam().holds(game.adNetwork().config()); }),
        kExitOk)
        << errors;
    EXPECT_TRUE(held) << GetParam().what;
}

using ads::Format;
using ads::NetworkConfig;

// Rows about a single format also look at a second one, so a switch that changed them all would
// fail. The two length rows form a pair: at 7.5 seconds the early close stays at 2, at 1 second it
// is pulled down to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, AdSwitches,
    testing::Values(
        Switch{"ads fill off",
               [](const NetworkConfig& c) {
                   for (const ads::FormatBehaviour& f : c.formats)
                       if (f.fill) return false;
                   return true;
               },
               "no format fills"},
        Switch{
            "ads fill rewarded off",
            [](const NetworkConfig& c) { return !c.of(Format::Rewarded).fill && c.of(Format::Banner).fill; },
            "only rewarded fails"},
        Switch{"ads reward off", [](const NetworkConfig& c) { return !c.watchToEnd; },
               "the player closes early"},
        Switch{"ads latency 3", [](const NetworkConfig& c) { return c.loadSeconds == 3; }, "loads take 3 s"},
        Switch{"ads length 7.5",
               [](const NetworkConfig& c) { return c.adSeconds == 7.5 && c.closeEarlySeconds == 2; },
               "ads last 7.5 s, an early close still comes at 2 s"},
        Switch{"ads length 1",
               [](const NetworkConfig& c) { return c.adSeconds == 1 && c.closeEarlySeconds == 1; },
               "an early close comes no later than the end"},
        Switch{"ads show-fail interstitial on",
               [](const NetworkConfig& c) {
                   return c.of(Format::Interstitial).failToShow && !c.of(Format::Rewarded).failToShow;
               },
               "only interstitials fail to show"},
        Switch{"consent required",
               [](const NetworkConfig& c) { return c.consentStatus == ads::ConsentStatus::Required; },
               "required"},
        Switch{"consent not-required",
               [](const NetworkConfig& c) { return c.consentStatus == ads::ConsentStatus::NotRequired; },
               "not required"},
        Switch{"consent form on", [](const NetworkConfig& c) { return c.consentFormAvailable; }, "a form"}));

TEST_F(AdLinesInALaunch, TheAdsOptionSetsTheNetworkTheLaunchStartsWith) {
    ads = "no-fill";
    // Starts true, the value the test rejects, so the check fails if the callback doesn't run.
    bool fills = true;
    ASSERT_EQ(play("run 0.1\n",
                   [&](Game& game) { fills = game.adNetwork().config().of(Format::Interstitial).fill; }),
              kExitOk)
        << errors;
    EXPECT_FALSE(fills);
}

TEST_F(AdLinesInALaunch, ClosingWhenNoAdIsShowingFailsTheLine) {
    EXPECT_EQ(play("ad close\n"), kExitExpectationFailed);
    // The whole message is compared: file and line, the script line as written, then the reason
    // the step gave.
    EXPECT_EQ(errors, "ads.scn:1: ad close: no full-screen ad is showing\n");
}

// Follows one event from asking to sending: right after `analytics log` it isn't there yet, then
// `run-until` waits for it. One login event comes along without the script asking. The last line
// expects 2 on purpose, so that the message with the real count can be checked.
TEST_F(AdLinesInALaunch, EventConditionsCountWhatTheSdkSent) {
    EXPECT_EQ(play("analytics log \"MainMenu_Screen_Opened\"\n"
                   "expect not event \"MainMenu_Screen_Opened\"\n"
                   "run-until event \"MainMenu_Screen_Opened\" timeout 2\n"
                   "expect event-count \"login\" == 1\n"
                   "expect event-count \"MainMenu_Screen_Opened\" == 2\n"),
              kExitExpectationFailed);
    EXPECT_EQ(errors,
              "ads.scn:5: expect event-count \"MainMenu_Screen_Opened\" == 2: found 1 event named "
              "\"MainMenu_Screen_Opened\"\n");
}

TEST_F(AdLinesInALaunch, TheScriptSeesWhatIsOnScreenAndThePlayerClosesIt) {
    std::shared_ptr<ads::InterstitialAd> interstitial;
    // Ad objects link to the network of the launch they are made in.
    std::unique_ptr<ads::BannerView> banner;
    bool closed = false;
    // Runs before the script: loads an interstitial and a banner, waits for both, then puts the
    // interstitial on screen.
    auto showBoth = [&](Game& game) {
        // Set before the load, because the callback writes a local that the wait below reads
        // without a lock.
        ads::MobileAds::setMainThreadDelivery(true);
        ads::InterstitialAd::load(ads::Network::sampleAdUnitId(Format::Interstitial),
                                  ads::AdRequest::Builder().build(),
                                  [&](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::AdError>) {
                                      interstitial = std::move(ad);
                                  });
        banner = std::make_unique<ads::BannerView>(ads::Network::sampleAdUnitId(Format::Banner),
                                                   ads::AdSize::AnchoredAdaptive, ads::AdPosition::Top);
        banner->loadAd(ads::AdRequest::Builder().build());
        // In a lambda a failed ASSERT leaves the lambda only. The script still runs after it, and
        // its first line then fails for want of an ad.
        ASSERT_TRUE(game.engine().runUntil([&] { return interstitial && banner->loaded(); }, 5));
        // Attached before show, so the close can't be missed.
        interstitial->events.onFullScreenClosed = [&] { closed = true; };
        interstitial->show();
        game.engine().frame();
    };
    // The interstitial and the banner are visible at the same time, and each condition sees its
    // own kind. `run 0.1` after the close gives the game frames in which to report it to the
    // handler.
    EXPECT_EQ(play("expect ad-showing interstitial\n"
                   "expect not ad-showing rewarded\n"
                   "expect banner-visible banner\n"
                   "expect not banner-visible medium-rectangle\n"
                   "ad close\n"
                   "run 0.1\n"
                   "expect not ad-showing interstitial\n",
                   nullptr, showBoth),
              kExitOk)
        << errors;
    EXPECT_TRUE(closed);
}

// The switch reaches a check that starts after it: the bootstrap's first use.
TEST_F(AdLinesInALaunch, ADependencySwitchBeforeFirstUseFailsTheCheck) {
    // The switch comes first because `analytics log` starts the check. `run-real 2` gives the
    // check time to finish; after it no login has been sent and the log names the status.
    EXPECT_EQ(play("analytics dependencies UnavailableUpdating\n"
                   "analytics log \"early\"\n"
                   "run-real 2\n"
                   "expect event-count \"login\" == 0\n"
                   "expect log \"UnavailableUpdating\"\n"),
              kExitOk)
        << errors;
}

TEST_F(AdLinesInALaunch, TheAnalyticsOptionSetsWhatTheCheckFinds) {
    // Set before play, which copies it into the settings. The script itself has no dependency
    // line, so the status can come from the option alone.
    analyticsStatus = analytics::DependencyStatus::UnavailablePermission;
    EXPECT_EQ(play("analytics log \"early\"\nrun-real 2\nexpect not event \"login\"\n"
                   "expect log \"UnavailablePermission\"\n"),
              kExitOk)
        << errors;
}

}  // namespace
}  // namespace app
