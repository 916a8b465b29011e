/*
 * Checks what is left after a fight and how it goes away: a body with an arrow in it, a dropped
 * gun and the source of a one-off sound. The fixture lays the ground and spawns the player before
 * each test. Removal is tested by running scaled time past the due moment, and for the body and
 * the gun also to just short of it.
 */
#include "game/player/body_remover.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/player/arrow_projectile.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_test_support.h"
#include "game/player/positional_audio.h"
#include "game/player/weapon_drop.h"
#include "game/player/weapon_handler.h"

namespace game {
namespace {

using player_test::DamageRecorder;

class RemainsTest : public player_test::KitTest {
protected:
    RemainsTest() {
        ground();
        spawnRig();
        // One frame lets the rig's components start before a test uses them.
        engine.frame();
    }
};

TEST_F(RemainsTest, AnArrowSticksInWhatItHitsAndFallsFreeWhenTheBodyIsRemoved) {
    PlayerArsenal& arsenal = *PlayerArsenal::instance;
    arsenal.GiveParticularWeapon(1);
    arsenal.startRoutine(arsenal.SelectWeapon(1));
    WeaponHandler& bow = *arsenal.handlerOf(1);
    // With no spread the arrow flies straight at the body.
    bow.spread = 0;
    // The bow has to be past its ready time, or Fire() below could refuse the shot.
    engine.runFor(bow.readyTimeAmt + 0.05);

    DamageRecorder& body = target("Body", {0, 1.6f, 12}, {1, 2, 0.4f});
    auto& remover = body.gameObject().addComponent<BodyRemover>();
    // A new remover starts enabled, and its default 15 s would run out during the 20 s run further
    // down.
    remover.setEnabled(false);
    ASSERT_TRUE(bow.Fire());
    engine.runFor(0.6);
    ASSERT_EQ(body.hits.size(), 1u);
    EXPECT_FLOAT_EQ(body.hits[0].damage, bow.damageAmt);
    EXPECT_TRUE(body.hits[0].isPlayer);
    ArrowProjectile* arrow = body.gameObject().getComponentInChildren<ArrowProjectile>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->stuck);
    // The body is 0.4 m deep and centred at z = 12, so its near face is at 11.8.
    EXPECT_NEAR(arrow->transform().position().z, 11.8f, 0.05f);

    engine.runFor(20);  // a disabled remover waits for nothing
    EXPECT_NE(eng::SceneObject::find("Body"), nullptr);
    remover.bodyStayTime = 1;
    // The wait starts at the moment of enabling, not when the component was added. The checks at
    // 0.9 s and 1.1 s lie either side of the 1 s set above.
    remover.setEnabled(true);
    engine.runFor(0.9);
    EXPECT_NE(eng::SceneObject::find("Body"), nullptr);
    engine.runFor(0.2);
    EXPECT_EQ(eng::SceneObject::find("Body"), nullptr);
    // The arrow can still be read because the remover released it before destroying the body. As a
    // child it would have gone too.
    EXPECT_EQ(arrow->transform().parent(), nullptr);
    EXPECT_TRUE(arrow->falling);
    EXPECT_EQ(arrow->gameObject().tag(), "Usable");
    EXPECT_FALSE(arrow->arrowCollider->isTrigger);
}

TEST_F(RemainsTest, ADroppedWeaponGoesAfterItsDelay) {
    eng::SceneObject& pickup = object("GunPickup", {5, 0.5f, 5});
    WeaponDrop& drop = pickup.addComponent<WeaponDrop>();
    // The routine runs on the drop itself, and the checks at 1.9 s and 2.1 s enclose its 2 s
    // delay.
    drop.startRoutine(drop.DestroyWeapon(2));
    engine.runFor(1.9);
    EXPECT_NE(eng::SceneObject::find("GunPickup"), nullptr);
    engine.runFor(0.2);
    EXPECT_EQ(eng::SceneObject::find("GunPickup"), nullptr);
}

TEST_F(RemainsTest, APositionalSoundPlaysWhereAskedAndItsSourceGoesWhenItEnds) {
    const eng::AudioClip& cry = eng::AudioClipTable::current().add("test-die-cry", 1.0f);
    eng::AudioSource* source = PositionalAudio::PlayClipAt(&cry, {3, 1, 4}, 0.8f, 1, 1, 1, 500);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->transform().position(), (eng::Vec3{3, 1, 4}));
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    EXPECT_FLOAT_EQ(source->maxDistance, 500);
    // The reference turns null when the source is destroyed, whereas the plain pointer could not
    // be tested after that. The clip lasts 1 s, so 1.3 s is enough.
    eng::Ref<eng::AudioSource> held = source;
    engine.runFor(1.3);
    EXPECT_FALSE(held);
    EXPECT_EQ(PositionalAudio::PlayClipAt(nullptr, {0, 0, 0}), nullptr);
}

}  // namespace
}  // namespace game
