/*
 * Drives the analytics SDK with an engine whose clock moves only when a test runs frames, so event
 * times can be predicted to the last digit. Tests send events through the different logEvent
 * overloads and then check two records of them: the list in memory from sent() and count(), and
 * the JSON lines read back from the scratch folder. The fixture tests get a fresh engine, folder
 * and Sdk each. The last two tests do without the fixture, because one must see the state before
 * and after an Sdk lives and the other needs no Sdk.
 */
#include "kits/analytics/analytics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/scratch_folder_for_tests.h"

namespace analytics {
namespace {

// 64 frames a second: frame times are exact in binary, so times compare exactly.
constexpr double kFps = 64;

// A closing newline adds no empty entry: "a\nb\n" gives two lines, and empty text gives none. This
// lets the tests use the size as the number of events written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Member order matters: the Sdk is built last from the engine and the folder, and destroyed first,
// while both still exist.
class AnalyticsTest : public testing::Test {
protected:
    std::vector<std::string> fileLines() { return linesOf(eng::readFile(folder / "analytics.jsonl")); }

    eng::ScratchFolder folder;
    eng::Engine engine{{.framesPerSecond = kFps}};
    Sdk sdk{engine, folder.path()};
};

TEST_F(AnalyticsTest, DependencyCheckContinuesOnTheMainThreadWithTheConfiguredStatus) {
    // The second status is not the default, so a check that ignored the configuration would fail
    // here. It also shows that config() may be changed between checks on a living Sdk.
    for (DependencyStatus configured :
         {DependencyStatus::Available, DependencyStatus::UnavailableUpdaterequired}) {
        sdk.config().dependencyStatus = configured;
        sdk.config().dependencyCheckSeconds = 0.5;
        std::optional<DependencyStatus> status;
        std::thread::id thread;
        double at = -1;
        // The second pass begins after the first has already run a second, so times are measured
        // from here and not from zero.
        double start = engine.time().unscaledTime;
        // The continuation writes to locals of this pass by reference, so it has to run before the
        // pass ends; runFor(1) leaves twice the 0.5 seconds it needs.
        sdk.checkAndFixDependencies([&](DependencyStatus s) {
            status = s;
            thread = std::this_thread::get_id();
            at = engine.time().unscaledTime;
        });
        engine.runFor(1);
        EXPECT_EQ(status, configured);
        EXPECT_EQ(thread, std::this_thread::get_id());
        // Half a second is exactly 32 frames at 64 a second, so the check ends on a frame boundary
        // and needs no tolerance.
        EXPECT_EQ(at, start + 0.5);
    }
}

TEST_F(AnalyticsTest, EventsAreAppendedAsOneJsonObjectPerLineWithParametersInOrder) {
    // Two quarter-second frames put the login at 0.25 and the five later events at 0.5, as no
    // frame runs between those.
    engine.frame(0.25);
    sdk.logEvent(kEventLogin);
    engine.frame(0.25);
    // The quotes inside the network's name check that strings are escaped in the JSON.
    sdk.logEvent("ad_impression", {{"valuemicros", std::int64_t{1500}},
                                   {"currency", std::string("USD")},
                                   {"precision", std::int64_t{1}},
                                   {"network", std::string("Sim \"Adapter\"")}});
    // Widening 3.14f to double keeps the float's rounding, which is why the file shows
    // 3.140000104904175 and not 3.14.
    sdk.logEvent(kEventLevelUp, {{kParameterLevel, std::int64_t{5}},
                                 {kParameterCharacter, std::string("mrspoon")},
                                 {"hit_accuracy", double(3.14f)}});
    sdk.logEvent("progress", "percent", double(0.4f));
    // The integer type is spelled out because a plain 42 converts equally well to the integer and
    // the double overload, and the call would be ambiguous.
    sdk.logEvent(kEventPostScore, kParameterScore, std::int64_t{42});
    sdk.logEvent(kEventJoinGroup, kParameterGroupId, std::string_view("spoon_welders"));

    // Read while the SDK still runs: every line is in the file as soon as it is sent.
    EXPECT_EQ(
        fileLines(),
        (std::vector<std::string>{
            R"({"time": 0.25, "name": "login", "parameters": []})",
            R"({"time": 0.5, "name": "ad_impression", "parameters": [{"name": "valuemicros", "value": 1500}, )"
            R"({"name": "currency", "value": "USD"}, {"name": "precision", "value": 1}, )"
            R"({"name": "network", "value": "Sim \"Adapter\""}]})",
            R"({"time": 0.5, "name": "level_up", "parameters": [{"name": "level", "value": 5}, )"
            R"({"name": "character", "value": "mrspoon"}, {"name": "hit_accuracy", "value": 3.140000104904175}]})",
            R"({"time": 0.5, "name": "progress", "parameters": [{"name": "percent", "value": 0.4000000059604645}]})",
            R"({"time": 0.5, "name": "post_score", "parameters": [{"name": "score", "value": 42}]})",
            R"({"time": 0.5, "name": "join_group", "parameters": [{"name": "group_id", "value": "spoon_welders"}]})",
        }));
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(sdk.sent().size(), 6u);
    EXPECT_EQ(sdk.sent()[1].time, 0.5);
    EXPECT_EQ(sdk.sent()[2].parameters[2].name, "hit_accuracy");
    EXPECT_EQ(std::get<double>(sdk.sent()[2].parameters[2].value), double(3.14f));
    EXPECT_EQ(std::get<std::int64_t>(sdk.sent()[4].parameters[0].value), 42);
    EXPECT_EQ(sdk.count("level_up"), 1);
}

