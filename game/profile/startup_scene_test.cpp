// The shipped start-up scene, loaded from content/ through the real content loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"
#include "game/profile/xml_helper.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

std::filesystem::path shippedContent() {
    return testsupport::shippedContent();
}

TEST(StartupScene, FreshDataFolderGetsAProfileAndBothServicesSurviveTheNextScene) {
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.contentFolder = shippedContent()}};
    auto source = eng::installJsonSceneSource(engine);
    // Set up before the load so that it catches the load's own messages; the first of them is
    // printed if loading fails.
    eng::LogCapture log;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Startup")) << (log.lines().empty() ? "" : log.lines()[0].text);

    // Checked before a frame is run: the load alone must have stored a default profile in the
    // empty data folder.
    EXPECT_EQ(Prefs::get(Prefs::save), Helper::Serialize(SaveState{}));
    ASSERT_TRUE(SaveManager::Instance);
    ASSERT_TRUE(SoundManager::Instance);
    // Instance is set in awake, but _audio is fetched in start, which needs this frame.
    engine.frame();
    EXPECT_TRUE(SoundManager::Instance->_audio);

    // The next scene is empty, so an Instance still set after the switch belongs to an object that
    // outlived its own scene.
    engine.scenes().registerScene("Next", [](eng::Scene&) {});
    engine.scenes().loadScene("Next");
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), "Next");
    EXPECT_TRUE(SaveManager::Instance);
    EXPECT_TRUE(SoundManager::Instance);
    EXPECT_EQ(log.count("SaveManager"), 0);
}

}  // namespace
}  // namespace game
