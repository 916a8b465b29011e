/*
 * On each physics step tries a small move for the held key and puts the old position back if local
 * z ends up out of range.
 */
#include "game/props/move_cam_forward.h"

#include "engine/input/input.h"

namespace game {

void MoveCamForward::fixedUpdate() {
    z = transform().localPosition().z;
    const float step = kStepPerSpeed * speed;
    // Returns only if the step was taken: at z 9.995 a step of 0.01 would pass 10, so a held back
    // key moves the rig to 9.985.
    if (eng::Input::getKey(kForwardKey) && stepWithinRange(step)) return;
    if (eng::Input::getKey(kBackwardKey)) stepWithinRange(-step);
}

bool MoveCamForward::stepWithinRange(float distance) {
    eng::Transform& t = transform();
    const eng::Vec3 before = t.localPosition();
    t.translate({0, 0, distance}, eng::Space::Self);
    // Measured after the move, because on a rotated rig local z does not change by `distance`.
    const float produced = t.localPosition().z;
    if (produced >= minZ && produced <= maxZ) return true;
    t.setLocalPosition(before);
    return false;
}

void MoveCamForward::reflect(eng::Reflection<MoveCamForward>& r) {
    r.field("minZ", &MoveCamForward::minZ)
        .field("maxZ", &MoveCamForward::maxZ)
        .field("speed", &MoveCamForward::speed)
        .field("z", &MoveCamForward::z);
}

ENGINE_COMPONENT(MoveCamForward);

}  // namespace game
