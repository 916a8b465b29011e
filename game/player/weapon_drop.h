// WeaponDrop: a gun dropped by a fallen enemy. The player walking into it takes its ammo;
// DestroyWeapon removes it after a delay.
#pragma once

#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace game {

class WeaponDrop : public eng::Component {
public:
    int ammoAmount = 30;  // rounds added to the weapon in hand when picked up
    bool pickedUp = false;

    // A timed routine the caller starts on the pickup: destroys its object `delay` scaled
    // seconds later.
    eng::Routine DestroyWeapon(float delay);

    static void reflect(eng::Reflection<WeaponDrop>& r);

    // The drops lying in the world now, for whoever looks for rounds.
    static const std::vector<WeaponDrop*>& live() { return live_; }

    void onTriggerEnter(eng::Collider& other) override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    static inline std::vector<WeaponDrop*> live_;
};

}  // namespace game
