/*
 * Gives a dropped gun's rounds to the player's weapon in hand, then destroys the drop. Enabled
 * drops add themselves to one shared list and leave it when disabled, so the list holds raw
 * pointers to enabled drops only.
 */
#include "game/player/weapon_drop.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/weapon_handler.h"

namespace game {

eng::Routine WeaponDrop::DestroyWeapon(float delay) {
    co_await eng::seconds(delay);
    eng::destroy(&gameObject());
}

// The player walking in takes the rounds for the weapon in hand.
void WeaponDrop::onTriggerEnter(eng::Collider& other) {
    if (pickedUp || !other.gameObject().getComponent<FirstPersonPlayer>()) return;
    PlayerArsenal* arsenal = PlayerArsenal::instance.get();
    WeaponHandler* inHand = arsenal ? arsenal->CurrentWeaponBehaviorComponent.get() : nullptr;
    // Returning before pickedUp is set leaves the drop usable, so a player holding a knife can
    // come back with a gun.
    if (!inHand || inHand->kind == WeaponKind::Melee) return;
    inHand->ammo += ammoAmount;
    pickedUp = true;
    eng::destroy(&gameObject());
}

void WeaponDrop::onEnable() {
    live_.push_back(this);
}

void WeaponDrop::onDisable() {
    std::erase(live_, this);
}

void WeaponDrop::reflect(eng::Reflection<WeaponDrop>& r) {
    r.field("ammoAmount", &WeaponDrop::ammoAmount).field("pickedUp", &WeaponDrop::pickedUp);
}

ENGINE_COMPONENT(WeaponDrop);

}  // namespace game
