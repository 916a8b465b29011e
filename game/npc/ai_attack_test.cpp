// The agent's fight: when it stands, turns and fires, when it runs, when it gives up, and
// its voice lines.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/npc/npc_test_support.h"

namespace game::npctest {
namespace {

// Runs a soldier and a player in a simulated world and judges the fight by what shows from
// outside: positions, the time of the last shot, the alert's timeout, the target and the mixer's
// play counts. Most tests open with duel, which fixes the starting distance, and some then wait
// for a first shot so that the engagement has surely begun. After that they change one thing, such
// as the player's place, and run until the agent reacts or time runs out.
class AttackTest : public NpcTest {
protected:
    void SetUp() override {
        floor();
        bake();
    }
    // A soldier at the origin and the player `distance` metres along +z at the height the
    // mesh put the soldier (so distances are exact), once the soldier has spawned.
    std::pair<AI*, Player> duel(float distance, float yawDegrees = 0) {
        // The 0.2 s place the agent yet stay short of the second in which a fresh agent perceives
        // nothing, so the player stands ready before any sighting.
        AI& ai = soldier({.yawDegrees = yawDegrees});
        runSeconds(0.2);
        const eng::Vec3 at = ai.transform().position();
        Player player = makePlayer(at + eng::Vec3(0, 0, distance));
        return {&ai, player};
    }
    // Gives the first shot only if none has been fired yet: once lastFireTime is above 0, it
    // returns the latest shot without waiting. A result of -1 means no shot in time, which callers
    // reject by asking for more than 0.
    float firstShotTime(AI& ai, double within) {
        return runUntil([&] { return ai.NPCAttackComponent->lastFireTime > 0; }, within)
                   ? ai.NPCAttackComponent->lastFireTime
                   : -1;
    }
};

TEST_F(AttackTest, WithinFifteenMetresItStandsAndTurnsAndFiresOnlyOnceFacedAndCloser) {
    // The limit of 15 m counts as near enough to stand but not to fire, so the middle case stands
    // and turns without a shot.
    struct Case {
        float distance;
        bool stands;  // else it runs toward the target
        bool firesWhereItStands;
    } cases[] = {{14, true, true}, {15, true, false}, {16, false, false}};
    for (const Case& c : cases) {
        // It starts facing away, a quarter turn off.
        auto [ai, player] = duel(c.distance, 90);
        const eng::Vec3 start = ai->transform().position();
        float firedAt = -1;
        // The condition returns false throughout, so the full 4 s pass and the agent is watched in
        // every check, not just up to its shot.
        runUntil(
            [&] {
                if (ai->NPCAttackComponent->lastFireTime > 0 && firedAt < 0) {
                    firedAt = glm::distance(ai->transform().position(), player.transform().position());
                    // The player stays straight along +z, so the dot product is the cosine of the
                    // aiming error: 3 degrees off gives about 0.9986.
                    EXPECT_GT(glm::dot(ai->transform().forward(), eng::Vec3(0, 0, 1)),
                              std::cos(glm::radians(3.0f)))
                        << c.distance << ": it fires only once faced";
                }
                return false;
            },
            4);
        const float moved = glm::distance(ai->transform().position(), start);
        if (c.stands) {
            EXPECT_LT(moved, 0.05f) << c.distance;
            EXPECT_EQ(firedAt >= 0, c.firesWhereItStands) << c.distance;
        } else {
            EXPECT_GT(moved, 0.5f) << c.distance;
            // A runner need not have fired within the 4 s; if it has, the distance noted at that
            // moment counts.
            if (firedAt >= 0) {
                EXPECT_LT(firedAt, 15) << "it fires only once closer than 15 m";
            }
        }
        // Both must be gone before the next case, which puts a new pair at the same spot; the
        // frame lets the removal take effect.
        eng::destroy(&ai->gameObject());
        eng::destroy(player.root);
        engine.frame();
    }
}

TEST_F(AttackTest, AShotWaitsBeforeFiringAndAgainAfterIt) {
    auto [ai, player] = duel(8);
    bool started = false;
    float startedAt = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            // attackFinished is also true before the attack begins, so the start has to be seen
            // first or the wait would end at once.
            if (!started && !ai->attackFinished) {
                started = true;
                startedAt = now();
            }
            return started && ai->attackFinished;
        },
        5));
    const float fired = ai->NPCAttackComponent->lastFireTime;
    EXPECT_NEAR(fired - startedAt, ai->delayShootTime, 0.021f);
    // StandWatch and Patrol compare attackTime with the clock, so after a shot neither sends the
    // agent off for 2 s.
    EXPECT_NEAR(ai->attackTime, fired + 2, 1e-4f);
    const float lasted = now() - startedAt;
    EXPECT_GE(lasted, 0.7f - 0.021f);
    EXPECT_LE(lasted, 1.45f + 0.021f);
    (void)player;
}

