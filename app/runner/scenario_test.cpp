/*
 * Plays short scripts against a real Game built from a tiny scene in a temporary folder, then
 * checks the exit status, the error text and the state left behind. Each play() is a launch of its
 * own, but the data folder lasts for the whole test, so preferences saved by one launch are there
 * for the next. The start failure cases skip play() and start a Game directly with bad settings.
 */
#include "app/runner/scenario.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/runner/runner_demo.h"
#include "engine/core/scene_manager.h"

namespace app {
namespace {

// A content folder with one small scene and a data folder, both fresh for each test. On the
// canvas, Go and Hold are squares of 100 units at the bottom left, side by side 100 apart;
// the panel, shown 2 s after the start, covers the whole canvas.
constexpr const char* kTinyScene = R"({"objects": [
  {"name": "Demo", "components": [{"type": "RunnerDemo", "fields": {
     "greeting": "/Canvas/Greeting", "revealPanel": "/Canvas/Panel", "greetButton": "/Canvas/Go"}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Greeting", "components": [{"type": "Text", "fields": {"text": "Hi"}}]},
     {"name": "Go", "components": [
        {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0]}},
        {"type": "Image"},
        {"type": "Button", "fields": {
           "onClick": [{"target": "/Demo", "component": "RunnerDemo", "method": "OnGreet"}]}}]},
     {"name": "Hold", "components": [
        {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                          "anchoredPosition": [200, 0]}},
        {"type": "Image"},
        {"type": "PointerEvents", "fields": {
           "onPointerDown": [{"target": "/Demo", "component": "RunnerDemo", "method": "OnGreet"}],
           "onPointerClick": [{"target": "/Demo", "component": "RunnerDemo", "method": "OnGreet"}]}}]},
     {"name": "Panel", "active": false, "components": [
        {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image"}]}]}]})";

// Owns the folders of one test and the means to launch a game on them. The constructor writes the
// scene and the destructor removes everything.
class ScenarioTest : public testing::Test {
protected:
    ScenarioTest() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        root_ = std::filesystem::temp_directory_path() /
                ("runner-" + std::to_string(getpid()) + "-" + test->name());
        // An earlier process with the same id may have left a folder behind, and its saved
        // preferences would change the counts.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "content/scenes");
        // The unnamed stream closes at the end of this statement, so the scene is fully on disk
        // before a game reads it.
        std::ofstream(root_ / "content/scenes/Tiny.json") << kTinyScene;
    }
    ~ScenarioTest() override { std::filesystem::remove_all(root_); }

    GameSettings settings() const {
        GameSettings s;
        s.dataFolder = root_ / "data";
        s.contentFolder = root_ / "content";
        s.startScene = "Tiny";
        s.device = device_;
        return s;
    }

    // A phone on its side whose screen is twice the canvas: canvas units are pixels halved.
    void useLandscapePhone() {
        // Call this before play(): settings() copies the path when the game is made. At 2560 by
        // 1440 pixels the canvas is 1280 by 720 units.
        device_ = (root_ / "landscape.json").string();
        std::ofstream(device_) << R"({"screenWidth": 2560, "screenHeight": 1440})";
    }

    // Plays `text` in a launch of its own as the runner does; stderr lands in `errors`.
    ScriptRun play(const std::string& text, int resumeAfterLine = 0,
                   const std::function<void(Game&)>& after = nullptr) {
        std::vector<std::string> parseErrors;
        auto script = parseScript("tiny.scn", text, parseErrors);
        EXPECT_TRUE(script) << (parseErrors.empty() ? "" : parseErrors.front());
        // The EXPECT above records the failure but does not stop the function, so this return
        // keeps a missing script from being used below.
        if (!script) return {kExitMalformed, 0};
        // Made before the game so that it is there during the start, and destroyed after it. The
        // session only refers to both, so they must outlive it.
        eng::LogCapture log;
        Game game(settings());
        auto failure = game.start();
        EXPECT_FALSE(failure) << failure->message;
        if (failure) return {failure->exitStatus, 0};
        // One frame runs before the first step, which is why the clocks in these tests begin at
        // 1/60 s.
        game.engine().frame();
        Session session(game, log);
        // The capture surrounds the script alone, so `errors` holds nothing from parsing or
        // starting the game.
        testing::internal::CaptureStderr();
        ScriptRun run = runScript(*script, session, resumeAfterLine);
        errors = testing::internal::GetCapturedStderr();
        // Runs while the game still exists, after a failed script too. The game is gone once
        // play() returns, so state has to be copied out here.
        if (after) after(game);
        return run;
    }

    std::filesystem::path root_;
    std::string device_;
    std::string errors;
};

TEST_F(ScenarioTest, FailedExpectationStopsTheScriptNamingLineExpectationAndFinding) {
    // Starts at -1, which no click count can be, so a callback that never ran cannot pass for a
    // result.
    int savedClicks = -1;
    ScriptRun run =
        play("click /Canvas/Go\nexpect text /Canvas/Greeting == \"Hi\"\nclick /Canvas/Go\n", 0,
             [&](Game& game) { savedClicks = game.preferences().getInt(RunnerDemo::kClicksKey); });
    EXPECT_EQ(run.exitStatus, kExitExpectationFailed);
    EXPECT_EQ(errors, "tiny.scn:2: expect text /Canvas/Greeting == \"Hi\": found \"Clicked 1 time\"\n");
    EXPECT_EQ(savedClicks, 1);  // line 3 did not run
}

TEST_F(ScenarioTest, RelaunchStopsAtItsLineAndTheNextLaunchGoesOnAfterIt) {
    const std::string script =
        "click /Canvas/Go\nrelaunch\nclick /Canvas/Go\nexpect pref int RunnerDemoClicks == 2\n";
    ScriptRun first = play(script);
    EXPECT_EQ(first.exitStatus, kExitOk);
    EXPECT_EQ(first.relaunchAfterLine, 2);
    int quits = 0;
    // Read before the second launch ends, so its own quit is not in the number yet.
    ScriptRun second = play(script, first.relaunchAfterLine,
                            [&](Game& game) { quits = game.preferences().getInt(RunnerDemo::kQuitsKey); });
    EXPECT_EQ(second.exitStatus, kExitOk) << errors;
    EXPECT_EQ(second.relaunchAfterLine, 0);
    EXPECT_EQ(quits, 1);  // the first launch quit as the player's exit does
}

TEST_F(ScenarioTest, RunCountsScaledSecondsAndRunRealCountsRealOnes) {
    double scaled = 0, real = 0;
    // Copies both clocks while the game is alive; each play() below overwrites the last readings.
    auto measure = [&](Game& game) {
        scaled = game.engine().time().time;
        real = game.engine().time().unscaledTime;
    };
    // Both clocks start at one frame (1/60 s) in.
    play("call @RunnerDemo RunnerDemo.SetTimeScale 0.5\nrun 1\n", 0, measure);
    // At half speed one scaled second takes two real ones, hence 1 and 2, each with the first
    // frame on top.
    EXPECT_NEAR(scaled, 1 + 1.0 / 60, 1e-6);
    EXPECT_NEAR(real, 2 + 1.0 / 60, 1e-6);
    play("call @RunnerDemo RunnerDemo.Pause\nrun-real 1\n", 0, measure);
    // With the time scale at 0 the scaled clock stays where the first frame left it, while the
    // real one moves on by a second.
    EXPECT_NEAR(scaled, 1.0 / 60, 1e-6);
    EXPECT_NEAR(real, 1 + 1.0 / 60, 1e-6);
}

TEST_F(ScenarioTest, TypeFieldNamesWhatTheFieldRefersToWhileItLives) {
    // Both lines look at the same panel, once through the field and once by its path. It is
    // inactive because its 2 seconds have not passed.
    EXPECT_EQ(play("expect inactive @RunnerDemo.revealPanel\nexpect inactive /Canvas/Panel\n").exitStatus,
              kExitOk)
        << errors;
    // A cleared field must fail the expectation instead of counting as an inactive object.
    ScriptRun run =
        play("set @RunnerDemo RunnerDemo.revealPanel null\nexpect inactive @RunnerDemo.revealPanel\n");
    EXPECT_EQ(run.exitStatus, kExitExpectationFailed);
    EXPECT_NE(errors.find("@RunnerDemo.revealPanel refers to nothing"), std::string::npos) << errors;
}

TEST_F(ScenarioTest, SetRefusesAReferenceToNothingAndLeavesTheField) {
    bool kept = false;
    ScriptRun run = play("set @RunnerDemo RunnerDemo.revealPanel /Canvas/Nowhere\n", 0, [&](Game& game) {
        eng::SceneObject* demo = game.engine().scenes().activeScene().findByPath("Demo");
        // The field is read as a truth value: it is still set if the refused `set` did not clear
        // it.
        kept = demo && demo->getComponent<RunnerDemo>()->revealPanel;
    });
    EXPECT_EQ(run.exitStatus, kExitExpectationFailed);
    EXPECT_TRUE(kept);
    EXPECT_NE(errors.find("RunnerDemo.revealPanel: reference '/Canvas/Nowhere' names no object"),
              std::string::npos)
        << errors;
}

TEST_F(ScenarioTest, DumpWritesTheLoadedScenesIntoTheDataFolder) {
    // The relative path lands under the data folder. This is an ASSERT because the rest of the
    // test reads the file.
    ASSERT_EQ(play("click /Canvas/Go\ndump dumps/now.json\n").exitStatus, kExitOk) << errors;
    std::ifstream in(root_ / "data/dumps/now.json");
    eng::Json dump = eng::Json::parse(in, nullptr, false);
    // The lookups below index into the dump, so the test ends here if it is not an object.
    ASSERT_TRUE(dump.is_object());
    const eng::Json& scene = dump["scenes"][0];
    EXPECT_EQ(scene["name"], "Tiny");
    const eng::Json& demo = scene["objects"][0];
    EXPECT_EQ(demo["name"], "Demo");
    EXPECT_EQ(demo["components"][0]["fields"]["clicks"], 1);
}

// Each row is a launch of its own with the clicks it must leave. Pixels are halved to canvas
// units: "tap 500 1439" falls at 250 across, inside Hold (200 to 300), and its press and click
// make 2. "tap 300 1340" falls at 150, in the gap after Go (0 to 100), and makes 0. "tap 2560 50"
// is refused because the last column is 2559. "run 2.1" outlasts the 2 seconds before the panel
// shows.
TEST_F(ScenarioTest, TheFingerReachesWhatIsOnTopAndAReleaseThePressedObject) {
    struct Case {
        const char* script;
        int clicks;           // OnGreet calls: one for a button's click, a press and a click on Hold
        const char* failure;  // empty when the script passes
    } cases[] = {
        {"press /Canvas/Hold\nrelease /Canvas/Hold\n", 2, ""},
        {"press /Canvas/Hold\nrelease /Canvas/Go\n", 1, ""},
        {"press /Canvas/Go\n", 0, "'Canvas/Go' has no PointerEvents"},
        {"press /Canvas/Hold\npress /Canvas/Hold\n", 1, "the pointer is still down on 'Canvas/Hold'"},
        {"release /Canvas/Hold\n", 0, "the pointer is not down on anything"},
        // Pixels from the screen's top left: Go is at 0 to 200 across and 1240 to 1440 down.
        {"tap 100 1340\n", 1, ""},
        {"tap 500 1439\n", 2, ""},
        {"tap /Canvas/Hold\n", 2, ""},
        {"tap 300 1340\ntap 1200 600\n", 0, ""},
        {"tap 2560 50\n", 0, "(2560, 50) is off the screen, which is 2560 by 1440 pixels"},
        {"tap /Canvas/Greeting\n", 0, "'Canvas/Greeting' is not placed on the screen"},
        {"press /Canvas/Hold\ntap 100 1340\n", 1, "the pointer is still down on 'Canvas/Hold'"},
        // Under the panel, the finger lands on the panel, and the runner will not reach past it.
        {"run 2.1\ntap 100 1340\ntap /Canvas/Hold\n", 0, ""},
        {"run 2.1\nclick /Canvas/Go\n", 0, "'Canvas/Go' is covered by 'Canvas/Panel' at canvas (50, 670)"},
        {"run 2.1\npress /Canvas/Hold\n", 0, "'Canvas/Hold' is covered by 'Canvas/Panel' at canvas (250, 670)"},
    };
    useLandscapePhone();
    for (const Case& c : cases) {
        std::filesystem::remove_all(root_ / "data");  // the demo saves its clicks
        int clicks = -1;
        ScriptRun run = play(c.script, 0, [&](Game& game) {
            clicks =
                game.engine().scenes().activeScene().findByPath("Demo")->getComponent<RunnerDemo>()->clicks;
        });
        // Checked for failing scripts too, since steps before the failure still count: the second
        // press on Hold is refused, but the first has made 1.
        EXPECT_EQ(clicks, c.clicks) << c.script;
        // An empty failure text marks a script that must pass.
        if (*c.failure) {
            EXPECT_EQ(run.exitStatus, kExitExpectationFailed) << c.script;
            // Looks for a part of the text, because the line printed also carries the file, the
            // line number and the command.
            EXPECT_NE(errors.find(c.failure), std::string::npos) << errors;
        } else {
            EXPECT_EQ(run.exitStatus, kExitOk) << c.script << errors;
        }
    }
}

// One start that must fail: the scene and device asked for, the exit status, and a piece of the
// message to look for.
struct BadStart {
    std::string scene;
    std::string device;
    int exitStatus;
    std::string message;
};

// Names the case by what it expects, in test listings.
void PrintTo(const BadStart& c, std::ostream* out) {
    *out << c.message;
}

// Takes the folders and settings from ScenarioTest and adds one BadStart per run.
class StartFailures : public ScenarioTest, public testing::WithParamInterface<BadStart> {};

TEST_P(StartFailures, NameWhatIsMissing) {
    GameSettings s = settings();
    // Only the scene and the device are replaced; the folders stay valid, so they cannot be the
    // cause of the failure.
    s.startScene = GetParam().scene;
    s.device = GetParam().device;
    Game game(s);
    auto failure = game.start();
    // Must stop the test when the start succeeds, as the next lines read through `failure`.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->exitStatus, GetParam().exitStatus);
    EXPECT_NE(failure->message.find(GetParam().message), std::string::npos) << failure->message;
    // `game` is still in scope here, so a failed start has to clear both the game and the engine
    // itself, without waiting for the destructor.
    EXPECT_FALSE(Game::exists());
    EXPECT_FALSE(eng::Engine::exists());
}

// The first row asks for a scene the fixture never wrote. The second keeps the Tiny scene, which
// exists, so the unknown device is what stops it.
INSTANTIATE_TEST_SUITE_P(Table, StartFailures,
                         testing::Values(BadStart{"Nope", "", kExitMalformed, "no scene 'Nope'"},
                                         BadStart{"Tiny", "no-such-device", kExitMalformed,
                                                  "no-such-device"}));

}  // namespace
}  // namespace app
