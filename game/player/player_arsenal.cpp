#include "game/player/player_arsenal.h"

#include "game/player/first_person_player.h"
#include "game/player/weapon_handler.h"

namespace game {

eng::Routine PlayerArsenal::SelectWeapon(int, bool, bool) { co_return; }
void PlayerArsenal::StartSelectWeapon(int slot) { startRoutine(SelectWeapon(slot)); }
void PlayerArsenal::SelectNextWeapon() { cycle(1); }
void PlayerArsenal::SelectPreviousWeapon() { cycle(-1); }
void PlayerArsenal::GiveAllPurcahsedWeapons() {}
void PlayerArsenal::GiveParticularWeapon(int) {}
void PlayerArsenal::GiveAllWeaponsAndAmmo() {}
void PlayerArsenal::AddGrenade(int) {}
int PlayerArsenal::GetGrenadeAmount() const { return 0; }
void PlayerArsenal::ThrowGrenade() {}

int PlayerArsenal::ownershipBit(int slot) { return ((slot - 2) % 32 + 32) % 32; }

WeaponHandler* PlayerArsenal::handlerOf(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size()) || !weaponOrder[slot]) return nullptr;
    return weaponOrder[slot]->getComponent<WeaponHandler>();
}

void PlayerArsenal::awake() { instance = this; }
void PlayerArsenal::start() {}
void PlayerArsenal::update() {}
void PlayerArsenal::onDestroy() {
    if (instance == this) instance = nullptr;
}
void PlayerArsenal::give(WeaponHandler*) {}
eng::Routine PlayerArsenal::throwRoutine() { co_return; }
void PlayerArsenal::cycle(int) {}

void PlayerArsenal::reflect(eng::Reflection<PlayerArsenal>& r) {
    r.field("weaponOrder", &PlayerArsenal::weaponOrder)
        .field("weaponBehaviors", &PlayerArsenal::weaponBehaviors)
        .field("grenadeWeapon", &PlayerArsenal::grenadeWeapon)
        .field("currentWeapon", &PlayerArsenal::currentWeapon)
        .field("CurrentWeaponBehaviorComponent", &PlayerArsenal::CurrentWeaponBehaviorComponent)
        .field("FPSPlayerComponent", &PlayerArsenal::FPSPlayerComponent)
        .field("switchTime", &PlayerArsenal::switchTime)
        .field("switchDuration", &PlayerArsenal::switchDuration)
        .field("switching", &PlayerArsenal::switching)
        .field("offhandThrowActive", &PlayerArsenal::offhandThrowActive)
        .field("throwDuration", &PlayerArsenal::throwDuration)
        .method("SelectWeapon", &PlayerArsenal::StartSelectWeapon)
        .method("SelectNextWeapon", &PlayerArsenal::SelectNextWeapon)
        .method("SelectPreviousWeapon", &PlayerArsenal::SelectPreviousWeapon)
        .method("GiveAllPurcahsedWeapons", &PlayerArsenal::GiveAllPurcahsedWeapons)
        .method("GiveParticularWeapon", &PlayerArsenal::GiveParticularWeapon)
        .method("GiveAllWeaponsAndAmmo", &PlayerArsenal::GiveAllWeaponsAndAmmo)
        .method("AddGrenade", &PlayerArsenal::AddGrenade)
        .method("ThrowGrenade", &PlayerArsenal::ThrowGrenade);
}

ENGINE_COMPONENT(PlayerArsenal);

}  // namespace game
