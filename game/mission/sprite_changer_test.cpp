/*
 * Wires a SpriteChanger into a running mission, puts three weapons in the player's hands in turn
 * and checks after each that the picture, the stored flag, the tick and both buttons agree.
 */
#include "game/mission/sprite_changer.h"

#include <gtest/gtest.h>

#include "game/mission/mission_test_support.h"

namespace game::mission_test {
namespace {

// The picture follows the weapon; auto-fire follows the weapon's kind, and the tick, the fire
// button and the auto-fire button follow the one flag.
TEST_F(MissionTest, TheWeaponPictureSwitchesAutoFireByWeapon) {
    openCityOfDeath(2);
    eng::SceneObject& holder = eng::SceneObject::create("Weapons");
    // Kept inactive until the pictures and buttons are wired, so the component does not begin with
    // an empty list.
    holder.setActive(false);
    SpriteChanger& changer = holder.addComponent<SpriteChanger>();
    // Eleven pictures cover slots 0 to 10, the last being the boss weapon's.
    for (int slot = 0; slot < 11; ++slot) {
        auto& picture = eng::SceneObject::create("Picture" + std::to_string(slot));
        picture.setActive(false);
        changer.weaponImages.emplace_back(&picture);
    }
    changer.FireBtn = mission->FireBtn;
    changer.autoShootBtn = &eng::SceneObject::create("AutoShootBtn");
    holder.setActive(true);
    PlayerArsenal& arsenal = *PlayerArsenal::instance;
    struct Step {
        int slot;
        // 3 lies within 2 to 7, 8 falls in the gap before 10, and 10 is matched by itself. Each
        // later step flips the flag, so a value left over from the step before would fail.
        bool autoFire;
    } steps[] = {{3, true}, {8, false}, {10, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.slot);
        arsenal.GiveParticularWeapon(step.slot);
        arsenal.StartSelectWeapon(step.slot);
        // update() finds the new weapon by polling, so frames must pass before the checks.
        engine.runFor(0.1);
        ASSERT_EQ(arsenal.currentWeapon, step.slot);
        EXPECT_TRUE(changer.weaponImages[step.slot]->activeSelf());
        EXPECT_EQ(store->AutoShootEnabled, step.autoFire);
        EXPECT_EQ(shows(mission->tickImage), step.autoFire);
        EXPECT_EQ(shows(mission->FireBtn), !step.autoFire);
        EXPECT_EQ(changer.autoShootBtn->activeSelf(), step.autoFire);
    }
}

}  // namespace
}  // namespace game::mission_test
