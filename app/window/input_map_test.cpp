/*
 * Feeds SDL events to an InputMapper and checks what the game would read from the InputState. Each
 * test starts with a fresh pair, so no held key carries over.
 */
#include "app/window/input_map.h"

#include <gtest/gtest.h>

namespace window {
namespace {

TEST(InputMap, MovementKeysPushBothAxisPairsAndOppositesCancel) {
    eng::InputState state;
    InputMapper map;
    map.keyDown(SDLK_w, state);
    map.keyDown(SDLK_a, state);
    EXPECT_EQ(state.axis("Vertical"), 1);
    EXPECT_EQ(state.axis("Joystick Move Y"), 1);
    EXPECT_EQ(state.axis("Horizontal"), -1);
    EXPECT_EQ(state.axis("Joystick Move X"), -1);
    // A is still down, so -1 and +1 sum to 0; releasing A next leaves D's +1 alone.
    map.keyDown(SDLK_d, state);
    EXPECT_EQ(state.axis("Horizontal"), 0);
    map.keyUp(SDLK_a, state);
    EXPECT_EQ(state.axis("Horizontal"), 1);
    map.keyDown(SDLK_UP, state);  // two keys for one direction still make 1
    EXPECT_EQ(state.axis("Vertical"), 1);
    map.releaseAll(state);
    EXPECT_EQ(state.axis("Vertical"), 0);
    EXPECT_FALSE(state.key("w"));
}

TEST(InputMap, KeysArriveByNameAndVirtualButtonWhileAnyOfItsKeysIsHeld) {
    eng::InputState state;
    InputMapper map;
    map.keyDown(SDLK_LSHIFT, state);
    EXPECT_TRUE(state.key("left shift"));
    EXPECT_TRUE(state.key("Sprint"));
    map.keyDown(SDLK_c, state);
    map.keyDown(SDLK_LCTRL, state);
    // Left Ctrl still holds Crouch, so releasing C must not end it.
    map.keyUp(SDLK_c, state);
    EXPECT_TRUE(state.key("Crouch"));
    map.keyUp(SDLK_LCTRL, state);
    EXPECT_FALSE(state.key("Crouch"));
}

TEST(InputMap, MouseFiresZoomsAndLooks) {
    eng::InputState state;
    InputMapper map;
    EXPECT_TRUE(map.mouseDown(SDL_BUTTON_RIGHT, state));
    EXPECT_TRUE(state.pointer(1));
    EXPECT_TRUE(state.key("Fire2"));
    // The extra button has no entry in the binding table, so the mapper reports it as not handled.
    EXPECT_FALSE(map.mouseDown(SDL_BUTTON_X1, state));
    // At 0.1 per pixel, 10 and 5 pixels add up to 1.5, and -20 pixels become +2.
    map.mouseMotion(10, 0, state);
    map.mouseMotion(5, -20, state);
    EXPECT_FLOAT_EQ(state.axis("Mouse X"), 1.5f);
    EXPECT_FLOAT_EQ(state.axis("Mouse Y"), 2.0f);  // up the screen is up the axis
    state.beginFrame();
    EXPECT_EQ(state.axis("Mouse X"), 0);  // motion lasts its frame
}

}  // namespace
}  // namespace window
