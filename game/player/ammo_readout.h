// AmmoReadout: the rounds of the weapon in the player's hands, on the Text it sits beside:
// "12 / 90" (the magazine, then what is carried beside it), the magazine alone for a weapon
// with endless ammunition, and nothing for a knife or with no weapon in hand.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class PlayerArsenal;
class WeaponHandler;

class AmmoReadout : public eng::Component {
public:
    // The arsenal read; the live one when the scene leaves it unset.
    eng::Ref<PlayerArsenal> arsenal;

    static void reflect(eng::Reflection<AmmoReadout>& r);

    void update() override;

private:
    // What the text last showed, so a frame without a shot or a switch writes nothing.
    const WeaponHandler* shownWeapon_ = nullptr;
    int shownMagazine_ = -1;
    int shownCarried_ = -1;
    bool shown_ = false;
};

}  // namespace game
