/*
 * Holds and releases the arrows over a counted number of frames and compares the scroll view's
 * position with the number of steps taken. The list starts in the middle, at 0.5, leaving room
 * both ways.
 */
#include "game/frontend/scroll_rect_script.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {
namespace {

class ScrollRectScriptTest : public testing::Test {
protected:
    ScrollRectScriptTest() {
        eng::SceneObject& list = eng::SceneObject::create("List");
        view = &list.addComponent<eng::ScrollRect>();
        view->setHorizontalNormalizedPosition(0.5f);
        script = &list.addComponent<ScrollRectScript>();
        engine.frame();  // the script finds its scroll view on its first frame
    }
    float position() const { return view->horizontalNormalizedPosition(); }

    eng::Engine engine{{.framesPerSecond = 50}};
    eng::ScrollRect* view;
    ScrollRectScript* script;
};

TEST_F(ScrollRectScriptTest, AHeldArrowMovesOneStepEveryFrameUntilReleased) {
    script->RightUp();
    engine.runFrames(10);
    // Ten steps of 0.01 down from 0.5; the tolerance absorbs the rounding of repeated float
    // additions.
    EXPECT_NEAR(position(), 0.4f, 1e-5);
    script->RightDown();
    engine.runFrames(10);
    EXPECT_NEAR(position(), 0.4f, 1e-5);

    script->LeftUp();
    engine.runFrames(5);
    EXPECT_NEAR(position(), 0.45f, 1e-5);
    // Both held: the right arrow wins.
    script->RightUp();
    // Five steps back from 0.45, though the left arrow is still held.
    engine.runFrames(5);
    EXPECT_NEAR(position(), 0.4f, 1e-5);
}

TEST_F(ScrollRectScriptTest, TheScrollViewStopsTheListAtItsEnd) {
    script->RightUp();
    // 80 steps would cover 0.8, more than the 0.5 there is.
    engine.runFrames(80);
    EXPECT_EQ(position(), 0);
    script->RightDown();
    script->LeftUp();
    engine.runFrames(3);
    // Three steps up from exactly 0: the surplus steps were not saved up.
    EXPECT_NEAR(position(), 0.03f, 1e-5);
}

}  // namespace
}  // namespace game
