// What the player's finger reaches on the launch's screen (raycast.h): where a point of the
// screen falls on the canvas, and why a control cannot be pressed because something else is
// drawn over it. The runner's commands that act as the player refuse such a control.
#pragma once

#include <string>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"

namespace app {

// The launch's screen in pixels; headless it is the device's.
eng::Vec2 screenPixels();

// The canvas point under `pixel` of the screen (from its top left).
eng::Vec2 canvasPointAt(eng::Vec2 pixel);

// Why a finger put down on `object` would land on something else: the topmost raycast
// target at the centre of its rectangle is another control's or no control's. Empty when
// the finger reaches it, and for an object that is not placed (nothing says where it is, so
// nothing can be said to cover it).
std::string whyCovered(const eng::SceneObject& object);

}  // namespace app