TEST_F(AnalyticsTest, EventsSentWhileCollectionIsOffAreDropped) {
    EXPECT_TRUE(sdk.collectionEnabled());
    sdk.logEvent("kept_before");
    sdk.setAnalyticsCollectionEnabled(false);
    sdk.logEvent("dropped");
    sdk.logEvent("dropped", "n", std::int64_t{1});
    // Switching collection on again must not bring back the two events dropped meanwhile, so just
    // the first and last remain in memory and in the file.
    sdk.setAnalyticsCollectionEnabled(true);
    sdk.logEvent("kept_after");
    EXPECT_EQ(sdk.count("dropped"), 0);
    EXPECT_EQ(sdk.sent().size(), 2u);
    EXPECT_EQ(fileLines().size(), 2u);
}

TEST_F(AnalyticsTest, ResetKeepsWhatWasSent) {
    sdk.logEvent("a");
    sdk.resetAnalyticsData();
    EXPECT_EQ(sdk.resetCount(), 1);
    EXPECT_EQ(sdk.count("a"), 1);
    EXPECT_EQ(fileLines().size(), 1u);
}

TEST(AnalyticsSdkTest, OneSdkAtATimeAndWithoutAFolderEventsStayInMemory) {
    eng::Engine engine;
    EXPECT_EQ(Sdk::current(), nullptr);
    {
        Sdk sdk(engine, {});
        EXPECT_EQ(Sdk::current(), &sdk);
        sdk.logEvent("in_memory");
        EXPECT_EQ(sdk.count("in_memory"), 1);
    }
    EXPECT_EQ(Sdk::current(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("analytics.jsonl"));  // where an empty folder would put it
}

TEST(AnalyticsSdkTest, StatusNamesReadBack) {
    // The bound is the last enumerator's value; a status added after it is tested only once the
    // bound is raised.
    for (int i = 0; i <= 7; ++i) {
        auto status = static_cast<DependencyStatus>(i);
        EXPECT_EQ(parseDependencyStatus(dependencyStatusName(status)), status);
    }
    EXPECT_STREQ(dependencyStatusName(DependencyStatus::UnavailableUpdaterequired),
                 "UnavailableUpdaterequired");
    // Names are matched with their case, so a lower-case first letter gives no status.
    EXPECT_EQ(parseDependencyStatus("available"), std::nullopt);
}

}  // namespace
}  // namespace analytics
