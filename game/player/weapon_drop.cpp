#include "game/player/weapon_drop.h"

#include "engine/core/engine.h"

namespace game {

eng::Routine WeaponDrop::DestroyWeapon(float delay) {
    co_await eng::seconds(delay);
    eng::destroy(&gameObject());
}

void WeaponDrop::onTriggerEnter(eng::Collider&) {}

void WeaponDrop::reflect(eng::Reflection<WeaponDrop>& r) {
    r.field("ammoAmount", &WeaponDrop::ammoAmount).field("pickedUp", &WeaponDrop::pickedUp);
}

ENGINE_COMPONENT(WeaponDrop);

}  // namespace game
