// The agent's movement: patrols, following, ordered moves, the turn, the yaw and the steps.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "game/npc/npc_test_support.h"
#include "game/npc/waypoint_group.h"

namespace game::npctest {
namespace {

// Lets an agent move across a baked floor and checks where it goes, how fast, and what its model
// and footsteps do meanwhile. The patrol tests lay out a row of waypoints with route, and visits
// turns the agent's changing goal into a list of indices that can be compared with the expected
// one. Other tests alter the agent's fields or the player's place in mid-run and wait for a later
// pass to react. Many waits are therefore a little longer than the 0.3 s between passes.
class MovementTest : public NpcTest {
protected:
    void SetUp() override {
        floor();
        bake();
    }
    // Waypoints along x, 6 m apart from x = −9, at z = 0.
    WaypointGroup& route(int count) {
        eng::SceneObject& group = object("Route");
        // The group stays inactive until its waypoints are its children, so the component becomes
        // active with the whole list in place.
        group.setActive(false);
        for (int i = 0; i < count; ++i) {
            eng::SceneObject& w = object("W" + std::to_string(i), {-9 + 6.0f * static_cast<float>(i), 0, 0});
            w.transform().setParent(&group.transform(), true);
        }
        WaypointGroup& g = group.addComponent<WaypointGroup>();
        group.setActive(true);
        return g;
    }
    // The indices of the waypoints the agent heads for, each change recorded once.
    std::vector<int> visits(AI& ai, WaypointGroup& g, double seconds) {
        std::vector<int> seen;
        engine.runUntil(
            [&] {
                // Before the agent has picked a waypoint the index is -1, which is why the
                // expected lists start with -1.
                const int i = g.indexOf(ai.curWayPoint.get());
                if (seen.empty() || seen.back() != i) seen.push_back(i);
                // Never satisfied, so the agent is watched for the full time, including what it
                // does after a patrol has ended.
                return false;
            },
            seconds);
        return seen;
    }
};

TEST_F(MovementTest, APatrolGoesThereAndBackAlongItsWaypoints) {
    WaypointGroup& g = route(4);
    AI& ai = soldier({.position = {-9, 0, 8}, .configure = [&](AI& a, CharacterDamage&) {
                          a.waypointGroup = &g;
                          a.walkSpeed = 4;
                      }});
    // The way to the ninth entry is 8 m to the first waypoint and six legs of 6 m, about 11 s at 4
    // m/s, so 20 s leave room to spare.
    std::vector<int> seen = visits(ai, g, 20);
    ASSERT_GE(seen.size(), 9u);
    // How many more changes fit into the time does not matter, so the rest is cut off.
    seen.resize(9);
    EXPECT_EQ(seen, (std::vector<int>{-1, 0, 1, 2, 3, 2, 1, 0, 1}));
}

TEST_F(MovementTest, PatrolsEndWhereTheirOrdersSay) {
    struct Case {
        const char* what;
        int waypoints;
        // Counted from 1: a 3 starts at index 2. Both 1 and 0 start at index 0.
        int firstWaypoint;
        bool once;
        std::vector<int> expected;
        int endsAt;  // the waypoint it stands watch at
    } cases[] = {
        {"once, from the middle", 4, 3, true, {-1, 2, 3}, 3},
        {"a single waypoint", 1, 1, false, {-1, 0}, 0},
        {"a first waypoint of 0 is the first entry", 2, 0, true, {-1, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        WaypointGroup& g = route(c.waypoints);
        AI& ai = soldier({.position = {-9, 0, 8}, .configure = [&](AI& a, CharacterDamage&) {
                              a.waypointGroup = &g;
                              a.firstWaypoint = c.firstWaypoint;
                              a.patrolOnce = c.once;
                              a.walkSpeed = 4;
                          }});
        EXPECT_EQ(visits(ai, g, 25), c.expected) << c.what;
        const eng::Vec3 post = g.at(c.endsAt)->position();
        // Patrol copies the waypoint's position into startPosition as it ends, so the two match
        // exactly.
        EXPECT_EQ(ai.startPosition, post) << c.what;
        // A waypoint counts as reached within pickNextDestDist, and the agent stops there rather
        // than on the spot itself.
        EXPECT_LT(glm::distance(ai.transform().position(), post), ai.pickNextDestDist + 0.2f) << c.what;
        eng::destroy(&ai.gameObject());
        eng::destroy(&g.gameObject());
        engine.frame();
    }
}

TEST_F(MovementTest, ACountBackwardsThatLeavesTheListStartsFromTheFirstEntry) {
    WaypointGroup& g = route(3);
    AI& ai = soldier(
        {.position = {-9, 0, 2}, .configure = [&](AI& a, CharacterDamage&) { a.waypointGroup = &g; }});
    runSeconds(0.5);
    // Heading back toward a stop that is no longer in the list, and reaching it.
    ai.countBackwards = true;
    // Placed where the agent stands, the stray waypoint counts as reached on the next pass. Its
    // index is -1, the count backwards makes that -2, and the patrol falls back to entry 0.
    eng::SceneObject& elsewhere = object("Elsewhere", ai.transform().position());
    ai.curWayPoint = &elsewhere.transform();
    // Longer than the 0.3 s between passes, so at least one pass sees the stray waypoint.
    runSeconds(0.4);
    EXPECT_EQ(ai.curWayPoint.get(), g.at(0));
}

TEST_F(MovementTest, ASpawnedAgentThatRunsItsPatrolWalksFromItsFirstArrival) {
    WaypointGroup& g = route(2);
    AI& ai = soldier({.position = {-9, 0, 8}, .configure = [&](AI& a, CharacterDamage&) {
                          a.waypointGroup = &g;
                          // With walking switched off, the walk seen later can come only from the
                          // arrival, which turns it on for a spawned agent.
                          a.walkOnPatrol = false;
                          a.spawned = true;
                      }});
    engine.frame();
    ai.startRoutine(ai.SpawnNPC());
    ASSERT_TRUE(runUntil([&] { return ai.agent->speed == ai.runSpeed; }, 2))
        << "it runs to its first waypoint";
    // The goal changes to index 1 on reaching index 0, in the same pass that sets walkOnPatrol, so
    // the flag can be checked right away.
    ASSERT_TRUE(runUntil([&] { return g.indexOf(ai.curWayPoint.get()) == 1; }, 10));
    EXPECT_TRUE(ai.walkOnPatrol);
    EXPECT_TRUE(runUntil([&] { return ai.agent->speed == ai.walkSpeed; }, 1));
}

TEST_F(MovementTest, AFollowerStandsNearWalksBetweenAndRunsFar) {
    Player player = makePlayer({0, 0, 0});
    // An agent of faction 1 that the player has not attacked does not look for the player as a
    // target, so no fight interrupts the following.
    AI& ai = soldier(
        {.position = {0, 0, -2}, .tag = "Flesh", .faction = 1, .configure = [](AI& a, CharacterDamage&) {
             a.followPlayer = true;
         }});
    runSeconds(1.5);
    EXPECT_EQ(ai.speedAmt, 0) << "within 2.5 m it stands";
    // Beyond twice that distance it runs...
    player.transform().setPosition({0, 0, 10});
    // The player is now about 12 m away, well past the 5 m at which running starts.
    ASSERT_TRUE(runUntil([&] { return ai.speedAmt == ai.runSpeed; }, 1));
    const float ranAt = ai.lastRunTime;
    // ... and keeps running between 2.5 and 5 m until 2 s after it last started to run.
    ASSERT_TRUE(runUntil(
        [&] {
            const float d = glm::distance(ai.transform().position(), player.transform().position());
            // 4.5 m lies in the band where the distance alone sets no new speed. The agent passed
            // the 5 m mark only moments ago, so the 2 s are still running.
            return d < 4.5f;
        },
        5));
    EXPECT_LT(now(), ai.lastRunTime + 2);
    EXPECT_EQ(ai.speedAmt, ai.runSpeed);
    // Kept 4 m ahead, it drops to walking only 2 s after it last started to run.
    ASSERT_TRUE(runUntil(
        [&] {
            // Moving the player along on each check holds the gap at 4 m; a player standing still
            // would be reached, and the agent would stop before the 2 s were over.
            player.transform().setPosition(ai.transform().position() + eng::Vec3(0, 0, 4));
            return ai.speedAmt == ai.walkSpeed;
        },
        4));
    EXPECT_GT(now(), ai.lastRunTime + 2);
    (void)ranAt;
}

TEST_F(MovementTest, ForSixSecondsAfterAHitTheAgentSeesSixTimesAsFar) {
    AI& ai = soldier({});
    runSeconds(1.5);
    EXPECT_EQ(ai.attackRangeAmt, 30);
    ai.CharacterDamageComponent->TakeDamage({.damage = 1});
    // The range is worked out anew only in a pass, so the wait has to outlast the 0.3 s between
    // two of them.
    runSeconds(0.4);
    // Six times the usual 30 m.
    EXPECT_EQ(ai.attackRangeAmt, 180);
    // Now 6.4 s after the hit: past the 6 s of the wider range and one more pass of 0.3 s to
    // notice it.
    runSeconds(6);
    EXPECT_EQ(ai.attackRangeAmt, 30);
}

TEST_F(MovementTest, AnOrderedMoveRunsThereAndStandsWatch) {
    WaypointGroup& g = route(3);
    AI& ai = soldier(
        {.position = {-9, 0, 2}, .configure = [&](AI& a, CharacterDamage&) { a.waypointGroup = &g; }});
    runSeconds(1);
    // The order arrives in the middle of a patrol. Without following, Patrol takes its branch for
    // ordered moves: run there, stop, and hand over to StandWatch.
    ai.GoToPosition({5, 0, 12}, true);
    ASSERT_TRUE(
        runUntil([&] { return glm::distance(ai.transform().position(), eng::Vec3(5, 0, 12)) < 2.6f; }, 10));
    // Time for about three more passes, in which a return to the patrol would show.
    runSeconds(1);
    // Standing watch at the ordered place, not back on the patrol.
    EXPECT_LT(glm::distance(ai.transform().position(), eng::Vec3(5, 0, 12)), 2.6f);
    EXPECT_EQ(ai.speedAmt, 0);
}

TEST_F(MovementTest, ATurnFacesAPointOnAWorldAxisAndEndsAtOnceForOneStraightAbove) {
    AI& ai =
        soldier({.position = {0, 0, 10}, .configure = [](AI& a, CharacterDamage&) { a.spawned = true; }});
    runSeconds(0.2);
    ai.StartRotateTowards({0, 0, 0}, 20, 2, false);  // straight behind it, along the z axis
    runSeconds(1);
    // Each frame closes a share of the angle left, so the turn comes very near its goal without
    // having to hit it exactly.
    EXPECT_GT(glm::dot(ai.transform().forward(), eng::Vec3(0, 0, -1)), 0.999f);
    const eng::Vec3 p = ai.transform().position();
    // Straight above, the offsets in x and z are both zero, so there is no direction to face and
    // the loop breaks before its first wait.
    ai.StartRotateTowards(p + eng::Vec3(0, 5, 0), 20, 2, false);
    engine.frame();
    EXPECT_FALSE(ai.turning);
}

TEST_F(MovementTest, TheModelTurnsByItsYawWhileSteppingAndStepsSoundOnlyThen) {
    eng::AudioClipTable::current().add("step", 0.2f);
    const eng::AudioClip* step = eng::AudioClipTable::current().find("step");
    AI& ai = soldier({.position = {-9, 0, 2}, .configure = [&](AI& a, CharacterDamage&) {
                          eng::SceneObject& model = object("Model");
                          model.transform().setParent(&a.transform(), false);
                          a.objectWithAnims = &model.transform();
                          a.movingYaw = 90;
                          a.footSteps = {step};
                          a.walkStepTime = 0.5f;
                          a.standWatch = true;
                      }});
    runSeconds(1);
    auto& mixer = eng::AudioMixer::instance();
    // Standing gives the interval -1, which silences the steps and holds the yaw at its idle
    // value.
    EXPECT_EQ(ai.stepInterval, -1);
    EXPECT_EQ(mixer.playCount("step"), 0);
    EXPECT_EQ(ai.yawAmt, 0);
    // Sent across the floor at walking pace.
    ai.startPosition = {9, 0, 2};
    // The post now lies 18 m off, farther than pickNextDestDist, so the next pass of StandWatch
    // sets out for it.
    ASSERT_TRUE(runUntil([&] { return ai.stepInterval > 0; }, 1));
    // A quarter of a second at 180 degrees a second makes 45 degrees. The tolerance takes in the
    // frames between the first step and its being noticed.
    runSeconds(0.25);
    EXPECT_NEAR(ai.yawAmt, 45, 8) << "at most 180 degrees a second";
    runSeconds(2);
    // The full 90 degrees take half a second, and moveTowards stops on its goal, so the value is
    // exact.
    EXPECT_EQ(ai.yawAmt, 90);
    EXPECT_NEAR(eng::math::eulerAngles(ai.objectWithAnims->localRotation()).y, 90, 0.01f);
    // The 2.25 s since it set out hold four whole intervals of 0.5 s.
    EXPECT_GE(mixer.playCount("step"), 4);
}

}  // namespace
}  // namespace game::npctest
