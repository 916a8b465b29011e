/*
 * Drives scripted events through a real engine frame and checks what Input and Cursor then report.
 * Each test queues events first, runs one or more frames so that the system polls the script, and
 * reads the results afterwards or from a component's update. Because the script lets one input
 * change once a frame, a press with its release or a whole touch is expected to spread over
 * consecutive frames. Input and Cursor are static, so the tests also rely on the system clearing
 * them.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace eng {
namespace {

// Reads the keys in update, as game code does, one line per frame.
class KeyReader : public Component {
public:
    // One entry per update, empty when nothing is held or changed, so the list shows which frame
    // each edge fell in.
    std::vector<std::string> frames;
    void update() override {
        std::string s;
        if (Input::getKeyDown("space")) s += "down ";
        if (Input::getKey("space")) s += "held ";
        if (Input::getKeyUp("space")) s += "up ";
        frames.push_back(s);
    }
};
ENGINE_COMPONENT(KeyReader);

// The order of the members matters: the system keeps references to the engine and the script, so
// it is declared last and destroyed first.
class InputTest : public testing::Test {
protected:
    Engine engine;
    ScriptedInputSource script;
    InputSystem system{engine, script};
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrameOfUpdates) {
    KeyReader& reader = SceneObject::create("Reader").addComponent<KeyReader>();
    script.keyDown("Space");  // names match whatever their case
    engine.runFrames(2);
    script.keyUp("space");
    engine.runFrames(2);
    // Down and up are queued together but land in separate frames, so the three frames read "down
    // held ", "up " and an empty line.
    script.pressKey("space");
    engine.runFrames(3);
    EXPECT_EQ(reader.frames,
              (std::vector<std::string>{"down held ", "held ", "up ", "", "down held ", "up ", ""}));
}

TEST_F(InputTest, PointerButtonsHaveTheirOwnEdges) {
    script.click(0);
    script.pointerDown(1);
    // Button 0 goes down and its up waits, while button 1's down, queued after that up, is not
    // held back and lands in this same frame.
    engine.frame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::anyKeyDown());
    engine.frame();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_FALSE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::getMouseButton(1));
    // 7 is the highest button with a bit of its own; it was simply not pressed.
    EXPECT_FALSE(Input::getMouseButton(7));
    EXPECT_FALSE(Input::getMouseButton(40));  // out of range reads as released
}

TEST_F(InputTest, AxesHoldUntilSetAgainAndPulsesLastOneFrame) {
    script.setAxis("Joystick Move Y", 0.75f);
    script.pulseAxis("Mouse X", 4);
    engine.frame();
    EXPECT_EQ(Input::getAxis("Joystick Move Y"), 0.75f);
    EXPECT_EQ(Input::getAxis("Mouse X"), 4);
    EXPECT_EQ(Input::getAxis("mouse x"), 0);  // axis names are exact
    EXPECT_EQ(Input::getAxis("Mouse Scroll Wheel"), 0);
    // The second frame queues nothing new: the held axis keeps its value while the pulse is gone.
    engine.frame();
    EXPECT_EQ(Input::getAxis("Joystick Move Y"), 0.75f);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0);
    script.setAxis("Joystick Move Y", 0);
    engine.frame();
    EXPECT_EQ(Input::getAxis("Joystick Move Y"), 0);
}

TEST_F(InputTest, TouchesMoveThroughTheirPhases) {
    // Three events for one finger take three frames. The touch is still counted in the frame it
    // ends and gone in the fourth.
    script.touchBegin(3, {100, 200});
    script.touchMove(3, {110, 195});
    script.touchEnd(3);
    std::vector<TouchPhase> phases;
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        engine.frame();
        counts.push_back(Input::touchCount());
        // getTouch needs an index below touchCount(), so the two empty frames at the end add no
        // phase.
        if (Input::touchCount() > 0) phases.push_back(Input::getTouch(0).phase);
        if (i == 1) {
            // The move lands in the second frame: (110, 195) minus (100, 200).
            EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(10, -5));
        }
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(InputTest, CursorStateIsKeptAndEachSystemStartsAndLeavesClean) {
    Cursor::setLockState(CursorLockMode::Locked);
    Cursor::setVisible(false);
    script.keyDown("w");
    engine.frame();
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_TRUE(Input::getKey("W"));

    {
        // Making a second system is enough to clear the shared state, so the lock, the hidden
        // cursor and the held key from above are gone before a frame runs.
        InputSystem fresh(engine, script);
        EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
        EXPECT_TRUE(Cursor::visible());
        EXPECT_FALSE(Input::getKey("w"));
        script.keyDown("w");
        engine.frame();
        // Changed again on purpose, so that the check after the block proves the destructor resets
        // the cursor too.
        Cursor::setLockState(CursorLockMode::Confined);
    }
    // Gone: nothing it fed is left for later readers.
    EXPECT_FALSE(Input::getKey("w"));
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
}

}  // namespace
}  // namespace eng
