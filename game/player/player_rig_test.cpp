// The shipped rig template and test arena, through the real content loader.
#include <gtest/gtest.h>

#include "game/player/agent_registry.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_test_support.h"
#include "game/player/player_walker.h"
#include "game/player/weapon_handler.h"

namespace game {
namespace {

using player_test::KitTest;

TEST_F(KitTest, ArenaLoadsWithThePlayerRigWiredTogether) {
    loadArena();
    // A failed ASSERT inside loadArena returns only from that helper, so this check is what ends
    // the test before the null instance is dereferenced.
    ASSERT_TRUE(FirstPersonPlayer::instance);
    FirstPersonPlayer& player = *FirstPersonPlayer::instance;
    EXPECT_EQ(player.gameObject().tag(), "Player");
    ASSERT_TRUE(player.weaponObj);
    ASSERT_TRUE(player.cameraTransform);
    EXPECT_EQ(player.cameraTransform->gameObject().tag(), "MainCamera");

    PlayerWalker* walker = player.getComponent<PlayerWalker>();
    ASSERT_NE(walker, nullptr);
    // The walker's awake can fill capsule, leanCol and mainObj when the content leaves them empty,
    // but it has no fallback for leanObj, which the template must set.
    EXPECT_TRUE(walker->capsule);
    EXPECT_TRUE(walker->leanObj);
    EXPECT_TRUE(walker->leanCol);
    ASSERT_TRUE(walker->mainObj);
    EXPECT_EQ(player.transform().parent(), &walker->mainObj->transform());

    ASSERT_TRUE(PlayerArsenal::instance);
    PlayerArsenal& arsenal = *PlayerArsenal::instance;
    EXPECT_EQ(&arsenal.gameObject(), player.weaponObj.get());
    ASSERT_EQ(arsenal.weaponOrder.size(), 14u);  // knife, bow and the twelve shop weapons
    for (int slot = 0; slot < 14; ++slot) EXPECT_NE(arsenal.handlerOf(slot), nullptr) << "slot " << slot;
    // Slots 2 and 13 are the first and last shop weapons, so these two names catch a shifted order
    // that the count of 14 would miss.
    EXPECT_EQ(arsenal.handlerOf(2)->weaponName, "Pistol");
    EXPECT_EQ(arsenal.handlerOf(13)->weaponName, "Heavy Sniper");
    ASSERT_TRUE(arsenal.grenadeWeapon);
    EXPECT_EQ(arsenal.grenadeWeapon->kind, WeaponKind::Thrown);

    EXPECT_TRUE(AgentRegistry::find());
}

}  // namespace
}  // namespace game
