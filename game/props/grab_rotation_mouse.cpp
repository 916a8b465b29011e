/*
 * Turns the object by the pointer axis while the PointerEvents found at start reports a press;
 * without that component it logs an error once and every update returns early.
 */
#include "game/props/grab_rotation_mouse.h"

#include "engine/input/input.h"
#include "engine/services/log.h"

namespace game {

void GrabRotationMouse::start() {
    pointer_ = getComponent<eng::PointerEvents>();
    if (!pointer_) {
        eng::Log::error("GrabRotationMouse: " + gameObject().path() + " has no PointerEvents to be dragged by");
    }
}

void GrabRotationMouse::update() {
    if (!pointer_ || !pointer_->isPressed()) return;
    // Not scaled by frame time, because the axis already holds this frame's movement: 2 units at
    // speed 10 turn 20 degrees.
    const float degrees = eng::Input::getAxis(kPointerAxis) * rotationSpeed;
    transform().rotate(-eng::math::kUp, degrees, eng::Space::Self);
}

void GrabRotationMouse::reflect(eng::Reflection<GrabRotationMouse>& r) {
    r.field("rotationSpeed", &GrabRotationMouse::rotationSpeed);
}

ENGINE_COMPONENT(GrabRotationMouse);

}  // namespace game
