/*
 * Runs the log against a real folder under the system's temporary directory and reads the file
 * back after each step. The fixture gives each test its own folder and services and turns the
 * static switch on before and after. The clock is not controlled, so lines are matched by a
 * pattern for the stamp followed by the exact type name and message. Failures are provoked through
 * a folder in the file's place and an empty data folder.
 */
#include "game/kestrel/event_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/services/log.h"
#include "engine/services/services.h"

// A caller of the log named as the analytics start-up is, not registered here (the real
// one registers that name): its bare class name is what the log must show.
namespace KestrelLogTestCallers {
class AnalyticsBootstrap : public eng::Component {};
}  // namespace KestrelLogTestCallers

namespace KestrelLog {
namespace {

namespace fs = std::filesystem;

class RegisteredCaller : public eng::Component {};
// Registered under a name of its own, to show that the registry's name is the one used.
[[maybe_unused]] const eng::TypeInfo& kRegisteredCaller =
    eng::TypeRegistry::instance().add<RegisteredCaller>("RegisteredCallerName");

// Neither a component nor registered, so its name can come only from the trait specialized below.
struct PlainCaller {};

}  // namespace
}  // namespace KestrelLog

// A specialization has to stand in a namespace enclosing the template, so KestrelLog is closed
// around it and reopened. It must also come before the first Log call with a PlainCaller, which
// would otherwise instantiate the general template.
template <>
struct Kestrel::TypeName<KestrelLog::PlainCaller> {
    static constexpr const char* value = "PlainCallerName";
};

namespace KestrelLog {
namespace {

// A fresh data folder per test.
class DataFolder {
public:
    DataFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders. The removal that follows clears what an earlier run with the same id
        // may have left.
        path_ = fs::temp_directory_path() / ("kestrel-log-" + std::to_string(getpid()) + "-" +
                                             test->test_suite_name() + "." + test->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~DataFolder() {
        std::error_code ec;
        // The error_code form does not throw on a file system error, which in a destructor would
        // end the program.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A missing file reads as an empty string, so tests that must tell the two apart also ask
// fs::exists.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Checks only the shape of the stamp, digits and separators in brackets, not whether the time is
// right.
const std::string kStamp = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\])";

class EventLogTest : public testing::Test {
protected:
    // The switch is static, so a test that turned it off would otherwise silence the ones after
    // it.
    EventLogTest() { Logger::IsActivated = true; }
    ~EventLogTest() override { Logger::IsActivated = true; }

    fs::path logFile() const { return folder.path() / "EventLog.txt"; }
    std::string contents() const { return readAll(logFile()); }

    // Made inactive so the scene's value is in place when it wakes.
    void placeSettings(bool isActive) {
        eng::SceneObject& object = eng::SceneObject::create("LogSettings");
        object.setActive(false);
        object.addComponent<LogSettings>().isActive = isActive;
        object.setActive(true);
    }

    DataFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(EventLogTest, FileIsTheDataFolderFollowedByTheLogName) {
    EXPECT_EQ(Logger::filePath(), folder.path().string() + "/EventLog.txt");
}

TEST_F(EventLogTest, LinesAppendInCallOrderTaggedWithTheCallersTypeName) {
    KestrelLogTestCallers::AnalyticsBootstrap& bootstrap =
        eng::SceneObject::create("A").addComponent<KestrelLogTestCallers::AnalyticsBootstrap>();
    EXPECT_TRUE(Logger::Log(bootstrap, "Enabling data collection."));
    EXPECT_TRUE(Logger::Log(bootstrap, "Set user properties."));
    // regex_match must cover the whole file, so an extra line, a wrong order or a missing final
    // line feed fails.
    EXPECT_TRUE(std::regex_match(
        contents(), std::regex(kStamp + R"(AnalyticsBootstrap - Enabling data collection\.\n)" + kStamp +
                               R"(AnalyticsBootstrap - Set user properties\.\n)")))
        << contents();
}

TEST_F(EventLogTest, TypeNameComesFromTheRegistryOrTheTraitWithoutNamespaces) {
    RegisteredCaller& registered = eng::SceneObject::create("R").addComponent<RegisteredCaller>();
    PlainCaller plain;
    KestrelLogTestCallers::AnalyticsBootstrap& bare =
        eng::SceneObject::create("B").addComponent<KestrelLogTestCallers::AnalyticsBootstrap>();
    struct Case {
        const char* expected;
        std::function<LogResult()> log;
    } cases[] = {
        {"RegisteredCallerName", [&] { return Logger::Log(registered, "m"); }},
        {"PlainCallerName", [&] { return Logger::Log(plain, "m"); }},
        {"AnalyticsBootstrap", [&] { return Logger::Log(bare, "m"); }},
        {"LogSettings", [&] { return Logger::Log(LogSettings::Instance(), "m"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case starts without a file, so the pattern sees one line only; removing a file that
        // is not there is no error.
        fs::remove(logFile());
        EXPECT_TRUE(c.log());
        EXPECT_TRUE(std::regex_match(contents(), std::regex(kStamp + c.expected + " - m\n"))) << contents();
    }
}

TEST_F(EventLogTest, MessageWithALineBreakSpansTwoLines) {
    PlainCaller caller;
    EXPECT_TRUE(Logger::Log(caller, "first\nsecond"));
    // Only the first line carries a stamp and a type name; "second" follows bare.
    EXPECT_TRUE(std::regex_match(contents(), std::regex(kStamp + "PlainCallerName - first\nsecond\n")))
        << contents();
}

TEST_F(EventLogTest, WithoutSettingsLoggingIsOnAndTheFirstCallMakesTheFile) {
    // Asserted first, so that the file found afterwards can only come from the call.
    ASSERT_FALSE(fs::exists(logFile()));
    PlainCaller caller;
    EXPECT_TRUE(Logger::Log(caller, "hello"));
    EXPECT_TRUE(fs::exists(logFile()));
}

TEST_F(EventLogTest, SettingsSwitchTheLogAndMakeSureTheFileExists) {
    struct Case {
        const char* name;
        bool isActive;
        const char* before;  // nullptr: no file before
        std::size_t linesAfterOneCall;
    } cases[] = {
        {"off, no file", false, nullptr, 0},
        {"on, no file", true, nullptr, 1},
        {"off, earlier lines kept", false, "earlier\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(logFile());
        if (c.before) std::ofstream(logFile()) << c.before;
        placeSettings(c.isActive);
        EXPECT_EQ(Logger::IsActivated, c.isActive);
        EXPECT_TRUE(fs::exists(logFile()));
        // Waking the settings must neither write to a new file nor empty an existing one.
        EXPECT_EQ(contents(), c.before ? c.before : "");

        PlainCaller caller;
        EXPECT_TRUE(Logger::Log(caller, "line"));
        std::string text = contents();
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.linesAfterOneCall);

        // The old settings must be gone before the next case, or its own would count as a later
        // copy and leave the switch alone. The frame lets the destruction finish.
        eng::destroy(&LogSettings::Instance().gameObject());
        engine.frame();
        Logger::IsActivated = true;
    }
}

TEST_F(EventLogTest, LaterSettingsCopyLeavesTheSwitchAlone) {
    placeSettings(true);
    // If this copy were obeyed, its false would turn the switch off.
    placeSettings(false);
    EXPECT_TRUE(Logger::IsActivated);
}

TEST_F(EventLogTest, FailureToWriteReachesTheCallerNamingTheFile) {
    fs::create_directory(logFile());  // a folder where the file should be
    PlainCaller caller;
    LogResult result = Logger::Log(caller, "lost");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(logFile().string()), std::string::npos) << result.error;

    // Capturing starts before the settings wake, since awake() returns nothing and its failure can
    // be seen only in the engine log.
    eng::LogCapture capture;
    placeSettings(true);
    EXPECT_TRUE(capture.contains(logFile().string()))
        << "a settings component reports what it could not make";
}

TEST_F(EventLogTest, WithoutADataFolderNothingIsWrittenAndTheCallerIsTold) {
    // An empty folder makes filePath() empty, so the entry fails before any file is opened.
    services.application().setDataFolder({});
    PlainCaller caller;
    LogResult result = Logger::Log(caller, "nowhere");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("data folder"), std::string::npos) << result.error;
}

TEST_F(EventLogTest, SwitchedOffWritesNothing) {
    Logger::IsActivated = false;
    PlainCaller caller;
    // Writing nothing because the switch is off still counts as success.
    EXPECT_TRUE(Logger::Log(caller, "quiet"));
    EXPECT_FALSE(fs::exists(logFile()));
}

}  // namespace
}  // namespace KestrelLog
