// The last bullet: held-back kill, slowed time, the flight and its ends.
#include "game/npc/action_bullet.h"

#include <gtest/gtest.h>

#include "game/npc/npc_test_support.h"

namespace game::npctest {
namespace {

// Gives the tests a floor, a mission whose bullet carrier is a fresh LastBullet, and a player at
// the origin. A test adds its enemy with lastEnemy() and lands the killing hit with playerKills().
class LastBulletTest : public NpcTest {
protected:
    void SetUp() override {
        floor();
        bake();
        GameModels& m = mission();
        m.Bullet = source->instantiate("LastBullet", {0, 0, 0}, eng::math::kIdentity);
        // A fatal failure in SetUp() makes the test framework skip the test body, so bullet() is
        // not reached without a carrier.
        ASSERT_TRUE(m.Bullet);
        carrier = m.Bullet;
        player = makePlayer({0, 0, 0});
    }
    // One enemy in the level, by default 15 m ahead of the player and turned by 180 degrees to
    // face back.
    AI& lastEnemy(float distance = 15) {
        level(1);
        return soldier({.position = {0, 0, distance},
                        .yawDegrees = 180,
                        .configure = [](AI& a, CharacterDamage&) { a.spawned = true; }});
    }
    // isPlayer marks the hit as the player's, the kind that can be held back for the bullet.
    void playerKills(AI& ai) {
        ai.CharacterDamageComponent->TakeDamage(
            {.damage = 1000, .attackDir = {0, 0, 1}, .attacker = &player.transform(), .isPlayer = true});
    }
    Action_Bullet& bullet() { return *carrier->getComponent<Action_Bullet>(); }

    eng::Ref<eng::SceneObject> carrier;
    Player player;
};

TEST_F(LastBulletTest, TheKillingShotOnTheLastEnemyFliesInSlowTimeAndKillsOnArrival) {
    AI& ai = lastEnemy();
    runSeconds(0.2);
    eng::LogCapture log;
    playerKills(ai);
    EXPECT_FALSE(ai.CharacterDamageComponent->isDead()) << "the bullet has the kill";
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), Action_Bullet::kSlowTimeScale);
    EXPECT_TRUE(player.fpp->timeScaleHeld);
    EXPECT_TRUE(carrier->activeInHierarchy());
    // Half way, in real time, nothing has eased the time scale back.
    runSeconds(0.6);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), Action_Bullet::kSlowTimeScale);
    EXPECT_FALSE(ai.CharacterDamageComponent->isDead());
    // Waits for the death with a limit of 1.5 s, so the test does not depend on the exact frame of
    // arrival.
    ASSERT_TRUE(runUntil([&] { return ai.CharacterDamageComponent->isDead(); }, 1.5));
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(player.fpp->timeScaleHeld);
    // The logged text is the fixed words followed directly by the struck object's name, here Body.
    EXPECT_TRUE(log.contains("Bullet HittedBody"));
    EXPECT_TRUE(log.contains(Action_Bullet::kNearLog));
    // arrive() has two places that deal damage; the count going from 1 to exactly 0 shows that the
    // kill was counted once.
    EXPECT_EQ(LevelModel::instance->totalEmenies, 0);
    // Spent, it is removed two real seconds later.
    runSeconds(2.1);
    // The Ref reads as empty once its object has been destroyed.
    EXPECT_FALSE(carrier);
}

TEST_F(LastBulletTest, OnlyTheLastLivingEnemyAndOnlyWithAWeaponAndMuzzleGetsIt) {
    struct Case {
        const char* what;
        int enemiesLeft;
        bool muzzle;
    } cases[] = {{"another enemy lives", 2, true}, {"no muzzle", 1, false}};
    for (const Case& c : cases) {
        AI& ai = lastEnemy();
        LevelModel::instance->totalEmenies = c.enemiesLeft;
        // Remembered because the second case takes the muzzle away; it is put back at the end of
        // each pass.
        eng::Ref<eng::SceneObject> flash = player.rifle->muzzleFlash;
        if (!c.muzzle) player.rifle->muzzleFlash = nullptr;
        runSeconds(0.2);
        playerKills(ai);
        EXPECT_TRUE(ai.CharacterDamageComponent->isDead()) << c.what;
        EXPECT_EQ(eng::Time::timeScale(), 1) << c.what;
        EXPECT_FALSE(bullet().inFlight()) << c.what;
        player.rifle->muzzleFlash = flash;
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(LastBulletTest, TimeComesBackWhenTheTargetIsLostOnTheWay) {
    AI& ai = lastEnemy();
    runSeconds(0.2);
    playerKills(ai);
    runSeconds(0.3);
    // Destroyed in mid-flight, the victim leaves victim_ empty, and the next update() gives time
    // back and ends the flight.
    eng::destroy(&ai.gameObject());
    runSeconds(0.1);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(player.fpp->timeScaleHeld);
    EXPECT_FALSE(bullet().inFlight());
}

TEST_F(LastBulletTest, AFastBulletCannotPassThroughItsTargetNorStopAtThePlayer) {
    AI& ai = lastEnemy();
    bullet().bulletSpeed = 2000;  // 40 m in a frame: well past the enemy
    // The muzzle sits behind the player, so the way out crosses the player's own capsule.
    player.rifle->muzzleFlash->transform().setLocalPosition({0, 1, -1});
    runSeconds(0.2);
    playerKills(ai);
    // Two frames are all the flight is given. The step is cut off at the mark, and the ray along
    // it has to find the body on the way.
    engine.frame();
    engine.frame();
    EXPECT_TRUE(ai.CharacterDamageComponent->isDead());
    // It stopped on the enemy's front, short of the point inside the body it flew to.
    EXPECT_LT(bullet().transform().position().z, 14.9f);
}

TEST_F(LastBulletTest, ThePlayersCapsuleIsNoObstacle) {
    AI& ai = lastEnemy();
    // The same muzzle position as in the fast case, but at the carrier's own speed. Stopping at
    // the player would show at once: arrive() gives the victim the kill whatever the bullet met,
    // and sets time back to 1.
    player.rifle->muzzleFlash->transform().setLocalPosition({0, 1, -1});
    runSeconds(0.2);
    playerKills(ai);
    runSeconds(0.3);
    EXPECT_FALSE(ai.CharacterDamageComponent->isDead()) << "still on its way, past the player";
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), Action_Bullet::kSlowTimeScale);
}

}  // namespace
}  // namespace game::npctest
