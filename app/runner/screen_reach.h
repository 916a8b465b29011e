// What the player's finger can reach on the launch's screen: the runner's commands that act
// as the player refuse a control something else is drawn over (raycast.h).
#pragma once

#include <string>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"

namespace app {

// The running launch's screen, in pixels.
eng::Vec2 screenSize();

// Why a finger put down on `object` would land on something else: the topmost raycast
// target at the centre of its rectangle belongs to another control or to none. Empty when
// the finger reaches it, and for an object that is not placed on the screen (nothing says
// where it is, so nothing can be said to cover it).
std::string whyCovered(const eng::SceneObject& object);

}  // namespace app
