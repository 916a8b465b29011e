/*
 * Plays the player rig through simulated time and checks the hits that DamageRecorder targets
 * collect. The weapon tests get a ready weapon from inHand(), then overwrite its public fields to
 * make the outcome exact. Waits run slightly past the limit under test, by 0.02 to 0.1 s, so that
 * frame steps cannot end just short of it. The blast tests call explode() and explosionDamageAt()
 * directly, without a weapon.
 */
#include "game/player/weapon_handler.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/grenade.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_test_support.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

using player_test::DamageRecorder;

// The shipped rig on a floor at the origin, looking along +Z from its eye at 1.62 m.
class WeaponTest : public player_test::KitTest {
protected:
    WeaponTest() {
        ground();
        spawnRig();
        arsenal = PlayerArsenal::instance.get();
        engine.frame();
    }
    // Selecting is a routine, so it has to be started on the arsenal and given time; the run lasts
    // just past readyTimeAmt. The handler is dereferenced unchecked, so the slot must exist in the
    // rig.
    WeaponHandler& inHand(int slot) {
        arsenal->GiveParticularWeapon(slot);
        arsenal->startRoutine(arsenal->SelectWeapon(slot));
        WeaponHandler& w = *arsenal->handlerOf(slot);
        engine.runFor(w.readyTimeAmt + 0.05);
        EXPECT_TRUE(w.ready);
        return w;
    }
    PlayerArsenal* arsenal = nullptr;
};

TEST_F(WeaponTest, AShotHitsTheNearestColliderOnTheWeaponsMaskWithItsDamage) {
    WeaponHandler& pistol = inHand(2);
    pistol.spread = 0;
    DamageRecorder& near = target("Near", {0, 1.6f, 5}, {1, 2, 1}, 5);
    DamageRecorder& far = target("Far", {0, 1.6f, 10});
    // With layer 5 masked out, the ray must pass through Near and reach Far behind it.
    pistol.hitMask = eng::kAllLayers & ~eng::layerBit(5) & ~eng::layerBit(kPlayerLayer);
    ASSERT_TRUE(pistol.Fire());
    EXPECT_TRUE(near.hits.empty());
    ASSERT_EQ(far.hits.size(), 1u);
    const DamageInfo& hit = far.hits[0];
    EXPECT_FLOAT_EQ(hit.damage, pistol.damageAmt);
    EXPECT_TRUE(hit.isPlayer);
    EXPECT_FALSE(hit.isExplosion);
    // The hit is on the face turned to the player, half a metre before the centre at 10.
    EXPECT_NEAR(hit.hitPoint.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.attackDir.z, 1, 1e-5f);
    EXPECT_EQ(WeaponHandler::lastHitObject.get(), &far.gameObject());

    // With its layer back in the mask, Near blocks the ray. Far's count of 1 is still the hit from
    // the first shot.
    pistol.hitMask |= eng::layerBit(5);
    engine.runFor(pistol.fireRate + 0.02);
    ASSERT_TRUE(pistol.Fire());
    EXPECT_EQ(near.hits.size(), 1u);
    EXPECT_EQ(far.hits.size(), 1u);
}

TEST_F(WeaponTest, TheMagazineEmptiesAtTheFireRateAndReloadsFromTheReserve) {
    WeaponHandler& rifle = inHand(4);
    // Three shots empty the magazine, then the reload takes min(3, 5) = 3 rounds and leaves 2 in
    // reserve.
    rifle.bulletsPerClip = rifle.bulletsLeft = 3;
    rifle.ammo = 5;
    const float fired = static_cast<float>(eng::Time::time());
    EXPECT_TRUE(rifle.Fire());
    EXPECT_FALSE(rifle.Fire());  // within the fire rate
    EXPECT_FLOAT_EQ(rifle.shootStartTime, fired);
    for (int shot = 0; shot < 2; ++shot) {
        engine.runFor(rifle.fireRate + 0.02);
        EXPECT_TRUE(rifle.Fire());
    }
    EXPECT_EQ(rifle.bulletsLeft, 0);
    EXPECT_TRUE(rifle.reloading);  // the last round starts the reload
    engine.runFor(rifle.reloadTime + 0.05);
    EXPECT_FALSE(rifle.reloading);
    EXPECT_EQ(rifle.bulletsLeft, 3);
    EXPECT_EQ(rifle.ammo, 2);
}

TEST_F(WeaponTest, AKnifeStrikesOnlyWithinItsReach) {
    WeaponHandler& knife = inHand(0);
    // The box is 0.2 m deep, so its near face is 1.2 m away. Moved to 3 m below, that face is 2.9
    // m away, and the second swing must miss.
    DamageRecorder& close = target("Close", {0, 1.6f, 1.3f}, {0.6f, 2, 0.2f});
    ASSERT_TRUE(knife.Fire());
    EXPECT_GT(knife.meleeSwingDelay, 0);
    engine.runFor(knife.meleeSwingTime);
    ASSERT_EQ(close.hits.size(), 1u);
    EXPECT_FLOAT_EQ(close.hits[0].damage, knife.meleeDamage);

    close.transform().setPosition({0, 1.6f, 3});
    // Lets any remainder of the first swing run out, since Fire() returns true for a knife only
    // when meleeSwingDelay has reached 0.
    engine.runFor(0.1);
    ASSERT_TRUE(knife.Fire());
    engine.runFor(knife.meleeSwingTime + 0.05);
    EXPECT_EQ(close.hits.size(), 1u);
    EXPECT_EQ(knife.meleeSwingDelay, 0);
}

