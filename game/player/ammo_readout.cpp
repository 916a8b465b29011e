/*
 * Reduces the weapon in hand to three values each frame, and rewrites the text only when one of
 * them differs from the last ones shown.
 */
#include "game/player/ammo_readout.h"

#include <string>

#include "engine/ui/widgets.h"
#include "game/player/player_arsenal.h"
#include "game/player/weapon_handler.h"

namespace game {

void AmmoReadout::update() {
    eng::Text* text = gameObject().getComponent<eng::Text>();
    if (!text) return;
    PlayerArsenal* from = arsenal ? arsenal.get() : PlayerArsenal::instance.get();
    const WeaponHandler* weapon = from ? from->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (weapon && weapon->kind == WeaponKind::Melee) weapon = nullptr;
    const int magazine = weapon ? weapon->bulletsLeft : -1;
    // -1 stands for endless ammunition, so a real count of 0 still shows, as in "12 / 0".
    const int carried = weapon && !weapon->infiniteAmmo ? weapon->ammo : -1;
    // With no weapon, the values equal the fields' initial ones; shown_ makes the first pass clear
    // the text anyway.
    if (shown_ && weapon == shownWeapon_ && magazine == shownMagazine_ && carried == shownCarried_) return;
    shown_ = true;
    shownWeapon_ = weapon;
    shownMagazine_ = magazine;
    shownCarried_ = carried;
    if (!weapon) {
        text->text.clear();
    } else if (carried < 0) {
        text->text = std::to_string(magazine);
    } else {
        text->text = std::to_string(magazine) + " / " + std::to_string(carried);
    }
}

void AmmoReadout::reflect(eng::Reflection<AmmoReadout>& r) {
    r.field("arsenal", &AmmoReadout::arsenal);
}

ENGINE_COMPONENT(AmmoReadout);

}  // namespace game