TEST_F(AttackTest, AHiddenTargetIsSearchedForUntilSixSecondsAfterItWasLastSeen) {
    auto [ai, player] = duel(8);
    ASSERT_GT(firstShotTime(*ai, 5), 0);
    // The player steps into a closed room far across the floor: unseen and unreachable.
    const eng::Vec3 room{20, 0, 20};
    // The four slabs are 5 m long and 0.5 m thick, and overlap at the corners. North and south,
    // for example, span x from 17.5 to 22.5, past the outer faces of east and west at 22.25 and
    // 17.75, so no gap is left.
    for (const auto& [name, at, size] : {std::tuple{"N", eng::Vec3(20, 1.5f, 22), eng::Vec3(5, 3, 0.5f)},
                                         std::tuple{"S", eng::Vec3(20, 1.5f, 18), eng::Vec3(5, 3, 0.5f)},
                                         std::tuple{"E", eng::Vec3(22, 1.5f, 20), eng::Vec3(0.5f, 3, 5)},
                                         std::tuple{"W", eng::Vec3(18, 1.5f, 20), eng::Vec3(0.5f, 3, 5)}}) {
        wall(name, at, size);
    }
    // The second bake brings the walls into the mesh; it comes before the player is moved, so the
    // room is closed when the search starts.
    bake();
    player.transform().setPosition(room);
    float lastSeen = 0;  // each sighting sets the alert to end 6 s later
    ASSERT_TRUE(runUntil(
        [&] {
            lastSeen = ai->timeout - 6;
            return !ai->target;
        },
        10));
    EXPECT_GE(now() - lastSeen, 6);
    EXPECT_LE(now() - lastSeen, 6.3f + 0.021f);
    EXPECT_GT(glm::distance(ai->transform().position(), eng::Vec3(0, 0, 0)), 3) << "it ran after the player";
    // A flag left set would make perceive report a contact on the next pass and start the attack
    // again.
    EXPECT_FALSE(ai->heardPlayer);
    // Back to its watch: it walks home.
    EXPECT_EQ(ai->speedAmt, ai->walkSpeed);
    EXPECT_LT(glm::distance(ai->agent->destination(), ai->startPosition), 0.2f);
}

TEST_F(AttackTest, ATargetBeyondRangeEndsTheAttackAtOnceKeepingWhatWasHeard) {
    auto [ai, player] = duel(8);
    ASSERT_GT(firstShotTime(*ai, 5), 0);
    ai->heardPlayer = true;
    // The alert is set to last 6 s while the wait below allows 1 s, so the target cannot be lost
    // here through the alert running out.
    const float timeout = ai->timeout = now() + 6;
    // 40 m lies beyond the soldier's usual range of 30 m.
    player.transform().setPosition(ai->transform().position() + eng::Vec3(0, 0, 40));
    ASSERT_TRUE(runUntil([&] { return !ai->target; }, 1));
    EXPECT_TRUE(ai->heardPlayer);
    // Exact equality shows that no new sighting or sound has prolonged the alert.
    EXPECT_EQ(ai->timeout, timeout);
}

TEST_F(AttackTest, TheAlertComesOncePerEngagementAndBeforeAnyTaunt) {
    auto& clips = eng::AudioClipTable::current();
    const eng::AudioClip* alert = &clips.add("alert", 0.3f);
    const eng::AudioClip* taunt = &clips.add("taunt", 0.3f);
    soldier({.configure = [&](AI& a, CharacterDamage&) {
        a.alertSnds = {alert};
        a.tauntSnds = {taunt};
        // A chance of 1 takes luck out of the taunt, so its absence at the first alert is down to
        // the order alone.
        a.tauntChance = 1;
    }});
    Player player = makePlayer({0, 0, 8});
    auto& mixer = eng::AudioMixer::instance();
    ASSERT_TRUE(runUntil([&] { return mixer.playCount("alert") > 0; }, 5));
    EXPECT_EQ(mixer.playCount("taunt"), 0);
    EXPECT_TRUE(runUntil([&] { return mixer.playCount("taunt") > 0; }, 5));
    // Counted after the taunt, so a second alert in the same engagement up to then would show.
    EXPECT_EQ(mixer.playCount("alert"), 1);
    (void)player;
}

TEST_F(AttackTest, AHuntersFirstPassesWaitWhileTheLevelIsUnderASecondOld) {
    auto& clips = eng::AudioClipTable::current();
    const eng::AudioClip* alert = &clips.add("alert", 0.3f);
    Player player = makePlayer({0, 0, 25});
    AI& ai = soldier({.configure = [&](AI& a, CharacterDamage&) {
        a.huntPlayer = true;
        a.alertSnds = {alert};
    }});
    auto& mixer = eng::AudioMixer::instance();
    ASSERT_TRUE(runUntil([&] { return mixer.playCount("alert") > 0; }, 3));
    // Spawned at 0.1 s, its attack's first pass waited a whole second.
    EXPECT_GE(mixer.history().front().scaledTime, 1.1 - 1e-3);
    EXPECT_TRUE(ai.targetIsPlayer());
    EXPECT_EQ(ai.factionNum, 2);
    (void)player;
}

}  // namespace
}  // namespace game::npctest
