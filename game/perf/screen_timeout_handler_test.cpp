/*
 * Checks the sleep timeout over a run and the rule that one handler survives. Handlers are created
 * in a scene, the engine runs frames so that they start, and the tests then read the screen
 * service and the shared instance slot.
 */
#include "game/perf/screen_timeout_handler.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"

namespace game {
namespace {

class ScreenTimeoutHandlerTest : public testing::Test {
protected:
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine;
};

TEST_F(ScreenTimeoutHandlerTest, KeepsTheScreenAwakeAndGivesTheTimeoutBackAtQuit) {
    eng::SceneObject::create("ScreenTimeout").addComponent<ScreenTimeoutHandler>();
    engine.frame();
    EXPECT_EQ(services.screen().sleepTimeout(), eng::Screen::kNeverSleep);
    // Quit is sent by hand, as running frames alone does not trigger onApplicationQuit.
    engine.sendApplicationQuit();
    EXPECT_EQ(services.screen().sleepTimeout(), eng::Screen::kSystemSetting);
}

TEST_F(ScreenTimeoutHandlerTest, TheFirstOfTwoInOneSceneStaysAndALaterOneLeaves) {
    ScreenTimeoutHandler& first = eng::SceneObject::create("First").addComponent<ScreenTimeoutHandler>();
    ScreenTimeoutHandler& second = eng::SceneObject::create("Second").addComponent<ScreenTimeoutHandler>();
    // A Ref turns false once its object is destroyed, so the check after the frame is valid where
    // a plain pointer or reference would dangle.
    eng::Ref<eng::SceneObject> secondObject = &second.gameObject();
    engine.frame();
    EXPECT_EQ(ScreenTimeoutHandler::instance.get(), &first);
    EXPECT_FALSE(secondObject) << "the second destroys its own object";
    // The persistent scene is what carries the first handler through the load of "Next" below.
    EXPECT_EQ(&first.gameObject().scene(), &engine.scenes().persistentScene());
    // A later scene's copy leaves too, and the first keeps the screen awake.
    engine.scenes().registerScene("Next", [](eng::Scene& scene) {
        scene.createObject("Third").addComponent<ScreenTimeoutHandler>();
    });
    engine.scenes().loadScene("Next");
    // These frames let the load take place and the third handler wake, find the slot taken and
    // remove its object.
    engine.runFrames(2);
    EXPECT_EQ(ScreenTimeoutHandler::instance.get(), &first);
    EXPECT_EQ(eng::SceneObject::find("Third"), nullptr);
    EXPECT_EQ(services.screen().sleepTimeout(), eng::Screen::kNeverSleep);
}

}  // namespace
}  // namespace game
