/*
 * Checks how script text becomes words, values and steps, and that malformed lines are refused
 * with a message naming file and line. The table rows and the ParseScript tests go through the
 * process-wide Vocabulary, so the commands and conditions they use, such as click or expect, and
 * types such as RunnerDemo must be registered in the test program; otherwise a row fails on a
 * different message than the one it expects. Parsed steps are inspected but never run.
 */
#include "app/runner/script.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Keeps the text alone; the quoted flag and the offsets are not compared by the tests that use it.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    for (const Token& t : tokenize(line)) out.push_back(t.text);
    return out;
}

TEST(Tokenize, SplitsAtBlanksKeepsQuotedBlanksAndStopsAtComments) {
    // The quotes go and the blank between them stays, so the path is one word; the comment adds
    // none.
    EXPECT_EQ(words("  click   \"/Canvas/Play Button\"  # the big one"),
              (std::vector<std::string>{"click", "/Canvas/Play Button"}));
    EXPECT_EQ(words(R"(text /A == "say \"hi\" \\ now")"),
              (std::vector<std::string>{"text", "/A", "==", R"(say "hi" \ now)"}));
    // This word starts with a brace, not a quote, so its inner quotes are kept and the blank
    // inside them does not split it.
    EXPECT_EQ(words(R"(set /A T.f {"k":"a b"})"),
              (std::vector<std::string>{"set", "/A", "T.f", R"({"k":"a b"})"}));
    EXPECT_EQ(words("log \"#not a comment\""), (std::vector<std::string>{"log", "#not a comment"}));
    // The input holds a backslash and an n; the expected string, not a raw literal, holds a real
    // line break.
    EXPECT_EQ(words(R"(pref string save == "a\nb")"),
              (std::vector<std::string>{"pref", "string", "save", "==", "a\nb"}));
    EXPECT_TRUE(words("# only a comment").empty());
}

TEST(Tokenize, RefusesUnclosedQuotes) {
    // The line ends before the quote is closed.
    EXPECT_THROW(tokenize("log \"open"), ScriptError);
    // Here the quote is closed, but b follows at once where a blank must stand.
    EXPECT_THROW(tokenize("log \"a\"b"), ScriptError);
}

// One table row: a whole script with exactly one malformed line, since the test asserts a single
// error. Lines count from 1.
struct BadScript {
    std::string text;
    int line;
    std::string message;  // a part of the message
};

// Names the case by what it expects, in test listings.
void PrintTo(const BadScript& c, std::ostream* out) {
    *out << c.message;
}

// Has no state of its own; it gives TEST_P a suite to attach the table to.
class MalformedScripts : public testing::TestWithParam<BadScript> {};

