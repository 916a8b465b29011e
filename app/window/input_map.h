// How a keyboard and mouse play the game: the one table of keys, buttons and axes. Every key
// also reaches the game by its own name ("w", "left shift", "escape"); the table adds the
// named virtual buttons and axes the game reads. Movement keys drive both "Horizontal" /
// "Vertical" and the movement stick's "Joystick Move X" / "Joystick Move Y"; mouse motion
// drives "Mouse X" / "Mouse Y" for the frame it happened in.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace window {

struct KeyBinding {
    SDL_Keycode key;
    const char* button;  // a virtual button held with the key, or null
    const char* axis;    // an axis pair the key pushes, or null: "move x" or "move y"
    float direction;     // -1 or +1 along that axis
};

inline constexpr KeyBinding kKeyBindings[] = {
    {SDLK_w, nullptr, "move y", +1},       {SDLK_UP, nullptr, "move y", +1},
    {SDLK_s, nullptr, "move y", -1},       {SDLK_DOWN, nullptr, "move y", -1},
    {SDLK_d, nullptr, "move x", +1},       {SDLK_RIGHT, nullptr, "move x", +1},
    {SDLK_a, nullptr, "move x", -1},       {SDLK_LEFT, nullptr, "move x", -1},
    {SDLK_SPACE, "Jump", nullptr, 0},      {SDLK_c, "Crouch", nullptr, 0},
    {SDLK_LCTRL, "Crouch", nullptr, 0},    {SDLK_r, "Reload", nullptr, 0},
    {SDLK_q, "Switch Weapon", nullptr, 0}, {SDLK_LSHIFT, "Sprint", nullptr, 0},
    {SDLK_ESCAPE, "Cancel", nullptr, 0},   {SDLK_RETURN, "Submit", nullptr, 0},
};

// The axes each pair drives.
inline constexpr const char* kMoveXAxes[] = {"Horizontal", "Joystick Move X"};
inline constexpr const char* kMoveYAxes[] = {"Vertical", "Joystick Move Y"};

// Mouse buttons: SDL's left, middle, right are the game's pointer buttons 0, 2, 1, held with
// these virtual buttons (fire, and zoom on the right).
struct MouseBinding {
    Uint8 sdlButton;
    int pointer;
    const char* button;
};
inline constexpr MouseBinding kMouseBindings[] = {
    {SDL_BUTTON_LEFT, 0, "Fire1"}, {SDL_BUTTON_RIGHT, 1, "Fire2"}, {SDL_BUTTON_MIDDLE, 2, "Fire3"}};

// Axis units per pixel of motion, and per wheel click.
inline constexpr float kMouseAxisPerPixel = 0.1f;
inline constexpr float kWheelAxisPerClick = 0.1f;

// The engine's name of a key: SDL's name in lower case ("Left Shift" -> "left shift").
std::string keyName(SDL_Keycode key);

// Turns device events into the game's input state, and remembers which movement keys are
// held so that opposite keys cancel and letting one go leaves the other's push.
class InputMapper {
public:
    void keyDown(SDL_Keycode key, eng::InputState& state);
    void keyUp(SDL_Keycode key, eng::InputState& state);
    // False when the button is not one the game knows.
    bool mouseDown(Uint8 sdlButton, eng::InputState& state);
    bool mouseUp(Uint8 sdlButton, eng::InputState& state);
    void mouseMotion(float dxPixels, float dyPixels, eng::InputState& state);
    void wheel(float clicks, eng::InputState& state);
    // Everything let go (the window lost focus).
    void releaseAll(eng::InputState& state);

private:
    void applyAxes(eng::InputState& state) const;
    std::vector<SDL_Keycode> held_;
};

}  // namespace window
