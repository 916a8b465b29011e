/*
 * Drives the kit through a real engine and checks the bar and text while a load runs, the scene
 * switch, and the loads that are refused or fail. The fixture writes a small content folder,
 * installs it as the scene source and starts in "Start", so a test has just to call LoadScene and
 * step the engine. LoadScene merely begins a load: progress, failure and the switch come as frames
 * run. The last test uses no content folder and registers its scene in code.
 */
#include "kits/loading_screen/loading_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "tests/support/source_tree.h"

namespace loading_screen {
namespace {

using testsupport::sourceTree;

std::filesystem::path shippedTemplate() {
    return sourceTree() / "content" / "templates" / "LoadingScreen.json";
}

// A content folder with the shipped loading-screen template, a start scene, a scene to go
// to and one that cannot be built.
class LoadingScreenTest : public testing::Test {
protected:
    // The files are written before the source is installed and "Start" is loaded from them.
    // "Broken" is listed in the index, so its name is accepted and the load fails later, on the
    // component type.
    LoadingScreenTest() {
        std::filesystem::create_directories(folder / "scenes");
        std::filesystem::create_directories(folder / "templates");
        std::filesystem::copy_file(shippedTemplate(), folder / "templates" / "LoadingScreen.json");
        eng::writeFile(folder / "scenes" / "index.json", R"({"scenes": ["Start", "Next", "Broken"]})");
        eng::writeFile(folder / "scenes" / "Start.json", R"({"objects": [{"name": "Menu"}]})");
        eng::writeFile(folder / "scenes" / "Next.json", R"({"objects": [{"name": "Level"}]})");
        eng::writeFile(folder / "scenes" / "Broken.json",
                       R"({"objects": [{"name": "Level", "components": [{"type": "NoSuchThing"}]}]})");
        source = eng::installJsonSceneSource(engine);
        EXPECT_TRUE(engine.scenes().loadSceneNow("Start"));
    }
    std::string scene() { return engine.scenes().activeScene().name(); }

    // Declaration order matters: the engine takes its content path from the folder, and
    // destruction runs backwards, so the source goes before the engine and the engine before the
    // folder.
    eng::ScratchFolder folder;
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = folder.path()}};
    std::unique_ptr<eng::JsonSceneSource> source;
    eng::LogCapture log;
};

TEST_F(LoadingScreenTest, TheBarAndPercentageFollowTheLoadUntilTheSceneSwitches) {
    ASSERT_TRUE(LoadingScreen::LoadScene("Next"));
    ASSERT_TRUE(LoadingScreen::Instance);
    LoadingScreen& screen = *LoadingScreen::Instance;
    ASSERT_TRUE(screen.panel && screen.progressBar && screen.progressText);
    EXPECT_TRUE(screen.panel->activeInHierarchy());
    EXPECT_EQ(screen.progressText->text, "0%");

    engine.runFor(0.25);
    EXPECT_EQ(scene(), "Start");
    EXPECT_GT(screen.shownProgress(), 0.3f);
    EXPECT_LT(screen.shownProgress(), 0.7f);
    EXPECT_FLOAT_EQ(screen.progressBar->normalizedValue(), screen.shownProgress());
    // The int cast drops the fraction as the floor in show() does: 0.456 reads "45%".
    EXPECT_EQ(screen.progressText->text, std::to_string(int(screen.shownProgress() * 100)) + "%");

    EXPECT_TRUE(engine.runUntil([&] { return scene() == "Next"; }, 1.0));
    EXPECT_FALSE(LoadingScreen::Instance);  // it went with the scene it was made in
}

TEST_F(LoadingScreenTest, ASecondLoadWhileOneRunsIsRefused) {
    ASSERT_TRUE(LoadingScreen::LoadScene("Next"));
    // One frame leaves the first load unfinished, so the second call returns before it asks the
    // engine for anything.
    engine.frame();
    EXPECT_FALSE(LoadingScreen::LoadScene("Start"));
    EXPECT_TRUE(log.contains("LoadingScreen: 'Start' not loaded: 'Next' is still loading"));
    engine.runFor(1.0);
    EXPECT_EQ(scene(), "Next");
}

TEST_F(LoadingScreenTest, ASceneOutsideTheBuildIsRefusedByNameAndNothingShows) {
    for (const char* missing : {"DeadZone", "CityOfDeath", "Death_Match", "TrainingEnv"}) {
        SCOPED_TRACE(missing);
        // The null load ends LoadScene before liveOrMade() runs, which is why no screen is made at
        // all.
        EXPECT_FALSE(LoadingScreen::LoadScene(missing));
        EXPECT_TRUE(log.contains(std::string("Scene '") + missing + "' couldn't be loaded"));
    }
    engine.runFor(1.0);
    EXPECT_EQ(scene(), "Start");
    EXPECT_FALSE(LoadingScreen::Instance);
    EXPECT_EQ(eng::SceneObject::find("LoadingScreen(Clone)"), nullptr);
}

TEST_F(LoadingScreenTest, ASceneThatCannotBeBuiltHidesThePanelAndAllowsTheNextLoad) {
    ASSERT_TRUE(LoadingScreen::LoadScene("Broken"));
    engine.runFor(1.0);
    EXPECT_EQ(scene(), "Start");
    EXPECT_TRUE(log.contains("NoSuchThing"));
    ASSERT_TRUE(LoadingScreen::Instance);
    EXPECT_FALSE(LoadingScreen::Instance->panel->activeSelf());
    // A failed load is done as well, so isLoading() is false again and the old load does not block
    // this one.
    EXPECT_TRUE(LoadingScreen::LoadScene("Next"));
    engine.runFor(1.0);
    EXPECT_EQ(scene(), "Next");
}

TEST(LoadingScreenWithoutContent, LoadsBehindABareScreen) {
    eng::Engine engine{{.framesPerSecond = 50}};
    engine.scenes().registerScene("Next", [](eng::Scene&) {});
    ASSERT_TRUE(LoadingScreen::LoadScene("Next"));
    ASSERT_TRUE(LoadingScreen::Instance);
    // A bare screen has no panel, bar or text, so the load must run with these references unset.
    EXPECT_FALSE(LoadingScreen::Instance->panel);
    engine.runFor(1.0);
    EXPECT_EQ(engine.scenes().activeScene().name(), "Next");
}

}  // namespace
}  // namespace loading_screen
