// Loads by build number, and the engine's refusal of scenes the build does not have: the
// menus name mission scenes that may be missing from a build.
#include "game/frontend/load_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"

namespace game {
namespace {

// Writes a tiny build of two scenes to a scratch folder and starts in the first, with the
// component under test on that scene's only object.
class LoadSceneTest : public testing::Test {
protected:
    LoadSceneTest() {
        std::filesystem::create_directories(folder / "scenes");
        // The position in this list is the build number: Menu is 0 and Level is 1.
        eng::writeFile(folder / "scenes" / "index.json", R"({"scenes": ["Menu", "Level"]})");
        eng::writeFile(folder / "scenes" / "Menu.json", R"({"objects": [{"name": "Loader"}]})");
        eng::writeFile(folder / "scenes" / "Level.json", R"({"objects": [{"name": "Ground"}]})");
        // Installed once the index and scene files are written, and before the first load, which
        // needs them.
        source = eng::installJsonSceneSource(engine);
        EXPECT_TRUE(engine.scenes().loadSceneNow("Menu"));
        // The component lives in Menu, so this pointer must not be used once Level has replaced
        // that scene.
        loader = &eng::SceneObject::find("Loader")->addComponent<loadScene>();
    }
    std::string scene() { return engine.scenes().activeScene().name(); }

    // Declared before the engine, which takes its content path from it.
    eng::ScratchFolder folder;
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = folder.path()}};
    std::unique_ptr<eng::JsonSceneSource> source;
    loadScene* loader = nullptr;
    eng::LogCapture log;
};

TEST_F(LoadSceneTest, ABuildNumberLoadsItsSceneAtTheEndOfTheFrame) {
    loader->sceneLoad(1);
    // The request alone changes nothing; the scene is replaced during the next frame.
    EXPECT_EQ(scene(), "Menu");
    engine.frame();
    EXPECT_EQ(scene(), "Level");
    EXPECT_EQ(engine.scenes().activeScene().buildIndex(), 1);
}

TEST_F(LoadSceneTest, ANumberOutsideTheBuildIsLoggedAndTheSceneStays) {
    // One past the last number and one below the first, the nearest values outside the build on
    // each side.
    for (int number : {2, -1}) loader->sceneLoad(number);
    engine.runFrames(3);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_TRUE(log.contains("Scene with build index 2 couldn't be loaded"));
    EXPECT_TRUE(log.contains("Scene with build index -1 couldn't be loaded"));
}

TEST_F(LoadSceneTest, MissionScenesMissingFromTheBuildAreRefusedByNameNowAndInTheBackground) {
    for (const char* missing : {"DeadZone", "CityOfDeath", "Death_Match", "TrainingEnv"}) {
        SCOPED_TRACE(missing);
        // Starts each name with an empty log, so the count below covers only its own two calls.
        log.clear();
        EXPECT_FALSE(engine.scenes().loadScene(missing));
        EXPECT_EQ(engine.scenes().loadSceneAsync(missing), nullptr);
        // One message from the direct load and one from the background load.
        EXPECT_EQ(log.count(std::string("Scene '") + missing + "' couldn't be loaded"), 2);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    }
    // Gives a load that was wrongly queued time to take effect before the scene is checked.
    engine.runFor(1.0);
    EXPECT_EQ(scene(), "Menu");
    // The object from Menu is still there, so the refusals did not clear the scene.
    EXPECT_TRUE(eng::SceneObject::find("Loader"));
}

}  // namespace
}  // namespace game
