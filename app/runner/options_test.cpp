/*
 * Checks the parsing of arguments into Options, the writing of Options back into arguments, the
 * help text and the choice of the data folder. Refused lines form a table run through one
 * parameterized test, while accepted lines are parsed and their fields compared. Several accepted
 * lines then go through formatOptions and a second parse, the path a relaunch relies on. The tests
 * of a scenario's launch options use the overload that takes a script folder, with real files
 * written first where values name files. The data folder test changes the process environment and
 * restores it at its end.
 */
#include "app/runner/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>

namespace app {
namespace {

struct BadLine {
    // One element per argument, without the program name, so an empty string stands for a value
    // given as empty.
    std::vector<std::string> args;
    std::string message;  // a part of the one-line error
};

// Names the case by what it expects, in test listings.
void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.message;
}

// Holds no state of its own: each case is only its BadLine, and the parser is a free function.
class BadOptions : public testing::TestWithParam<BadLine> {};

// The message is matched as a substring, so a row pins only the wording that matters. The error
// starts empty, so a refusal without a message fails the second check, and the last check keeps
// the one-line promise made to the caller who prints it.
TEST_P(BadOptions, AreRefusedWithOneLineNamingTheProblem) {
    std::string error;
    EXPECT_FALSE(parseOptions(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Several rows sit just past a limit: 18446744073709551616 is 2^64, one more than a 64-bit seed
// holds, and 3000000000 is above the int maximum of 2147483647. "60x" shows that trailing text
// spoils a number, and "inf" that a value above 0 must also be finite. Some rows are wrong only in
// combination, such as --headless with --fullscreen, or --resume-after-line without a script.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    testing::Values(
        BadLine{{"--frobnicate"}, "unknown option '--frobnicate'"}, BadLine{{"-x"}, "unknown option '-x'"},
        BadLine{{"level1"}, "unexpected argument 'level1'"}, BadLine{{"--fps"}, "--fps needs a value N"},
        BadLine{{"--fps", "0"}, "--fps '0': must be a number above 0"},
        BadLine{{"--fps", "sixty"}, "--fps 'sixty'"}, BadLine{{"--fps", "60x"}, "--fps '60x'"},
        BadLine{{"--fps=inf"}, "--fps 'inf'"},
        BadLine{{"--seed", "-1"}, "--seed '-1': must be an unsigned integer"},
        BadLine{{"--seed", "18446744073709551616"}, "--seed '18446744073709551616'"},
        BadLine{{"--frames", "0"}, "--frames '0': must be a positive integer"},
        BadLine{{"--data-dir", ""}, "--data-dir '': must not be empty"},
        BadLine{{"--headless=yes"}, "--headless takes no value"},
        BadLine{{"--scene", "A", "--scene", "B"}, "--scene given twice"},
        BadLine{{"--device", "no-such-preset"}, "no-such-preset"},
        BadLine{{"--ads", "no-such-network"}, "no-such-network"},
        BadLine{{"--analytics", "Fine"}, "--analytics 'Fine': must be a dependency status"},
        BadLine{{"--resume-after-line", "3"}, "needs --script"},
        BadLine{{"--window", "1280"}, "--window '1280': must be WIDTHxHEIGHT"},
        BadLine{{"--window", "10x10"}, "--window '10x10'"}, BadLine{{"--window", "640x-360"}, "--window '640x-360'"},
        BadLine{{"--headless", "--fullscreen"}, "--headless runs without a window"},
        BadLine{{"--script", "a.scn", "--resume-after-line", "zero"}, "--resume-after-line 'zero'"},
        BadLine{{"--pref", "Gold"}, "--pref 'Gold': must be KEY=VALUE"},
        BadLine{{"--pref", "=5"}, "the key must not be empty"},
        BadLine{{"--pref", "int:Gold=lots"}, "an int preference takes a whole number"},
        BadLine{{"--pref", "int:Gold=3000000000"}, "an int preference takes a whole number"},
        BadLine{{"--pref-file", "save"}, "--pref-file 'save': must be KEY=FILE"},
        BadLine{{"--pref-file", "save=/no/such/profile.xml"}, "cannot read /no/such/profile.xml"}));

TEST(Options, PrefsRepeatAndKeepTheirTypeThroughARoundTrip) {
    std::string error;
    auto options = parseOptions({"--pref", "Gold=500", "--pref=Volume=0.25", "--pref", "Name=Ada Lovelace",
                                 "--pref", "string:Code=007", "--pref", "float:Whole=3", "--pref", "Empty="},
                                error);
    ASSERT_TRUE(options) << error;
    std::vector<PrefSetting> expected{{"Gold", 500},
                                      {"Volume", 0.25f},
                                      {"Name", std::string("Ada Lovelace")},
                                      {"Code", std::string("007")},
                                      {"Whole", 3.0f},
                                      {"Empty", std::string()}};
    // Order counts, since a later setting of a key wins. Values are variants, which differ when
    // they hold different types, so an int 3 does not pass for a float 3. The size check comes
    // first to keep b[i] in range.
    auto same = [](const std::vector<PrefSetting>& a, const std::vector<PrefSetting>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
        }
        return true;
    };
    EXPECT_TRUE(same(options->prefs, expected));
    auto again = parseOptions(formatOptions(*options), error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(same(again->prefs, expected));
}

// Mixes the joined spelling, as in --seed=42, with the value as a separate argument, as in --fps
// 30.
TEST(Options, ReadEveryOptionInBothSpellings) {
    std::string error;
    auto options =
        parseOptions({"--headless", "--data-dir", "/tmp/d", "--content=/c", "--scene", "Menu", "--device",
                      "redmi", "--seed=42", "--fps", "30", "--frames", "7", "--script", "s.scn"},
                     error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->dataDir, "/tmp/d");
    EXPECT_EQ(options->contentDir, "/c");
    EXPECT_EQ(options->scene, "Menu");
    EXPECT_EQ(options->device, "redmi");
    EXPECT_EQ(options->seed, 42u);
    EXPECT_EQ(options->fps, 30);
    // Comparing the optional with 7 also fails when it is unset, so no separate check for a value
    // is needed.
    EXPECT_EQ(options->frames, 7);
    EXPECT_EQ(options->script, "s.scn");
    EXPECT_FALSE(options->help);
    EXPECT_EQ(options->resumeAfterLine, 0);
}

// The seed is given on both sides, 7 on the command line and 3 by the script, to show which one
// wins; the ads and analytics values come from the script alone and must get through.
TEST(Options, AScriptsLaunchOptionsApplyUnlessTheCommandLineGivesTheirOwn) {
    std::string error;
    auto options =
        parseOptions({"--script", "s.scn", "--seed", "7"},
                     {"--ads", "consent-required", "--seed=3", "--analytics", "UnavailableOther"}, "", error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->ads, "consent-required");
    EXPECT_EQ(options->analyticsStatus, analytics::DependencyStatus::UnavailableOther);
    EXPECT_EQ(options->seed, 7u);  // the command line wins
    EXPECT_EQ(options->script, "s.scn");

    // Launch options that must be refused, with a part of the error expected for each.
    struct Refused {
        std::vector<std::string> launch;
        std::string message;
    };
    // A forbidden option and an unknown one get the same "may not give" message, quoting the
    // argument as written, including its =value part. The error string is reused between cases,
    // but no expected message is part of the one before it, so stale text cannot satisfy a check.
    for (const Refused& c :
         {Refused{{"--data-dir", "/tmp/x"}, "may not give '--data-dir'"},
          Refused{{"--script=other.scn"}, "may not give '--script=other.scn'"},
          Refused{{"--frobnicate"}, "may not give '--frobnicate'"}, Refused{{"--ads"}, "--ads needs a value"},
          Refused{{"--ads", "no-such-network"}, "no-such-network"}}) {
        EXPECT_FALSE(parseOptions({"--script", "s.scn"}, c.launch, "", error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A scenario keeps its own device, network and profile files beside it.
TEST(Options, FilesALaunchLineNamesAreTheScriptsAndPrefsAddUp) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("launch-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before parseOptions reads them.
    std::ofstream(folder / "phone.json") << R"({"screenWidth": 2560, "screenHeight": 1440})";
    std::ofstream(folder / "network.json") << R"({"loadSeconds": 2})";
    std::ofstream(folder / "profile.xml") << "<SaveState/>";
    std::string error;
    // Gold is given on both sides on purpose: preferences repeat, so neither replaces the other.
    // The list comes out as save, Gold 5, Gold 7, with the script's settings ahead of the command
    // line's.
    auto options = parseOptions({"--script", "s.scn", "--pref", "Gold=7"},
                                {"--device", "phone.json", "--ads=network.json", "--pref-file", "save=profile.xml",
                                 "--pref", "Gold=5"},
                                folder, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->device, (folder / "phone.json").string());
    EXPECT_EQ(options->ads, (folder / "network.json").string());
    // Stops the test on a wrong count, because the next lines index the list.
    ASSERT_EQ(options->prefs.size(), 3u);
    // The variant type is spelled out so that the held type is compared too: the file's contents
    // arrive as a string, not its path.
    EXPECT_EQ(options->prefs[0].value, (std::variant<int, float, std::string>{std::string("<SaveState/>")}));
    EXPECT_EQ(options->prefs[1].value, (std::variant<int, float, std::string>{5}));
    EXPECT_EQ(options->prefs[2].value, (std::variant<int, float, std::string>{7}));  // the command line's last

    // Presets are names, not files; a missing file is named where it was looked for.
    options = parseOptions({"--script", "s.scn"}, {"--device", "redmi", "--ads", "slow"}, folder, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->device, "redmi");
    EXPECT_EQ(options->ads, "slow");
    EXPECT_FALSE(parseOptions({"--script", "s.scn"}, {"--device", "tablet.json"}, folder, error));
    EXPECT_NE(error.find((folder / "tablet.json").string()), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

// No arguments is a valid command line. The frame count stays unset rather than 0, a value
// --frames refuses.
TEST(Options, DefaultsWhenNoneAreGiven) {
    std::string error;
    auto options = parseOptions({}, error);
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->headless);
    EXPECT_EQ(options->fps, 60);
    EXPECT_EQ(options->seed, 0u);
    EXPECT_FALSE(options->frames);
    EXPECT_TRUE(options->script.empty());
    EXPECT_TRUE(options->ads.empty());
    EXPECT_EQ(options->analyticsStatus, analytics::DependencyStatus::Available);
}

TEST(Options, FormatGivesTheSameOptionsBack) {
    std::string error;
    // The folder with a space must stay a single argument, since formatOptions returns a list and
    // not a shell line. --resume-after-line is accepted here because --script is given too.
    auto options = parseOptions(
        {"--headless", "--data-dir", "/tmp/with space", "--fps", "59.94", "--seed", "9", "--ads",
         "close-early", "--analytics", "UnavailableOther", "--script", "s.scn", "--resume-after-line", "12"},
        error);
    ASSERT_TRUE(options) << error;
    auto again = parseOptions(formatOptions(*options), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->dataDir, "/tmp/with space");
    // 59.94 has no exact binary form, so this exact comparison requires formatting to write enough
    // digits to read the same double back.
    EXPECT_EQ(again->fps, 59.94);
    EXPECT_EQ(again->seed, 9u);
    EXPECT_EQ(again->resumeAfterLine, 12);
    EXPECT_EQ(again->ads, "close-early");
    EXPECT_EQ(again->analyticsStatus, analytics::DependencyStatus::UnavailableOther);
    // Formatting the reparsed options must give the same list in the same order, so repeated
    // relaunches do not drift.
    EXPECT_EQ(formatOptions(*again), formatOptions(*options));
}

// Kept apart from the round trip above because --fullscreen cannot be combined with --headless.
TEST(Options, WindowSizeAndFullScreenGoThroughFormat) {
    std::string error;
    auto options = parseOptions({"--window", "640x360", "--fullscreen"}, error);
    ASSERT_TRUE(options) << error;
    // The extra parentheses stop the macro from taking the comma inside the braces as an argument
    // separator.
    EXPECT_EQ(options->window, (WindowSize{640, 360}));
    EXPECT_TRUE(options->fullscreen);
    auto again = parseOptions(formatOptions(*options), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->window, options->window);
    EXPECT_TRUE(again->fullscreen);
}

TEST(Options, HelpListsTheOptionsButNotTheHiddenOne) {
    std::string help = helpText();
    for (const char* name : {"--headless", "--data-dir", "--scene", "--device", "--ads", "--analytics",
                             "--seed", "--fps", "--script", "close-early", "UnavailableMissingDependency"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(help.find(kResumeOption), std::string::npos);
}

TEST(Options, DataFolderFollowsXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the text getenv pointed to; afterwards
    // the pointers serve only to tell set from unset.
    std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    std::string error;
    Options options;
    setenv("XDG_DATA_HOME", "/x", 1);
    EXPECT_EQ(resolveDataDir(options, error), "/x/shooter");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/h", 1);
    EXPECT_EQ(resolveDataDir(options, error), "/h/.local/share/shooter");
    // HOME is still /h here, so this shows the option winning over the environment.
    options.dataDir = "/given";
    EXPECT_EQ(resolveDataDir(options, error), "/given");
    // XDG_DATA_HOME is already unset by now and needs work only if it had a value, whereas HOME
    // holds /h and must be either restored or removed.
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
}  // namespace app
