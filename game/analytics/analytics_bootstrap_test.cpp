/*
 * Drives the analytics bootstrap and reads back which events reached the SDK, in what order and
 * when. Cases about the time before readiness take the bootstrap from Instance() and run the
 * frames themselves; cases about the ready state take it from readyBootstrap(), where the login
 * event has already been sent. Two tables cover the spacing of queued names and the fixed sample
 * events. The last case builds its own engine and has no SDK.
 */
#include "game/analytics/analytics_bootstrap.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "game/analytics/analytics_test_fixture.h"

namespace game {
namespace {

using analytics::DependencyStatus;

class AnalyticsBootstrapTest : public AnalyticsFixture {};

// ---- The bootstrap ------------------------------------------------------------------------

TEST_F(AnalyticsBootstrapTest, NamesBeforeReadinessWaitAndFollowTheLoginInOrder) {
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    bootstrap.LogEvent("first");
    bootstrap.LogEvent("second");
    // The dependency check is still open after these five frames, so both names stay in the queue.
    engine.runFrames(5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(bootstrap.logEvents, (std::deque<std::string>{"first", "second"}));

    ASSERT_TRUE(engine.runUntil([&] { return bootstrap.analyticsInitialized; }, 5));
    EXPECT_TRUE(bootstrap.InitSuccessful);
    EXPECT_EQ(bootstrap.dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(sdk.collectionEnabled());
    // The two names follow the login by 0.1 s and 0.2 s, so one second covers the whole drain.
    engine.runFor(1);
    EXPECT_EQ(sentNames(), (std::vector<std::string>{analytics::kEventLogin, "first", "second"}));
    EXPECT_TRUE(bootstrap.logEvents.empty());

    // Ready: a name on its own goes out at once.
    bootstrap.LogEvent("third");
    // No frame has run since the call: with a single name in the queue, flushQueue() sends it
    // inside LogEvent.
    EXPECT_EQ(sentNames().back(), "third");
}

// One row of the drain table: how many names are queued before readiness and when each is expected
// to go out.
struct QueuedAtStartUp {
    int names;
    // One entry for each name in queue order, measured from the login event and not from the name
    // before.
    std::vector<double> secondsAfterLogin;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter.
void PrintTo(const QueuedAtStartUp& c, std::ostream* out) {
    *out << c.names << " queued";
}

class AnalyticsQueueDrain : public AnalyticsFixture, public testing::WithParamInterface<QueuedAtStartUp> {};

// A pause (time scale 0) does not hold the queue back: the drain waits in real time.
TEST_P(AnalyticsQueueDrain, SendsOneNameAtOnceAndABurstATenthOfASecondApart) {
    eng::Time::setTimeScale(0);
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    for (int i = 0; i < GetParam().names; ++i) bootstrap.LogEvent("queued_" + std::to_string(i));
    // Has to cover the dependency check as well as the longest drain in the table, 0.3 s.
    engine.runFor(2);

    // The extra one is the login event. An ASSERT, because the loop below indexes sent() by the
    // expected count.
    ASSERT_EQ(sent().size(), GetParam().secondsAfterLogin.size() + 1);
    EXPECT_EQ(sent()[0].name, analytics::kEventLogin);
    for (std::size_t i = 0; i < GetParam().secondsAfterLogin.size(); ++i) {
        EXPECT_EQ(sent()[i + 1].name, "queued_" + std::to_string(i));
        EXPECT_NEAR(sent()[i + 1].time - sent()[0].time, GetParam().secondsAfterLogin[i], 1e-6) << i;
    }
}

// A single name goes out together with the login, at 0.0. From two names on, the wait loop lets
// one step pass before each send, so the first leaves at 0.1 and not at 0.0.
INSTANTIATE_TEST_SUITE_P(Table, AnalyticsQueueDrain,
                         testing::Values(QueuedAtStartUp{1, {0.0}}, QueuedAtStartUp{2, {0.1, 0.2}},
                                         QueuedAtStartUp{3, {0.1, 0.2, 0.3}}));

// The run ends mid-burst: what the drain had not sent yet goes out, in order, as it goes.
TEST_F(AnalyticsBootstrapTest, ABurstStillQueuedWhenTheBootstrapGoesIsSentAtOnce) {
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    // More than one name is needed here: a single one would go out with the login and leave
    // nothing for onDestroy() to send.
    for (const char* name : {"a", "b", "c"}) bootstrap.LogEvent(name);
    ASSERT_TRUE(engine.runUntil([&] { return bootstrap.analyticsInitialized; }, 5));
    // Readiness has only just been reached and the first 0.1 s step has not passed, so the login
    // stands alone.
    EXPECT_EQ(sentNames(), (std::vector<std::string>{analytics::kEventLogin}));
    // The destruction is carried out by the next frame, where onDestroy() empties the queue
    // without spacing.
    eng::destroy(&bootstrap.gameObject());
    engine.frame();
    EXPECT_EQ(sentNames(), (std::vector<std::string>{analytics::kEventLogin, "a", "b", "c"}));
}

TEST_F(AnalyticsBootstrapTest, AFailedDependencyCheckLogsOneErrorAndSendsNothingForTheRun) {
    // Set before the bootstrap is first asked for, because its awake() starts the check.
    sdk.config().dependencyStatus = DependencyStatus::UnavailableMissingDependency;
    eng::LogCapture log;
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    bootstrap.LogEvent("early");
    // Lets the check end, so that "late" arrives after the failure and "early" before it.
    engine.runFor(2);
    bootstrap.LogEvent("late");
    engine.runFor(1);

    int errors = 0;
    // Other errors count too: a failed write to the event log, for example, would break both the
    // text check and the total.
    for (const eng::LogLine& line : log.lines()) {
        if (line.level != eng::LogLevel::Error) continue;
        ++errors;
        EXPECT_NE(line.text.find("UnavailableMissingDependency"), std::string::npos) << line.text;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(bootstrap.dependencyStatus, DependencyStatus::UnavailableMissingDependency);
    EXPECT_FALSE(bootstrap.InitSuccessful);
    EXPECT_FALSE(bootstrap.analyticsInitialized);
    EXPECT_TRUE(sent().empty());
    // A failed check does not drop the queue; the names stay, as analyticsInitialized is never
    // set.
    EXPECT_EQ(bootstrap.logEvents, (std::deque<std::string>{"early", "late"}));
}

TEST_F(AnalyticsBootstrapTest, StatusLinesAndNamesGoToTheEventLogOnlyWhileLoggingIsOn) {
    AnalyticsBootstrap& bootstrap = readyBootstrap();
    bootstrap.LogEvent("MainMenu_Screen_Opened");
    // The whole text is kept, so the comparison after logging is switched off shows that nothing
    // at all was appended.
    std::string written = eng::readFile(folder / "EventLog.txt");
    for (const char* line :
         {"]AnalyticsBootstrap - Enabling data collection.\n", "]AnalyticsBootstrap - Set user properties.\n",
          "]AnalyticsBootstrap - Logging a login event.\n",
          "]AnalyticsBootstrap - MainMenu_Screen_Opened\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
    bootstrap.IsLogEnabled = false;
    bootstrap.LogEvent("MainMenu_Screen_Closed");
    EXPECT_EQ(eng::readFile(folder / "EventLog.txt"), written);
    // IsLogEnabled governs only the event log; the name still reaches the SDK.
    EXPECT_EQ(sentNames().back(), "MainMenu_Screen_Closed");
}

// One row of the sample table: the reflected method to call, the status line it logs, and the
// event and parameters it sends.
struct SampleEvent {
    const char* method;
    const char* log;
    const char* event;
    std::vector<analytics::Parameter> parameters;
};

void PrintTo(const SampleEvent& c, std::ostream* out) {
    *out << c.method;
}

class AnalyticsSampleEvents : public AnalyticsFixture, public testing::WithParamInterface<SampleEvent> {};

TEST_P(AnalyticsSampleEvents, SendTheirFixedParametersAndSayWhatTheyDo) {
    AnalyticsBootstrap& bootstrap = readyBootstrap();
    std::size_t before = sent().size();
    std::string error;
    // Called by its reflected name, so a method missing from reflect() fails here as well.
    ASSERT_TRUE(eng::callMethod(bootstrap, GetParam().method, nullptr, error)) << error;

    // Counted from the earlier size, since the login is already among the sent events.
    ASSERT_EQ(sent().size(), before + 1);
    const analytics::Event& event = sent().back();
    EXPECT_EQ(event.name, GetParam().event);
    ASSERT_EQ(event.parameters.size(), GetParam().parameters.size());
    for (std::size_t i = 0; i < event.parameters.size(); ++i) {
        EXPECT_EQ(event.parameters[i].name, GetParam().parameters[i].name);
        // Variant equality compares the held type as well as the value, so an integer 5 would not
        // match a floating-point 5.0.
        EXPECT_EQ(event.parameters[i].value, GetParam().parameters[i].value) << event.parameters[i].name;
    }
    EXPECT_NE(eng::readFile(folder / "EventLog.txt").find(GetParam().log), std::string::npos);
}

// The long decimals are 0.4f and 3.14f widened to double; plain 0.4 or 3.14 would fail the exact
// comparison. The login row has no parameters and expects a second login after the one sent at
// readiness.
INSTANTIATE_TEST_SUITE_P(
    Table, AnalyticsSampleEvents,
    testing::Values(SampleEvent{"AnalyticsProgress",
                                "Logging a progress event.",
                                "progress",
                                {{"percent", 0.4000000059604645}}},
                    SampleEvent{"AnalyticsScore",
                                "Logging a post-score event.",
                                analytics::kEventPostScore,
                                {{analytics::kParameterScore, std::int64_t{42}}}},
                    SampleEvent{"AnalyticsGroupJoin",
                                "Logging a group join event.",
                                analytics::kEventJoinGroup,
                                {{analytics::kParameterGroupId, std::string("spoon_welders")}}},
                    SampleEvent{"AnalyticsLevelUp",
                                "Logging a level up event.",
                                analytics::kEventLevelUp,
                                {{analytics::kParameterLevel, std::int64_t{5}},
                                 {analytics::kParameterCharacter, std::string("mrspoon")},
                                 {"hit_accuracy", 3.140000104904175}}},
                    SampleEvent{"AnalyticsLogin", "Logging a login event.", analytics::kEventLogin, {}}));

TEST_F(AnalyticsBootstrapTest, ResetClearsTheSdksDataAndSendsNoEvent) {
    AnalyticsBootstrap& bootstrap = readyBootstrap();
    // Taken before the reset, so the login from start-up does not count against it.
    std::size_t before = sent().size();
    bootstrap.ResetAnalyticsData();
    EXPECT_EQ(sdk.resetCount(), 1);
    EXPECT_EQ(sent().size(), before);
}

TEST_F(AnalyticsBootstrapTest, TheOneParameterFormGoesStraightToTheSdkEvenBeforeReadiness) {
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    bootstrap.LogEvent("wave_reached", "wave", 12);
    // No frame has run, so not even the login has gone out and this event is the only one. Had it
    // been queued, nothing would have been sent.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].parameters[0].name, "wave");
    // The 32-bit argument is widened on its way to the SDK; std::get throws if the value is held
    // as another type.
    EXPECT_EQ(std::get<std::int64_t>(sent()[0].parameters[0].value), 12);
    EXPECT_TRUE(bootstrap.logEvents.empty());
}

// ---- Without an SDK -----------------------------------------------------------------------

TEST(AnalyticsBootstrapWithoutSdk, NamesQueueAndNothingIsSent) {
    // There is no fixture here, so the test builds what the engine needs itself. Destruction runs
    // in reverse: the engine goes first, then the services, then the folder.
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    bootstrap.LogEvent("lonely");
    // Returns before building its parameters, since there is no current SDK.
    bootstrap.AnalyticsLevelUp();
    // Without an SDK awake() starts no check, so no amount of time makes the bootstrap ready and
    // the name stays queued.
    engine.runFor(2);
    EXPECT_FALSE(bootstrap.analyticsInitialized);
    EXPECT_EQ(bootstrap.logEvents, (std::deque<std::string>{"lonely"}));
}

}  // namespace
}  // namespace game
