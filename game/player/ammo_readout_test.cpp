/*
 * Sets the arsenal and weapon fields directly and compares the label's text after each change,
 * going through one weapon's states, an empty hand and then a second weapon.
 */
#include "game/player/ammo_readout.h"

#include <gtest/gtest.h>

#include "engine/ui/widgets.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_test_support.h"
#include "game/player/weapon_handler.h"

namespace game {
namespace {

class AmmoReadoutTest : public player_test::KitTest {
protected:
    AmmoReadoutTest() {
        readout.arsenal = arsenal;
        arsenal.CurrentWeaponBehaviorComponent = gun;
        gun.bulletsLeft = 30;
        gun.ammo = 90;
    }
    // Calls update itself, so no engine frame has to run between a change and its check.
    const std::string& shown() {
        readout.update();
        return text.text;
    }

    // The order matters: each component is added to an object declared above it.
    eng::SceneObject& holder = object("Holder");
    PlayerArsenal& arsenal = holder.addComponent<PlayerArsenal>();
    WeaponHandler& gun = object("Gun").addComponent<WeaponHandler>();
    eng::SceneObject& label = object("Ammo");
    eng::Text& text = label.addComponent<eng::Text>();
    AmmoReadout& readout = label.addComponent<AmmoReadout>();
};

TEST_F(AmmoReadoutTest, ShowsTheMagazineAndWhatIsCarriedOfTheWeaponInHand) {
    EXPECT_EQ(shown(), "30 / 90");
    gun.bulletsLeft = 29;
    EXPECT_EQ(shown(), "29 / 90");
    gun.bulletsLeft = 30;
    gun.ammo = 60;  // a reload
    EXPECT_EQ(shown(), "30 / 60");
    gun.infiniteAmmo = true;
    EXPECT_EQ(shown(), "30");
    // Endless ammunition is still on here, so this also shows that melee takes precedence over it.
    gun.kind = WeaponKind::Melee;
    EXPECT_EQ(shown(), "");
    // Back to a gun with counted rounds, so the next blank text comes from the empty hand alone.
    gun.kind = WeaponKind::Gun;
    gun.infiniteAmmo = false;
    arsenal.CurrentWeaponBehaviorComponent.reset();
    EXPECT_EQ(shown(), "");
    WeaponHandler& pistol = object("Pistol").addComponent<WeaponHandler>();
    pistol.bulletsLeft = 12;
    pistol.ammo = 36;
    arsenal.CurrentWeaponBehaviorComponent = pistol;
    EXPECT_EQ(shown(), "12 / 36");
}

}  // namespace
}  // namespace game
