/*
 * Rotates its object on each update by the unscaled speed, and exposes that speed through
 * reflection by name.
 */
#include "game/frontend/wepon_rotation.h"

#include "engine/core/transform.h"

namespace game {

void Wepon_rotation::update() {
    transform().rotate(eng::Vec3{0, 1, 0}, speed, eng::Space::World);
}

void Wepon_rotation::reflect(eng::Reflection<Wepon_rotation>& r) {
    r.field("speed", &Wepon_rotation::speed);
}

ENGINE_COMPONENT(Wepon_rotation);

}  // namespace game
