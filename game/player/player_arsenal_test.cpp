/*
 * Checks how PlayerArsenal turns profile bits, direct grants and slot selection into owned and
 * equipped weapons. The bit mapping is tested as a static function; the fixture tests first call
 * build, which makes a profile store and a holder of inactive weapons, and then compare ownership
 * as a string with one digit per slot. Both fixture pointers are null until build has run, so it
 * has to be the first call in a test.
 */
#include "game/player/player_arsenal.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/player_test_support.h"
#include "game/player/weapon_handler.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

// A holder with `slots` weapons in order and a grenade beside them, and a profile store.
class ArsenalTest : public player_test::KitTest {
protected:
    void build(int slots) {
        store = &eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        eng::SceneObject& holder = eng::SceneObject::create("WeaponHolder");
        for (int slot = 0; slot < slots; ++slot) {
            eng::SceneObject& weapon = eng::SceneObject::create("Slot" + std::to_string(slot));
            weapon.transform().setParent(&holder.transform());
            weapon.setActive(false);
            WeaponHandler& handler = weapon.addComponent<WeaponHandler>();
            // A different reserve per slot lets an ammo check tell which weapon was filled: slot
            // 10 holds 110.
            handler.maxAmmo = 100 + slot;
            handler.readyTimeAmt = 0.2f;
        }
        eng::SceneObject& grenade = eng::SceneObject::create("Grenade");
        grenade.transform().setParent(&holder.transform());
        grenade.setActive(false);
        grenade.addComponent<WeaponHandler>().kind = WeaponKind::Thrown;
        // Added after the children, so the holder is already complete when the component first
        // looks at it.
        arsenal = &holder.addComponent<PlayerArsenal>();
        // Slot numbers follow child order. The grenade is skipped, so weaponOrder has exactly
        // `slots` entries and the grenade is reached through grenadeWeapon.
        for (eng::Transform* child : holder.transform().children()) {
            if (child->gameObject().name() != "Grenade")
                arsenal->weaponOrder.emplace_back(&child->gameObject());
        }
    }
    // "1" for each slot that has its weapon, "0" otherwise.
    std::string owned() const {
        std::string out;
        for (int slot = 0; slot < static_cast<int>(arsenal->weaponOrder.size()); ++slot)
            out += arsenal->handlerOf(slot)->haveWeapon ? '1' : '0';
        return out;
    }
    SaveManager* store = nullptr;
    PlayerArsenal* arsenal = nullptr;
};

TEST(PlayerArsenalBits, SlotTwoIsBitZeroAndTheFirstTwoSlotsWrapToTheTopBits) {
    // The pairs follow (slot - 2) modulo 32: slot 0 gives -2, which wraps to 30, and slot 34 gives
    // 32, which wraps to 0.
    const std::pair<int, int> cases[] = {{0, 30}, {1, 31}, {2, 0}, {7, 5}, {13, 11}, {33, 31}, {34, 0}};
    for (auto [slot, bit] : cases) EXPECT_EQ(PlayerArsenal::ownershipBit(slot), bit) << "slot " << slot;
}

