// SpriteChanger: in a mission, shows the picture of the weapon in hand and switches
// automatic fire on for the weapons that suit it (slots 2 to 7 and the boss weapon, 10)
// and off for the others. Auto-fire has one state, the profile store's AutoShootEnabled:
// the toggle's tick, the fire button and the auto-fire button follow it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/reflection.h"

namespace game {

class PlayerArsenal;

class SpriteChanger : public eng::Component {
public:
    eng::Ref<PlayerArsenal> playerWeapons;
    // Indexed by the arsenal's slot number.
    std::vector<eng::Ref<eng::SceneObject>> weaponImages;
    eng::Ref<eng::SceneObject> FireBtn;
    eng::Ref<eng::SceneObject> autoShootBtn;
    // The slot seen this frame and the slot last shown.
    std::int32_t weaponIndex = 0;
    std::int32_t weaponcount = 0;

    static bool suitsAutoFire(int slot) { return (slot >= 2 && slot <= 7) || slot == 10; }
    static void reflect(eng::Reflection<SpriteChanger>& r);

protected:
    void start() override;
    void update() override;

private:
    int slotInHand() const;
    void showOnly(int slot);
};

}  // namespace game
