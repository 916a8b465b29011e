/*
 * Translates SDL key, mouse and wheel events into calls on an eng::InputState. held_ is the
 * mapper's only memory: keyDown and keyUp change it first, then applyAxes rebuilds the movement
 * axes from it. Mouse buttons are not remembered here; releaseAll reads them back from the input
 * state.
 */
#include "app/window/input_map.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace window {

std::string keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // The cast to unsigned char is required, because std::tolower is undefined for negative
    // values, which a plain char can hold for non-ASCII names.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void InputMapper::keyDown(SDL_Keycode key, eng::InputState& state) {
    if (std::find(held_.begin(), held_.end(), key) != held_.end()) return;  // the desktop's key repeat
    held_.push_back(key);
    state.pressKey(keyName(key));
    for (const KeyBinding& b : kKeyBindings) {
        if (b.key == key && b.button) state.pressKey(b.button);
    }
    applyAxes(state);
}

void InputMapper::keyUp(SDL_Keycode key, eng::InputState& state) {
    // A release for a key not held is ignored, such as one arriving after releaseAll. Erasing
    // first also keeps the key from counting as its own holder below.
    if (std::erase(held_, key) == 0) return;
    state.releaseKey(keyName(key));
    for (const KeyBinding& b : kKeyBindings) {
        if (b.key != key || !b.button) continue;
        // Another held key may hold the same virtual button.
        bool stillHeld = std::any_of(kKeyBindings, std::end(kKeyBindings), [&](const KeyBinding& other) {
            return other.button && std::string_view(other.button) == b.button &&
                   std::find(held_.begin(), held_.end(), other.key) != held_.end();
        });
        if (!stillHeld) state.releaseKey(b.button);
    }
    applyAxes(state);
}

bool InputMapper::mouseDown(Uint8 sdlButton, eng::InputState& state) {
    for (const MouseBinding& b : kMouseBindings) {
        if (b.sdlButton != sdlButton) continue;
        state.pressPointer(b.pointer);
        state.pressKey(b.button);
        return true;
    }
    return false;
}

bool InputMapper::mouseUp(Uint8 sdlButton, eng::InputState& state) {
    for (const MouseBinding& b : kMouseBindings) {
        if (b.sdlButton != sdlButton) continue;
        state.releasePointer(b.pointer);
        state.releaseKey(b.button);
        return true;
    }
    return false;
}

void InputMapper::mouseMotion(float dxPixels, float dyPixels, eng::InputState& state) {
    // Several motions in one frame add up; screen y grows downward, the axis upward.
    state.pulseAxis("Mouse X", state.axis("Mouse X") + dxPixels * kMouseAxisPerPixel);
    state.pulseAxis("Mouse Y", state.axis("Mouse Y") - dyPixels * kMouseAxisPerPixel);
}

void InputMapper::wheel(float clicks, eng::InputState& state) {
    // Adds to the value already there, so several wheel events in one frame accumulate.
    state.pulseAxis("Mouse Scroll Wheel", state.axis("Mouse Scroll Wheel") + clicks * kWheelAxisPerClick);
}

void InputMapper::releaseAll(eng::InputState& state) {
    while (!held_.empty()) keyUp(held_.back(), state);
    // Goes through mouseUp so that the pointer button and its virtual button are released
    // together.
    for (const MouseBinding& b : kMouseBindings) {
        if (state.pointer(b.pointer)) mouseUp(b.sdlButton, state);
    }
}

// Recomputes both axes from all held keys instead of adjusting them. W with Up sums to 2 and is
// clamped to 1, A with D gives 0, and with nothing held the zeros are still written, which stops
// the movement.
void InputMapper::applyAxes(eng::InputState& state) const {
    float x = 0, y = 0;
    for (const KeyBinding& b : kKeyBindings) {
        if (!b.axis || std::find(held_.begin(), held_.end(), b.key) == held_.end()) continue;
        (std::string_view(b.axis) == "move x" ? x : y) += b.direction;
    }
    x = std::clamp(x, -1.0f, 1.0f);
    y = std::clamp(y, -1.0f, 1.0f);
    for (const char* axis : kMoveXAxes) state.setAxis(axis, x);
    for (const char* axis : kMoveYAxes) state.setAxis(axis, y);
}

}  // namespace window
