/*
 * Puts one soldier from the template against the player rig in a small level, lets simulated time
 * run, and checks the soldier's state, its reasons and its counters. The tests build their scene
 * in one order, level(), then player(), then soldier(), so the ground and the navigation mesh
 * exist before anything stands on them. Positions and time limits are chosen to fit each other.
 */
#include "game/squad/squad_soldier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/nav/nav.h"
#include "game/player/agent_registry.h"
#include "game/player/agent_weapon.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_test_support.h"
#include "game/player/weapon_handler.h"
#include "game/profile/selection.h"
#include "game/squad/soldier_health.h"

namespace game {
namespace {

using State = SquadSoldier::State;

// A floor 40 m square with an optional wall across the middle (z = 0, 6 m wide, 3 m tall),
// the same for physics and the navigation mesh; the player rig; soldiers from the template.
class SquadSoldierTest : public player_test::KitTest {
protected:
    // The mission number is static and outlives the fixture, so the destructor puts it back to 0.
    // It is set before a soldier is built because soldier health depends on it.
    SquadSoldierTest() { MapManager::Mission_number_DeadZone = 5; }
    ~SquadSoldierTest() override { MapManager::Mission_number_DeadZone = 0; }

    void level(bool wall) {
        ground();
        eng::NavBuildInput nav;
        // Centred at y = -0.5 and 1 m thick, the floor has its top at y = 0, where the wall
        // starts.
        nav.addBox({0, -0.5f, 0}, {40, 1, 40}, 0);
        if (wall) {
            box("Wall", {0, 1.5f, 0}, {6, 3, 1});
            nav.addBox({0, 1.5f, 0}, {6, 3, 1}, eng::kNavNotWalkable);
        }
        // Baking comes after the boxes, since they are its input. A failed assertion leaves only
        // this method, not the calling test.
        ASSERT_TRUE(engine.system<eng::NavWorld>().bake(nav));
        object("NPC Manager").addComponent<AgentRegistry>();
    }