// The error names the file and the line, and no steps come back.
TEST_P(MalformedScripts, AreRefusedNamingFileAndLine) {
    std::vector<std::string> errors;
    auto script = parseScript("demo.scn", GetParam().text, errors);
    EXPECT_FALSE(script);
    // ASSERT rather than EXPECT, because errors[0] is read below and must exist.
    ASSERT_EQ(errors.size(), 1u);
    std::string prefix = "demo.scn:" + std::to_string(GetParam().line) + ": ";
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedScripts,
    testing::Values(
        BadScript{"run 1\n\n# fine so far\njump 3\n", 4, "unknown command 'jump'"},
        BadScript{"run\n", 1, "too few words; usage: run SECONDS"},
        BadScript{"run 1 2\n", 1, "too many words"}, BadScript{"run -1\n", 1, "must not be negative"},
        BadScript{"run soon\n", 1, "seconds must be a number, not 'soon'"},
        BadScript{"click Canvas/Button\n", 1, "OBJECT must be a path from the root"},
        BadScript{"click /Canvas//Button\n", 1, "empty name"},
        BadScript{"click @NoSuchType\n", 1, "no component type 'NoSuchType'"},
        BadScript{"click @RunnerDemo.nothing\n", 1, "RunnerDemo has no reflected field 'nothing'"},
        BadScript{"click @\n", 1, "OBJECT must be"},
        BadScript{"expect pref int Score ~= 3\n", 1, "'~=' is not a comparison"},
        BadScript{"expect timescale => 1\n", 1, "'=>' is not a comparison"},
        BadScript{"expect pref int Score == 2.5\n", 1, "N must be an integer"},
        BadScript{"expect pref bool Score\n", 1, "pref needs int, float, string or absent"},
        BadScript{"expect text /A < \"x\"\n", 1, "texts compare with == or !="},
        BadScript{"expect field /A RunnerDemo.playerName > Bob\n", 1, "only numbers compare"},
        BadScript{"expect\n", 1, "missing condition"}, BadScript{"expect not\n", 1, "missing condition"},
        BadScript{"expect not wobbly /A\n", 1, "unknown condition 'wobbly'"},
        BadScript{"run-until scene Menu timeout\n", 1, "too many words; usage: scene NAME"},
        BadScript{"run-until scene Menu timeout never\n", 1, "seconds must be a number, not 'never'"},
        BadScript{"call /Demo RunnerDemo.Nope\n", 1, "RunnerDemo has no reflected method 'Nope'"},
        BadScript{"call /Demo RunnerDemo\n", 1, "expected COMPONENT.METHOD"},
        BadScript{"call /Demo RunnerDemo.OnGreet 3\n", 1, "RunnerDemo.OnGreet takes no argument"},
        BadScript{"call /Demo RunnerDemo.SetVolume\n", 1, "needs a float argument"},
        BadScript{"call /Demo RunnerDemo.SetSound maybe\n", 1, "takes a bool, not maybe"},
        BadScript{"call /S CharacterDamage.ApplyDamage 1000 [0,0,1]\n", 1, "CharacterDamage.ApplyDamage takes 8 arguments"},
        BadScript{"set /Demo RunnerDemo.clicks many\n", 1, "RunnerDemo.clicks is a int, not many"},
        BadScript{"key sideways space\n", 1, "usage: key down|up NAME"},
        BadScript{"pointer down 9\n", 1, "pointer button must be 0 to 7"},
        BadScript{"network maybe\n", 1, "network takes on, off"},
        BadScript{"focus away\n", 1, "focus takes gained or lost"},
        BadScript{"toggle /Canvas/Sound sideways\n", 1, "toggle takes on or off"},
        BadScript{"device no-such-profile.json\n", 1, "no-such-profile.json"},
        BadScript{"relaunch now\n", 1, "relaunch takes nothing or crashed, not 'now'"},
        BadScript{"relaunch crashed now\n", 1, "too many words"},
        BadScript{"autopilot skill EXPERT\n", 1, "skill must be LOW, MID or HIGH, not EXPERT"},
        BadScript{"autopilot maybe\n", 1, "usage: autopilot on|off, autopilot skill LOW|MID|HIGH"},
        BadScript{"log \"unclosed\n", 1, "unclosed quote"},
        BadScript{"autopilot skill EXPERT\n", 1, "skill must be LOW, MID or HIGH, not EXPERT"},
        BadScript{"autopilot maybe\n", 1, "usage: autopilot on|off, autopilot skill LOW|MID|HIGH"},
        BadScript{"expect log-count \"x\" ~ 1\n", 1, "'~' is not a comparison"},
        BadScript{"expect sound heard \"button_click\"\n", 1, "sound takes played or playing"},
        BadScript{"expect sound played \"\"\n", 1, "a clip name must not be empty"},
        BadScript{"expect sound-count \"button_click\" == 1.5\n", 1, "N must be an integer"},
        BadScript{"expect music loud\n", 1, "music takes playing"},
        BadScript{"expect quality >= high\n", 1, "N must be a number"},
        BadScript{"expect cursor sideways\n", 1, "cursor takes locked, confined, free"},
        BadScript{"expect screen-sleep 0\n", 1, "screen-sleep takes never, system or a whole number"},
        BadScript{"expect listener deaf\n", 1, "listener takes paused or unpaused"},
        BadScript{"pref forget Gold\n", 1, "pref takes set or delete"},
        BadScript{"pref set bool Gold 1\n", 1, "a preference is an int, a float or a string"},
        BadScript{"pref set int Gold 1.5\n", 1, "an int preference takes a whole number"},
        BadScript{"pref set float Gold\n", 1, "too few words; usage: pref set"},
        BadScript{"tap 10 20 30\n", 1, "too many words; usage: tap X Y | tap OBJECT"},
        BadScript{"tap left 10\n", 1, "X must be a number, not 'left'"},
        BadScript{"tap Canvas/Go\n", 1, "OBJECT must be a path from the root"}));