TEST_F(ArsenalTest, PurchasedWeaponsFollowTheProfileBits) {
    // With 34 slots, slots 32 and 33 share bits 30 and 31 with slots 0 and 1, so both shared pairs
    // can be checked.
    build(34);
    struct Case {
        std::uint32_t bits;
        std::string owned;  // slot 0 first
    };
    const std::string none(34, '0');
    auto with = [&](std::initializer_list<int> slots) {
        std::string s = none;
        for (int slot : slots) s[slot] = '1';
        return s;
    };
    const Case cases[] = {
        {0, none},
        {1u << 0, with({2})},  // shop weapon 0 is slot 2
        {1u << 11, with({13})},
        {1u << 30, with({0, 32})},  // slot 0 and slot 32 both read bit 30
        {1u << 31, with({1, 33})},  // bit 31: the sign bit of the stored integer
        {(1u << 5) | (1u << 6) | (1u << 8), with({7, 8, 10})},
    };
    for (const Case& c : cases) {
        // Cleared by hand so that a weapon granted in one case cannot show up in the next.
        for (const auto& h : arsenal->weaponBehaviors) h->haveWeapon = false;
        // The masks are built unsigned because 1u << 31 does not fit a positive int32; the cast
        // keeps the bit pattern.
        store->state.weaponOwned = static_cast<std::int32_t>(c.bits);
        arsenal->GiveAllPurcahsedWeapons();
        EXPECT_EQ(owned(), c.owned) << "bits " << c.bits;
    }
    // The loop resets haveWeapon but not ammo, so slot 33 still has the reserve it got in the bit
    // 31 case. Slot 3 reads bit 1, which no case sets.
    EXPECT_EQ(arsenal->handlerOf(33)->ammo, arsenal->handlerOf(33)->maxAmmo);
    EXPECT_EQ(arsenal->handlerOf(3)->ammo, 0);
}

TEST_F(ArsenalTest, GrantsFillTheReserveAndTheGrenadeCounts) {
    build(14);
    arsenal->GiveParticularWeapon(10);
    EXPECT_EQ(owned(), "00000000001000");
    EXPECT_EQ(arsenal->handlerOf(10)->ammo, 110);
    arsenal->GiveParticularWeapon(99);  // no such slot: nothing
    EXPECT_EQ(owned(), "00000000001000");

    EXPECT_EQ(arsenal->GetGrenadeAmount(), 0);
    arsenal->AddGrenade(3);
    arsenal->AddGrenade(2);
    EXPECT_TRUE(arsenal->grenadeWeapon->haveWeapon);
    EXPECT_EQ(arsenal->GetGrenadeAmount(), 5);

    arsenal->GiveAllWeaponsAndAmmo();
    EXPECT_EQ(owned(), std::string(14, '1'));
    EXPECT_EQ(arsenal->GetGrenadeAmount(),
              arsenal->grenadeWeapon->maxAmmo);  // the grenade is a behaviour too
}

TEST_F(ArsenalTest, SelectingPutsAnOwnedSlotInHandAndIgnoresOthers) {
    build(14);
    engine.frame();  // first frame: slot 0 would go in hand, but it is not owned
    EXPECT_FALSE(arsenal->CurrentWeaponBehaviorComponent);
    arsenal->GiveParticularWeapon(4);
    arsenal->GiveParticularWeapon(7);

    arsenal->startRoutine(arsenal->SelectWeapon(5));  // not owned
    EXPECT_FALSE(arsenal->CurrentWeaponBehaviorComponent);

    // No frame passes before the checks, so the routine must put the weapon in hand before its
    // first wait.
    arsenal->startRoutine(arsenal->SelectWeapon(4));
    EXPECT_EQ(arsenal->currentWeapon, 4);
    EXPECT_EQ(arsenal->CurrentWeaponBehaviorComponent.get(), arsenal->handlerOf(4));
    EXPECT_TRUE(arsenal->weaponOrder[4]->activeSelf());
    EXPECT_FLOAT_EQ(arsenal->switchTime, static_cast<float>(eng::Time::time()));
    EXPECT_FALSE(arsenal->handlerOf(4)->ready);
    // At 50 frames a second this is 15 frames, past the 0.2 s ready time set in build.
    engine.runFor(0.3);
    EXPECT_TRUE(arsenal->handlerOf(4)->ready);
    EXPECT_FALSE(arsenal->switching);

    arsenal->startRoutine(arsenal->SelectWeapon(7));
    EXPECT_EQ(arsenal->currentWeapon, 7);
    EXPECT_FALSE(arsenal->weaponOrder[4]->activeSelf());
    EXPECT_TRUE(arsenal->weaponOrder[7]->activeSelf());
}

}  // namespace
}  // namespace game