    FirstPersonPlayer& player(const eng::Vec3& at) {
        rig_ = &spawnRig(at);
        FirstPersonPlayer* p = FirstPersonPlayer::instance.get();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    void movePlayer(const eng::Vec3& to) { rig_->transform().setPosition(to); }

    // A soldier that stands its ground while nothing happens (its patrol leads nowhere).
    SquadSoldier& soldier(const eng::Vec3& at, float yawDegrees = 0) {
        // Yaw 0 faces +z, so a player at a greater z is in front and one at a smaller z behind.
        eng::SceneObject* made =
            source->instantiate("SquadSoldier", at, eng::math::euler({0, yawDegrees, 0}));
        EXPECT_NE(made, nullptr);
        SquadSoldier& s = *made->getComponent<SquadSoldier>();
        s.patrolRadius = 0.01f;
        return s;
    }

    // Runs until the soldier is in `state`, at most `seconds`.
    bool runUntilState(const SquadSoldier& s, State state, double seconds) {
        return engine.runUntil([&] { return s.state() == state; }, seconds);
    }

    eng::SceneObject* rig_ = nullptr;
};

TEST_F(SquadSoldierTest, NeverSeesOrShootsThePlayerThroughAWall) {
    level(true);
    player({0, 0, 8});
    SquadSoldier& s = soldier({0, 0, -8});
    engine.runFor(3);
    EXPECT_EQ(s.state(), State::Patrol);
    EXPECT_FALSE(s.seesPlayer());
    EXPECT_EQ(s.shotsFired(), 0);
    EXPECT_GT(s.raysCast(), 0) << "the player was in range and in the cone: only the ray said no";

    // The line from (0, -8) to (8, 8) crosses z = 0 at x = 4, past the wall's edge at x = 3, and
    // lies about 27 degrees off the soldier's facing.
    movePlayer({8, 0, 8});
    EXPECT_TRUE(engine.runUntil([&] { return s.seesPlayer(); }, 0.5)) << "a think a few times a second";
    EXPECT_EQ(s.state(), State::Attack);
    EXPECT_EQ(s.stateReason(), "saw the player");
}

TEST_F(SquadSoldierTest, OutsideItsViewConeOnlyAnUnsilencedShotGivesThePlayerAway) {
    level(false);
    FirstPersonPlayer& p = player({0, 0, -18});
    SquadSoldier& s = soldier({0, 0, -8});  // facing away, 10 m off
    engine.runFor(2);
    EXPECT_EQ(s.state(), State::Patrol);

    ASSERT_NE(p.arsenal(), nullptr);
    PlayerArsenal& arsenal = *p.arsenal();
    WeaponHandler& gun = *arsenal.handlerOf(2);
    arsenal.CurrentWeaponBehaviorComponent = &gun;
    gun.silentShots = true;
    gun.shootStartTime = float(eng::Time::time());
    engine.runFor(1);
    EXPECT_EQ(s.state(), State::Patrol) << "a silenced shot is not heard";

    gun.silentShots = false;
    gun.shootStartTime = float(eng::Time::time());
    ASSERT_TRUE(runUntilState(s, State::Investigate, 0.5));
    EXPECT_EQ(s.stateReason(), "heard a shot");
    EXPECT_TRUE(runUntilState(s, State::Attack, 3)) << "it turns toward the sound and sees the player";
}

// The body is held for 1.8 s, short of the 2 s limit, then for 2.3 s in all: past one limit but
// short of a second, hence exactly one new plan.
TEST_F(SquadSoldierTest, HeldInPlaceForMoreThanTwoSecondsItPlansAgain) {
    level(false);
    player({0, 0, -18});
    SquadSoldier& s = soldier({0, 0, 0});
    s.patrolRadius = 16;
    s.walkSpeed = 1;
    engine.runFor(0.5);
    // Whatever holds its body, its agent keeps trying to walk.
    s.getComponent<eng::NavMeshAgent>()->updatePosition = false;
    s.stuckSeconds = 2;
    engine.runFor(1.8);
    EXPECT_EQ(s.replans(), 0);
    engine.runFor(0.5);
    EXPECT_EQ(s.replans(), 1);
}

TEST_F(SquadSoldierTest, HurtInAFightItRunsToCoverThePlayerCannotSeeThenComesBack) {
    level(true);
    FirstPersonPlayer& p = player({0, 0, 10});
    p.invulnerable = true;
    // The line to the player at (0, 10) crosses z = 0 at about x = 3.8, so the wall does not block
    // the first sighting.
    SquadSoldier& s = soldier({5, 0, -3});  // beside the wall, in the open
    s.coverSeconds = 1;
    ASSERT_TRUE(runUntilState(s, State::Attack, 1));

    SoldierHealth& health = *s.getComponent<SoldierHealth>();
    health.ApplyDamage(60, p.transform().position());
    ASSERT_TRUE(runUntilState(s, State::TakeCover, 0.5));
    EXPECT_EQ(s.stateReason(), "is hurt");
    // No path left means it has arrived; on the way there it may still be in view, so sight is
    // checked only now.
    ASSERT_TRUE(engine.runUntil([&] { return !s.getComponent<eng::NavMeshAgent>()->hasPath(); }, 5));
    EXPECT_FALSE(s.seesPlayer()) << "the player is out of sight from where it hides";
    EXPECT_TRUE(runUntilState(s, State::Advance, 2)) << "after its wait it goes after the player again";
}

TEST_F(SquadSoldierTest, FiresInBurstsAndHitsMoreOftenUpClose) {
    struct Round {
        float metres;
        int shots = 0;
        int hits = 0;
    };
    Round rounds[] = {{4}, {26}};
    engine.scenes().registerScene("Empty", [](eng::Scene&) {});
    for (Round& round : rounds) {
        // The empty scene clears away the last round's level, player and soldier, so only one
        // soldier is shooting.
        engine.scenes().loadSceneNow("Empty");
        level(false);
        // With the soldier at z = -10, 4 m puts the player at z = -6 and 26 m at z = 16, both on
        // the floor.
        FirstPersonPlayer& p = player({0, 0, round.metres - 10});
        p.maximumHitPoints = p.hitPoints = 1e6f;
        SquadSoldier& s = soldier({0, 0, -10});
        const float damage = s.getComponent<AgentWeapon>()->damage;
        ASSERT_TRUE(engine.runUntil([&] { return s.shotsFired() > 0; }, 2));
        engine.runFor(0.5);
        EXPECT_EQ(s.shotsFired(), s.burstShots) << "one burst, then a pause";
        engine.runFor(50);
        round.shots = s.shotsFired();
        // Hits are worked back from the points lost: at 10 damage a hit, 30 points would be 3
        // hits. Rounding absorbs float error.
        round.hits = int(std::lround((1e6f - p.hitPoints) / damage));
    }
    const float near = float(rounds[0].hits) / float(rounds[0].shots);
    const float far = float(rounds[1].hits) / float(rounds[1].shots);
    EXPECT_GT(rounds[0].shots, 80) << "about two shots a second, with a reload every magazine";
    // The accepted bands, 0.41 to 0.65 and 0.06 to 0.22, do not overlap, so passing both also
    // proves the near rate is higher.
    EXPECT_NEAR(near, 0.53f, 0.12f) << "the chance at 4 m";
    EXPECT_NEAR(far, 0.14f, 0.08f) << "the chance at 26 m";
}

}  // namespace
}  // namespace game