TEST(ParseScript, ReportsEveryMalformedLineBeforeAnythingRuns) {
    std::vector<std::string> errors;
    auto script = parseScript("s.scn", "run 1\nbogus\nrun 1\nexpect scene\n", errors);
    EXPECT_FALSE(script);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("s.scn:2: ", 0), 0u);
    EXPECT_EQ(errors[1].rfind("s.scn:4: ", 0), 0u);
}

TEST(ParseScript, KeepsEachStepWithItsLineAndText) {
    std::vector<std::string> errors;
    auto script = parseScript("s.scn",
                              "#! --ads consent-required\n"
                              "# a comment\n"
                              "run 0.5   # half a second\n"
                              "\n"
                              "expect not scene Menu\r\n"
                              "run-until active \"/Canvas/Pause Button\" timeout 3\n"
                              "set @RunnerDemo RunnerDemo.playerName Ann Lee\n",
                              errors);
    // The message is evaluated only when the assertion fails, and then parseScript has left at
    // least one error, so front() has something to return.
    ASSERT_TRUE(script) << errors.front();
    // Checked with ASSERT because the steps are indexed below.
    ASSERT_EQ(script->steps.size(), 4u);
    EXPECT_EQ(script->steps[0].line, 3);
    // The text is cut at the end of the last word, so the blanks and the comment after it are
    // gone.
    EXPECT_EQ(script->steps[0].text, "run 0.5");
    EXPECT_EQ(script->steps[1].line, 5);
    // The carriage return counts as a blank and does not end up in the step's text.
    EXPECT_EQ(script->steps[1].text, "expect not scene Menu");
    EXPECT_EQ(script->steps[2].line, 6);
    EXPECT_EQ(script->steps[3].line, 7);
    // A launch line is no step: its words are for the runner's options.
    EXPECT_EQ(script->launchOptions, (std::vector<std::string>{"--ads", "consent-required"}));
}

TEST(ParseValue, TakesJsonElseTheTextItself) {
    EXPECT_EQ(parseValue("3"), nlohmann::json(3));
    EXPECT_EQ(parseValue("[1, 2]"), nlohmann::json::array({1, 2}));
    // A JSON string loses its quotes; the next case has none and is not JSON, yet gives a string
    // as well.
    EXPECT_EQ(parseValue("\"a b\""), nlohmann::json("a b"));
    EXPECT_EQ(parseValue("Ann Lee"), nlohmann::json("Ann Lee"));
    EXPECT_EQ(parseValue("true"), nlohmann::json(true));
    // What no reader of the game takes stays text, which the receiving field then refuses.
    EXPECT_EQ(parseValue("1e400"), nlohmann::json("1e400"));
    // A thousand nested arrays are well-formed JSON, but the engine's reader refuses them, so the
    // value falls back to text.
    EXPECT_TRUE(parseValue(std::string(1000, '[') + std::string(1000, ']')).is_string());
}

TEST(Vocabulary, NewCommandsJoinWithoutTouchingTheParser) {
    // Static, so that the name is registered once per process: repeating the test in one run would
    // otherwise trip the assert on a double name. The entry stays in the vocabulary for tests that
    // run later.
    static const CommandRegistrar kWave("test-wave", "test-wave", "a wave",
                                        [](const Args& args, const ParseContext&) -> Step {
                                            // Runs while the script is parsed, so extra words are
                                            // refused before any step has run.
                                            args.expectCount(0, "test-wave");
                                            // This inner function is the step itself; parsing only
                                            // stores it.
                                            return [](Session&) { return StepResult::done(); };
                                        });
    std::vector<std::string> errors;
    auto script = parseScript("s.scn", "test-wave\n", errors);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->steps.size(), 1u);
    // The help text is built from the same map, so a registered command is listed with no further
    // work.
    EXPECT_NE(Vocabulary::instance().helpText().find("test-wave"), std::string::npos);
}

}  // namespace
}  // namespace app