TEST_F(WeaponTest, AutoFireShootsTheEnemyInTheCrosshairWithoutAPress) {
    SaveManager& store = eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    WeaponHandler& rifle = inHand(4);
    rifle.spread = 0;
    eng::SceneObject& enemy = object("Enemy", {0, 0, 12});
    enemy.setTag("Flesh/BadNPC");
    auto& health = enemy.addComponent<DamageRecorder>();
    // The collider sits on a child while the recorder is on the parent, so the hit has to be
    // passed up the hierarchy to count.
    box("Chest", {0, 1.6f, 12}).transform().setParent(&enemy.transform());
    // A control run: the same scene must produce no shots until the setting is switched on.
    engine.runFor(0.5);
    EXPECT_TRUE(health.hits.empty());
    store.AutoShootEnabled = true;
    engine.runFor(0.5);
    EXPECT_GT(health.hits.size(), 2u);
}

TEST(ExplosionDamage, FallsLinearlyToNothingAtTheRadius) {
    ExplosionDef def;
    def.radius = 8;
    def.damage = 200;
    // At 2 m of 8 the damage is 200 * (1 - 2/8) = 150. The 9 m case checks that it stops at 0 and
    // does not turn negative.
    const std::pair<float, float> cases[] = {{0, 200}, {2, 150}, {4, 100}, {8, 0}, {9, 0}};
    for (auto [distance, damage] : cases)
        EXPECT_FLOAT_EQ(explosionDamageAt(def, distance), damage) << distance;
}

TEST_F(WeaponTest, ABlastHurtsLessWithDistanceAndPushesBodiesAway) {
    ExplosionDef def;
    def.position = {0, 0.5f, 20};
    def.radius = 7;
    def.damage = 200;
    def.force = 10;
    def.isPlayer = true;
    // Targets whose nearest faces are 1, 3 and 5 m from the blast, and one out of reach.
    DamageRecorder& a = target("A", {1.5f, 0.5f, 20});
    DamageRecorder& b = target("B", {-3.5f, 0.5f, 20});
    DamageRecorder& c = target("C", {0, 0.5f, 25.5f});
    // Its nearest face is at z = 12.5, 7.5 m from the blast and so outside the 7 m radius.
    DamageRecorder& out = target("Out", {0, 0.5f, 12});
    eng::SceneObject& crate = object("Crate", {0, 0.5f, 17});
    eng::addBoxCollider(crate);
    eng::Rigidbody& body = eng::addRigidbody(crate, {.mass = 2});

    // The result counts the damaged targets A, B and C. The crate lies within the radius but has
    // nothing to record damage, so it is only pushed.
    EXPECT_EQ(explode(def), 3);
    ASSERT_EQ(a.hits.size(), 1u);
    ASSERT_EQ(b.hits.size(), 1u);
    ASSERT_EQ(c.hits.size(), 1u);
    EXPECT_TRUE(out.hits.empty());
    EXPECT_NEAR(a.total(), explosionDamageAt(def, 1), 1e-3f);
    EXPECT_NEAR(b.total(), explosionDamageAt(def, 3), 1e-3f);
    // At 5 m of 7 this is 200 * 2/7, about 57, against about 171 for A at 1 m.
    EXPECT_NEAR(c.total(), explosionDamageAt(def, 5), 1e-3f);
    EXPECT_TRUE(a.hits[0].isExplosion);
    EXPECT_TRUE(a.hits[0].isPlayer);
    EXPECT_LT(body.velocity().z, -0.5f);  // away from the blast, toward -Z
}

TEST_F(WeaponTest, AThrownGrenadeBurstsAfterItsFuse) {
    arsenal->AddGrenade(2);
    DamageRecorder& wall = target("Wall", {0, 1.5f, 4}, {6, 3, 0.5f});
    arsenal->ThrowGrenade();
    EXPECT_TRUE(arsenal->offhandThrowActive);
    engine.runFor(arsenal->throwDuration);
    EXPECT_EQ(arsenal->GetGrenadeAmount(), 1);
    EXPECT_FALSE(arsenal->offhandThrowActive);
    // The throw has finished but the fuse has not, so the wall must still be unhurt.
    EXPECT_TRUE(wall.hits.empty());
    engine.runFor(arsenal->grenadeWeapon->fuseTime + 0.1);
    ASSERT_EQ(wall.hits.size(), 1u);
    EXPECT_TRUE(wall.hits[0].isExplosion);
    EXPECT_GT(wall.hits[0].damage, 0);
    EXPECT_EQ(eng::SceneObject::find("Grenade(Clone)"), nullptr);
}

}  // namespace
}  // namespace game
