// Hits, reactions and deaths: the mission's reports and counters, the announcements, the
// ragdoll and the replacement body, drops, backstabs.
#include "game/npc/character_damage.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/npc/npc_test_support.h"
#include "game/player/body_remover.h"
#include "game/player/weapon_drop.h"
#include "game/profile/sound_manager.h"

namespace game::npctest {
namespace {

// Fixture of the damage tests. Mission, level, player and NPCs are made by each test, because
// their numbers differ, while the ground and the three kill cues are the same for all.
class DamageTest : public NpcTest {
protected:
    // The floor comes before the bake, and both before a test places its first soldier. The audio
    // source must not play on awake, as the kill test counts entries in the mixer's history and a
    // sound of its own would blur that count.
    void SetUp() override {
        floor();
        bake();
        eng::SceneObject& o = object("Sounds");
        o.addComponent<eng::AudioSource>().playOnAwake = false;
        SoundManager& s = o.addComponent<SoundManager>();
        auto& clips = eng::AudioClipTable::current();
        s.enemyDown = &clips.add("enemy_down", 1);
        s.doubleKill = &clips.add("double_kill", 1);
        s.trippleKill = &clips.add("triple_kill", 1);
    }
    // An enemy with a health bar, standing still.
    AI& enemy(const std::string& name, const eng::Vec3& at, bool ragdoll = true) {
        // The bar is a child of the NPC, so it disappears with it, and its range matches the 100
        // hit points a CharacterDamage starts with. A test can therefore compare the slider's
        // value with the hit points directly.
        return soldier(
            {.name = name, .position = at, .ragdoll = ragdoll, .configure = [&](AI& a, CharacterDamage& d) {
                 a.standWatch = true;
                 eng::SceneObject& bar = object("HealthBar");
                 bar.transform().setParent(&a.transform(), false);
                 auto& slider = bar.addComponent<eng::Slider>();
                 slider.maxValue = 100;
                 slider.setValue(100);
                 d.healthSlider = &slider;
             }});
    }
    // Goes through TakeDamage like a real hit, with ten times the default 100 hit points so that
    // an earlier wound makes no difference. No attacker is named, so the NPC has nobody to turn
    // on.
    static void kill(AI& ai, bool byPlayer = true) {
        ai.CharacterDamageComponent->TakeDamage(
            {.damage = 1000, .attackDir = {0, 0, 1}, .isPlayer = byPlayer});
    }
    // An unset or destroyed label counts as not shown, so a check for a hidden label holds for a
    // missing one too.
    static bool shown(const eng::Ref<eng::SceneObject>& label) { return label && label->activeSelf(); }
};

// Kills four enemies in turn and checks each death at three moments: within the hit itself, 0.4 s
// later, just before the announcement, and 0.6 s later, just after it. The level's counter picks
// the label, running 3, 2, 1, 0 and then staying at 0.
TEST_F(DamageTest, EachKillIsPaidTwiceCountedAndAnnouncedByTheLevelsCounter) {
    GameModels& m = mission();
    LevelModel& l = level(5);
    // The label is a pointer to a member, so one loop can look up a different text of the same
    // mission for each kill.
    struct Step {
        eng::Ref<eng::SceneObject> GameModels::*label;
        const char* cue;  // null: none
        int counterAfter;
    } steps[] = {
        {&GameModels::onekillText, "enemy_down", 2},
        {&GameModels::doublekillText, "double_kill", 1},
        {&GameModels::tripplekillText, "triple_kill", 0},
        {&GameModels::killStreakText, nullptr, 0},
    };
    std::vector<AI*> enemies;
    // Places the four at x = -6, -2, 2 and 6, far enough apart that each death is its own.
    for (int i = 0; i < 4; ++i) enemies.push_back(&enemy("Enemy" + std::to_string(i), {-6 + 4.0f * i, 0, 0}));
    runSeconds(1);
    auto& mixer = eng::AudioMixer::instance();
    for (int i = 0; i < 4; ++i) {
        const Step& step = steps[i];
        const int cuesBefore = static_cast<int>(mixer.history().size());
        // Cleared for each kill, since the flag left by the previous death would make the later
        // check pass without this one arming it.
        m.isGameWin = false;
        kill(*enemies[static_cast<std::size_t>(i)]);
        // Read before a frame has run, so both counts must change inside the hit. The level's
        // total goes from 5 to 4 on the first kill and to 1 on the fourth.
        EXPECT_EQ(l.totalEmenies, 4 - i);
        EXPECT_EQ(m.KillEnemy, i + 1) << "a ragdoll death counts";
        // The announcement waits 0.5 s: at 0.4 s neither the label nor the win check may have
        // come, and the next 0.2 s carry the clock past it.
        runSeconds(0.4);
        EXPECT_FALSE(shown(m.*step.label));
        EXPECT_FALSE(m.isGameWin);
        runSeconds(0.2);
        EXPECT_TRUE(shown(m.*step.label)) << "kill " << i + 1;
        EXPECT_EQ(l.killTextCounter, step.counterAfter) << "kill " << i + 1;
        EXPECT_TRUE(m.isGameWin) << "the win check is armed";
        // Each death is reported twice at 100 a report, so the first kill gives 2 reports and a
        // reward of 200, and the fourth brings them to 8 and 800.
        EXPECT_EQ(m.enemyDead, 2 * (i + 1)) << "the blow and the health bar each report";
        EXPECT_EQ(m.reward, 200 * (i + 1));
        // Growth of the history is what tells a cue from silence. The fourth kill shows its text
        // but must add no entry.
        const bool cued = static_cast<int>(mixer.history().size()) > cuesBefore;
        EXPECT_EQ(cued, step.cue != nullptr) << "kill " << i + 1;
        if (step.cue) {
            EXPECT_EQ(mixer.history().back().clip, step.cue);
        }
    }
}

// Under one hit point an enemy still stands and fights: its bar shows what is left, and the
// bar's kill report waits for the death.
TEST_F(DamageTest, AnEnemyLeftWithLessThanOneHitPointIsNoKillYet) {
    GameModels& m = mission();
    level(3);
    AI& ai = enemy("Enemy", {0, 0, 0});
    runSeconds(1);
    CharacterDamage& d = *ai.CharacterDamageComponent;
    // Leaves 100 - 99.5 = 0.5, a value above zero that a whole-number or "below one" test for
    // death would get wrong.
    d.TakeDamage({.damage = 99.5f, .attackDir = {0, 0, 1}, .isPlayer = true});
    // Gives the bar some frames to take over the new health before its value and the report count
    // are read.
    runSeconds(0.1);
    EXPECT_EQ(m.enemyDead, 0);
    EXPECT_EQ(m.reward, 0);
    EXPECT_FLOAT_EQ(d.healthSlider->value(), 0.5f);
    kill(ai);
    runSeconds(0.1);
    EXPECT_EQ(m.enemyDead, 2) << "the blow and the bar each report the kill";
    EXPECT_EQ(m.reward, 200);
}

// The NPC's object is removed at death here, so whatever comes later has to run without it: the
// announcement, the second report and the win check.
TEST_F(DamageTest, AReplacementDeathStillAnnouncesReportsTwiceAndArmsTheWin) {
    GameModels& m = mission();
    LevelModel& l = level(3);
    AI& ai = enemy("Enemy", {0, 0, 0}, false);
    ai.CharacterDamageComponent->deadReplacement = "FallenBody";
    ai.CharacterDamageComponent->removeBody = true;
    ai.CharacterDamageComponent->bodyStayTime = 5;
    runSeconds(1);
    // The Ref turns empty when the object is destroyed, whereas the plain reference would dangle.
    // After the kill only the Ref may be used.
    eng::Ref<AI> alive = &ai;
    kill(ai);
    runSeconds(0.1);
    EXPECT_FALSE(alive) << "the soldier's object is gone at once";
    eng::SceneObject* body = eng::SceneObject::find("FallenBody(Clone)");
    ASSERT_NE(body, nullptr);
    runSeconds(0.5);
    EXPECT_TRUE(shown(m.onekillText));
    EXPECT_EQ(l.killTextCounter, 2);
    EXPECT_EQ(m.enemyDead, 2);
    EXPECT_TRUE(m.isGameWin);
    EXPECT_EQ(m.KillEnemy, 0) << "only ragdolls count there";
    EXPECT_EQ(l.totalEmenies, 2);
    // Its remover takes it after its stay.
    eng::Ref<eng::SceneObject> kept = body;
    // Together with the 0.6 s already run this makes 5.6 s since the death, past the body's stay
    // of 5 s.
    runSeconds(5);
    EXPECT_FALSE(kept);
}

TEST_F(DamageTest, AFriendlyOrCivilianDeathCostsTheMissionNothing) {
    GameModels& m = mission();
    LevelModel& l = level(3);
    AI& friendly = soldier({.tag = "Flesh", .faction = 1, .ragdoll = true});
    runSeconds(1);
    kill(friendly);
    // Twice the announcement's delay, so a text or count wrongly started by this death would have
    // appeared by now.
    runSeconds(1);
    EXPECT_EQ(l.totalEmenies, 3);
    EXPECT_EQ(m.KillEnemy, 0);
    EXPECT_EQ(m.enemyDead, 0);
    EXPECT_EQ(l.killTextCounter, 3);
    EXPECT_FALSE(shown(m.onekillText));
}

// Without a ragdoll or a replacement the NPC's own object stays as the body, so it must stop
// acting, stop being animated and drop out of other agents' targets.
TEST_F(DamageTest, APlainDeathLeavesAStillBodyThatNobodyAimsAt) {
    Player player = makePlayer({0, 0, 20});
    AI& victim =
        soldier({.name = "Victim", .position = {0, 0, 6}, .tag = "Flesh", .faction = 1, .ragdoll = false});
    AI& shooter = soldier({.name = "Shooter", .position = {0, 0, 0}});
    // The kill has to come while the shooter is engaged: it has picked the victim and its next
    // attack is still ahead. Otherwise losing the target would prove nothing.
    ASSERT_TRUE(runUntil(
        [&] { return shooter.TargetAIComponent.get() == &victim && shooter.attackTime > now(); }, 5));
    kill(victim, false);
    EXPECT_FALSE(victim.CharacterDamageComponent->damageableAlive()) << "auto-fire stops at it";
    EXPECT_FALSE(victim.enabled());
    EXPECT_FALSE(victim.AnimatorComponent->enabled());
    EXPECT_EQ(victim.AnimatorComponent->getInteger(AI::kAnimStateParameter), kAnimIdle);
    runSeconds(1);
    EXPECT_NE(shooter.TargetAIComponent.get(), &victim);
    const float lastShot = shooter.NPCAttackComponent->lastFireTime;
    runSeconds(3);
    // The shooter may hold its fire or turn to something else, so the struck object is examined
    // only if a shot was fired after the target was dropped.
    if (shooter.NPCAttackComponent->lastFireTime > lastShot) {
        EXPECT_NE(shooter.NPCAttackComponent->lastHitObject.get(), &victim.gameObject());
    }
    (void)player;
}

// The threshold is tested on the health before the hit. At 65 a hit of 1 leaves 64, which would
// count as below if the test came after the loss, yet the NPC must not turn; starting from 64 it
// does.
TEST_F(DamageTest, AnNpcTurnsOnItsAttackerOnlyBelowSixtyFivePercentBeforeTheHit) {
    Player player = makePlayer({0, 0, 20});
    struct Case {
        float healthBefore;
        bool turns;
    } cases[] = {{65, false}, {64, true}};
    for (const Case& c : cases) {
        AI& ai = soldier({.tag = "Flesh", .faction = 1});
        runSeconds(0.2);
        ai.CharacterDamageComponent->hitPoints = c.healthBefore;
        ai.CharacterDamageComponent->TakeDamage(
            {.damage = 1, .attacker = &player.transform(), .isPlayer = true});
        EXPECT_EQ(ai.damaged, c.turns) << c.healthBefore;
        EXPECT_EQ(ai.playerAttacked, c.turns) << c.healthBefore;
        EXPECT_EQ(ai.targetIsPlayer(), c.turns) << c.healthBefore;
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(DamageTest, OnlyAHostileAgentOrThePlayerIsTurnedOnAndOnlyOnce) {
    AI& victim = soldier({.name = "Victim", .faction = 2});
    AI& ally = soldier({.name = "Ally", .position = {4, 0, 0}, .faction = 2});
    AI& foe = soldier({.name = "Foe", .position = {-4, 0, 0}, .tag = "Flesh", .faction = 1});
    runSeconds(0.2);
    CharacterDamage& health = *victim.CharacterDamageComponent;
    // Half health is below the threshold, so from here on only who attacked, and how, decides
    // whether the victim turns.
    health.hitPoints = 50;
    health.TakeDamage({.damage = 1, .attacker = &ally.transform()});
    health.TakeDamage({.damage = 1, .attacker = &foe.transform(), .isExplosion = true});
    health.TakeDamage({.damage = 1});
    EXPECT_FALSE(victim.damaged) << "an ally, a blast or nobody only cost health";
    // Three hits of 1 take 50 down to 47: a hit that causes no reaction still costs its full
    // damage.
    EXPECT_EQ(health.hitPoints, 47);
    health.TakeDamage({.damage = 1, .attacker = &foe.transform()});
    EXPECT_TRUE(victim.damaged);
    EXPECT_EQ(victim.TargetAIComponent.get(), &foe);
    EXPECT_EQ(victim.targetEyeHeight, foe.eyeHeight);
    // Emptying the target by hand shows whether the next hit sets it again. With damaged still set
    // it must not, even though the same foe would qualify.
    victim.target = nullptr;
    health.TakeDamage({.damage = 1, .attacker = &foe.transform()});
    EXPECT_FALSE(victim.target) << "damaged stays set until its attack clears it";
}

// One soldier per row, each starting at 100. A plain hit of 60 leaves 40 and one of 100 leaves
// exactly 0, which is dead. A backstab of 5 ends at -60, while the same stab by an agent only
// takes its 5 and leaves 95.
TEST_F(DamageTest, TheHealthStepTakesTheHitOnceAndABackstabAsItsOwnBranch) {
    Player player = makePlayer({0, 0, -5});
    struct Case {
        const char* what;
        float damage;
        bool behindAndSwinging;
        bool byPlayer;
        float left;
    } cases[] = {
        {"a large hit", 60, false, true, 40},
        {"exactly all", 100, false, true, 0},
        {"a backstab of 5", 5, true, true, -60},
        {"a stab from behind by an agent", 5, true, false, 95},
    };
    for (const Case& c : cases) {
        AI& ai = soldier({});
        runSeconds(0.2);
        ai.playerIsBehind = c.behindAndSwinging;
        player.rifle->meleeSwingDelay = c.behindAndSwinging ? 0.3f : 0;
        // The player is shared by all rows, so slow motion left from an earlier one must not be
        // taken for this row's.
        player.fpp->bulletTimeActive = false;
        ai.CharacterDamageComponent->TakeDamage({.damage = c.damage, .isPlayer = c.byPlayer});
        EXPECT_EQ(ai.CharacterDamageComponent->hitPoints, c.left) << c.what;
        EXPECT_EQ(ai.CharacterDamageComponent->isDead(), c.left <= 0) << c.what;
        if (c.behindAndSwinging && c.byPlayer) {
            // The slow motion is looked for a frame after the stab, not within the hit.
            engine.frame();
            EXPECT_TRUE(player.fpp->bulletTimeActive) << c.what << ": the backstab's slow motion";
        }
        // The dead take no more hits.
        ai.CharacterDamageComponent->TakeDamage({.damage = 1, .isPlayer = true});
        // Survivors do lose health to that extra hit, so only the dead are compared again.
        if (c.left <= 0) {
            EXPECT_EQ(ai.CharacterDamageComponent->hitPoints, c.left) << c.what;
        }
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

// The blow lands before the NPC has run a single frame, so the death cannot lean on anything a
// first update would have prepared.
TEST_F(DamageTest, ARagdollKilledBeforeItsFirstFrameStillFallsAndDrops) {
    AI& ai = soldier({.ragdoll = true, .configure = [&](AI& a, CharacterDamage& d) {
                          eng::SceneObject& gun = object("Gun");
                          gun.transform().setParent(&a.transform(), false);
                          d.gunObj = &gun.transform();
                          d.itemAvaialableToPick = true;
                          // All the pickup names are the same, so the drop can be made whichever
                          // of them is chosen.
                          d.gunItemToPick = {"PickupRifleAmmo", "PickupRifleAmmo"};
                          d.healthItemToPick = d.bombItemToPick = "PickupRifleAmmo";
                      }});
    CharacterDamage& health = *ai.CharacterDamageComponent;
    kill(ai);
    engine.frame();
    for (const auto& body : health.bodies) EXPECT_FALSE(body->isKinematic);
    ASSERT_TRUE(health.gunInst);
    EXPECT_NE(health.gunInst->getComponent<WeaponDrop>(), nullptr);
    // The gun in the hand is hidden and the pickup is an object of its own, 0.7 above the NPC's
    // root. Clearing the flag is what marks the drop as spent.
    EXPECT_FALSE(health.gunObj->gameObject().activeSelf());
    EXPECT_FALSE(health.itemAvaialableToPick);
    EXPECT_NEAR(health.gunInst->transform().position().y, ai.transform().position().y + 0.7f, 1e-4f);
}

// A stay of -1 leaves the pickup lying, one of 2 s removes it, and on a boss level none is made.
// The checks fall 0.1 s and 2.6 s after the death, on either side of the 2 s.
TEST_F(DamageTest, DropsComeOnceLeaveAfterTheirStayAndNeverOnABossLevel) {
    struct Case {
        bool boss;
        float gunStayTime;
        bool dropped;
        bool gone;  // after the stay
    } cases[] = {{false, -1, true, false}, {false, 2, true, true}, {true, -1, false, false}};
    for (const Case& c : cases) {
        level(3).isBossLevel = c.boss;
        AI& ai = soldier({.ragdoll = true, .configure = [&](AI& a, CharacterDamage& d) {
                              eng::SceneObject& gun = object("Gun");
                              gun.transform().setParent(&a.transform(), false);
                              d.gunObj = &gun.transform();
                              d.itemAvaialableToPick = true;
                              d.gunStayTime = c.gunStayTime;
                              d.gunItemToPick = {"PickupRifleAmmo", "PickupShotgunAmmo"};
                              d.healthItemToPick = d.bombItemToPick = "PickupShotgunAmmo";
                          }});
        runSeconds(0.2);
        kill(ai);
        runSeconds(0.1);
        CharacterDamage& health = *ai.CharacterDamageComponent;
        EXPECT_EQ(bool(health.gunInst), c.dropped) << c.boss << " " << c.gunStayTime;
        // Taken while the pickup exists, so that its later removal shows as an empty Ref.
        eng::Ref<eng::SceneObject> drop = health.gunInst;
        // Only one, however long the body lies.
        runSeconds(2.5);
        // An empty Ref alone could also mean that nothing was dropped, hence the second condition
        // for the boss level.
        EXPECT_EQ(!drop && c.dropped, c.gone) << c.boss << " " << c.gunStayTime;
        eng::destroy(&ai.gameObject());
        // The pickup does not go with the NPC, so one that remains is destroyed here, before the
        // next row.
        if (drop) eng::destroy(drop.get());
        engine.frame();
    }
}

// The remover is enabled from the start with a stay of 3 s, and 4.2 s pass in all. Only the row
// that both dies and asks for removal may lose its object; a living NPC keeps it even with
// removeBody set.
TEST_F(DamageTest, ARemoverNeverTakesTheLivingAndTakesTheDeadOnlyWhenAskedTo) {
    struct Case {
        bool removeBody;
        bool dies;
        bool gone;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}, {false, true, false}};
    for (const Case& c : cases) {
        AI& ai = soldier({.ragdoll = true, .configure = [&](AI& a, CharacterDamage& d) {
                              a.gameObject().addComponent<BodyRemover>().bodyStayTime =
                                  3;  // authored enabled
                              d.removeBody = c.removeBody;
                              d.bodyStayTime = 3;
                          }});
        eng::Ref<eng::SceneObject> kept = &ai.gameObject();
        runSeconds(0.2);
        if (c.dies) kill(ai);
        runSeconds(4);
        EXPECT_EQ(!kept, c.gone) << c.removeBody << " " << c.dies;
        if (kept) eng::destroy(kept.get());
        engine.frame();
    }
}

// The velocity gained is the impulse divided by the mass: attackForce 2.75 gives 2.75 at mass 1
// and 0.6875 at mass 4. The bodyForce passed is 0, so the push measured is attackForce alone.
TEST_F(DamageTest, TheHitBodyPartIsPushedByAnImpulseThatItsMassDivides) {
    for (float mass : {1.0f, 4.0f}) {
        AI& ai = soldier({.ragdoll = true});
        runSeconds(0.2);
        eng::Rigidbody* chest =
            ai.gameObject().transform().find("Chest")->gameObject().getComponent<eng::Rigidbody>();
        chest->mass = mass;
        CharacterDamage& health = *ai.CharacterDamageComponent;
        health.ApplyDamage(1000, {1, 0, 0}, {-5, 1, 0}, nullptr, true, false, chest, 0);
        // Read at once after the push, before a step moves anything.
        ASSERT_TRUE(runUntil([&] { return chest->velocity().x != 0; }, 1));
        EXPECT_NEAR(chest->velocity().x, health.attackForce / mass, 1e-3f) << mass;
        eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(DamageTest, AZonePassesOnTheShooterAndOnlyThePlayersHeadshotsSlowTime) {
    Player player = makePlayer({0, 0, -20});
    AI& friendly = soldier({.name = "Friendly",
                            .position = {0, 0, 6},
                            .tag = "Flesh",
                            .faction = 1,
                            .configure = [](AI& a, CharacterDamage&) { a.standWatch = true; }});
    AI& enemySoldier =
        soldier({.name = "Enemy", .configure = [](AI& a, CharacterDamage&) { a.spawned = true; }});
    runSeconds(0.2);
    friendly.CharacterDamageComponent->hitPoints = 60;  // already below 65 %
    eng::Transform* body = friendly.transform().find("Body");
    // Makes the struck part a head, so that the shot would slow time if the player had fired it.
    body->gameObject().getComponent<HitZone>()->isHead = true;
    enemySoldier.NPCAttackComponent->FireAt(body->position());
    EXPECT_LT(friendly.CharacterDamageComponent->hitPoints, 60) << "the shot went through the zone";
    // The player is present but did not shoot. If the zone lost the shooter or reported the player
    // instead, this flag or the target below would show it.
    EXPECT_FALSE(friendly.playerAttacked);
    EXPECT_EQ(friendly.TargetAIComponent.get(), &enemySoldier);
    engine.frame();
    EXPECT_FALSE(player.fpp->bulletTimeActive);
}

// Needs only an engine and bare objects, so it does without the fixture and its scene.
TEST(CopyTransformsRecurse, ThePoseIsCopiedOntoChildrenOfTheSameName) {
    eng::Engine engine;
    // The parent is set before the local position, so each place given below is relative to the
    // parent.
    auto make = [](const char* name, eng::Transform* parent, const eng::Vec3& at) -> eng::Transform& {
        eng::SceneObject& o = eng::SceneObject::create(name);
        o.transform().setParent(parent, false);
        o.transform().setLocalPosition(at);
        return o.transform();
    };
    eng::Transform& src = make("Npc", nullptr, {1, 0, 0});
    eng::Transform& srcHips = make("Hips", &src, {0, 1, 0});
    make("Chest", &srcHips, {0, 0.5f, 0.2f});
    eng::Transform& dst = make("Body", nullptr, {0, 0, 0});
    eng::Transform& dstHips = make("Hips", &dst, {0, 0, 0});
    eng::Transform& dstChest = make("Chest", &dstHips, {0, 0, 0});
    eng::Transform& dstOther = make("Cloth", &dst, {3, 3, 3});
    CharacterDamage::CopyTransformsRecurse(src, dst);
    EXPECT_EQ(dst.position(), src.position());
    // World positions add up along the chain: the root at (1, 0, 0) plus hips at (0, 1, 0) gives
    // (1, 1, 0), and the chest's (0, 0.5, 0.2) on top gives (1, 1.5, 0.2).
    EXPECT_EQ(dstHips.position(), eng::Vec3(1, 1, 0));
    EXPECT_EQ(dstChest.position(), eng::Vec3(1, 1.5f, 0.2f));
    // Compared in local space, because the root was moved and carries this child along in the
    // world.
    EXPECT_EQ(dstOther.localPosition(), eng::Vec3(3, 3, 3)) << "no namesake: unchanged";
}

}  // namespace
}  // namespace game::npctest
