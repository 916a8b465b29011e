/*
 * Drives NavMeshAgent components inside a real Engine and checks where they end up, rather than
 * mocking the crowd. The tests share one pattern: bake a floor into the fixture's NavWorld, place
 * agents on it, give them a destination, step frames, then compare transform, velocity and path
 * state. Order matters, since an agent looks for the mesh at the place where it is created or
 * enabled. The last cases fill the crowd with many agents and run files against each other, so
 * they lean on distances covered within a time and not on exact positions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_test_support.h"
#include "engine/services/log.h"

namespace eng {
namespace {

using namespace navtest;

class NavAgentTest : public testing::Test {
protected:
    NavMeshAgent& agentAt(const Vec3& position, const char* name = "Soldier") {
        // The position is set before the component is added, because adding it already looks for
        // the mesh there; the other way round, each agent would be placed from the object's
        // starting position. The returned reference is to a component of the new scene object and
        // lasts as long as that object.
        SceneObject& o = SceneObject::create(name);
        o.transform().setPosition(position);
        return o.addComponent<NavMeshAgent>();
    }
    // Height is left out because the baked surface is made of voxels and may sit slightly off the
    // floor, which would blur a tight limit such as 0.1.
    static float flatDistance(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

    // Must stay declared before world: members are initialised in declaration order, and world is
    // a reference taken out of this engine.
    Engine engine{{.framesPerSecond = 50}};
    NavWorld& world = engine.system<NavWorld>();
};

// What a cached path is checked against: every change to the mesh or its costs.
TEST_F(NavAgentTest, TheRevisionChangesWithEveryBakeClearAndAreaCost) {
    NavBuildInput floor;
    floor.addBox({0, -0.5f, 0}, {10, 1, 10}, 0);
    std::uint64_t seen = world.revision();
    // Each call also moves `seen` on, so a check covers only what happened since the check before
    // it.
    auto changed = [&] {
        const bool moved = world.revision() != seen;
        seen = world.revision();
        return moved;
    };
    ASSERT_TRUE(world.bake(floor));
    EXPECT_TRUE(changed());
    world.setAreaCost(0, 2);
    EXPECT_TRUE(changed());
    std::vector<Vec3> corners;
    // A query must leave the revision alone, or each path request would make cached paths look
    // stale.
    world.calculatePath({-4, 0, -4}, {4, 0, 4}, kAllNavAreas, corners);
    EXPECT_FALSE(changed());
    world.clear();
    EXPECT_TRUE(changed());
}

TEST_F(NavAgentTest, WalksAroundTheObstacleToItsDestination) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({-6, 0, 0});
    ASSERT_TRUE(agent.isOnNavMesh());
    const Vec3 goal{6, 0, 0};
    ASSERT_TRUE(agent.setDestination(goal));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    engine.frame();
    // The straight line from x -6 to x 6 is 12 metres, so anything above 12.5 can only be a
    // detour.
    EXPECT_GT(agent.remainingDistance(), 12.5f) << "the path goes round the wall, not through it";

    bool touchedWall = false;
    float fastest = 0;
    float facing = 0;
    // The condition doubles as a probe: it samples position and speed whenever it is evaluated and
    // ends the run once the path is gone, with 20 seconds as the limit.
    bool arrived = engine.runUntil(
        [&] {
            Vec3 p = agent.transform().position();
            touchedWall = touchedWall || insideWall(p);
            Vec3 v = agent.velocity();
            fastest = std::max(fastest, glm::length(v));
            // Facing is only sampled above 1 m/s. Near the goal the velocity shrinks towards zero,
            // where its direction means little and normalize could divide by zero.
            if (glm::length(v) > 1) {
                facing = glm::dot(agent.transform().forward(), glm::normalize(Vec3(v.x, 0, v.z)));
            }
            return !agent.hasPath();
        },
        20);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(touchedWall);
    EXPECT_LT(flatDistance(agent.transform().position(), goal), 0.1f);
    EXPECT_NEAR(fastest, agent.speed, 0.2f);
    EXPECT_LT(agent.remainingDistance(), 0.1f);
    // It turned to face the way it walked.
    EXPECT_GT(facing, 0.95f);
}

TEST_F(NavAgentTest, StopFlagHaltsItAndKeepsThePath) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({-8, 0, 7});
    // Strong braking keeps the wait short: at 60 m/s² an agent loses up to 12 m/s in the 0.2
    // seconds allowed before its position is taken as halted.
    agent.acceleration = 60;
    ASSERT_TRUE(agent.setDestination({8, 0, 7}));
    engine.runFor(1);
    agent.isStopped = true;
    engine.runFor(0.2);
    Vec3 halted = agent.transform().position();
    engine.runFor(1);
    EXPECT_LT(glm::distance(agent.transform().position(), halted), 0.01f);
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);
    // Stopping differs from resetPath: the path survives, so clearing the flag is enough to finish
    // the walk without a new setDestination.
    EXPECT_TRUE(agent.hasPath());
    agent.isStopped = false;
    EXPECT_TRUE(engine.runUntil([&] { return !agent.hasPath(); }, 10));
    EXPECT_LT(flatDistance(agent.transform().position(), {8, 0, 7}), 0.1f);
}

TEST_F(NavAgentTest, StopsAtItsStoppingDistance) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({-8, 0, 7});
    agent.stoppingDistance = 3;
    agent.acceleration = 60;
    ASSERT_TRUE(agent.setDestination({8, 0, 7}));
    EXPECT_TRUE(engine.runUntil([&] { return !agent.hasPath(); }, 10));
    // The path ends when the agent comes within the stopping distance, and it may still be rolling
    // then; half a second lets it settle before the gap is measured.
    engine.runFor(0.5);
    float left = flatDistance(agent.transform().position(), {8, 0, 7});
    EXPECT_GT(left, 2.6f);
    EXPECT_LT(left, 3.05f);
}

TEST_F(NavAgentTest, AnAgentOffTheMeshAnswersEveryCallSafely) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    // Capture starts before the agent exists, because the warning is logged while the component is
    // being added.
    LogCapture log;
    NavMeshAgent& agent = agentAt({0, 40, 0}, "Floater");
    EXPECT_TRUE(log.contains("NavMeshAgent on 'Floater' is not close enough to the navigation mesh"));
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({6, 0, 0}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0);
    EXPECT_EQ(agent.velocity(), Vec3(0));
    EXPECT_FALSE(agent.warp({0, 40, 30}));
    agent.isStopped = true;
    agent.resetPath();
    engine.runFrames(5);
    // Compared exactly: an agent without a place on the mesh must not have its transform written
    // at all, even after five frames.
    EXPECT_EQ(agent.transform().position(), Vec3(0, 40, 0));
    // A warp near the mesh puts it on.
    EXPECT_TRUE(agent.warp({6, 1, 6}));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().y, 0, kMeshHeightTolerance);
}

TEST_F(NavAgentTest, WithoutAMeshAgentsAreOffItQuietly) {
    LogCapture log;
    NavMeshAgent& agent = agentAt({6, 0, 6});
    engine.runFrames(3);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({1, 0, 1}));
    // With no mesh at all there is nothing to be far from, so the warning of the previous test
    // must not appear here.
    EXPECT_FALSE(log.contains("NavMeshAgent"));
    // A bake later puts it on.
    ASSERT_TRUE(world.bake(floorWithWall()));
    // No frame runs and nothing is enabled again between the bake and this check, so the bake
    // itself has to place waiting agents.
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(NavAgentTest, EnablingSnapsOntoTheMeshWhenCloseEnough) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({6, 0, 6});
    // The pairs bracket the reach: 1.9 above the floor still snaps and 2.5 does not, while
    // sideways 11.5 snaps and 13 does not.
    struct Case {
        Vec3 position;
        bool onMesh;
    } cases[] = {
        {{6, 0.5f, 6}, true},
        {{6, 1.9f, 6}, true},
        {{6, -1.5f, 6}, true},
        {{6, 2.5f, 6}, false},
        {{11.5f, 0, 6}, true},   // past the floor's edge, within reach of it
        {{13, 0, 6}, false},
    };
    for (const Case& c : cases) {
        // Placement happens on enabling, so the agent is switched off, moved and switched on again
        // to give each case a fresh search.
        agent.setEnabled(false);
        agent.transform().setPosition(c.position);
        agent.setEnabled(true);
        EXPECT_EQ(agent.isOnNavMesh(), c.onMesh) << c.position.x << "," << c.position.y;
        Vec3 p = agent.transform().position();
        if (c.onMesh) {
            EXPECT_NEAR(p.y, 0, kMeshHeightTolerance);
            NavHit hit;
            // The right height alone could also be a point beside the floor; a search of 5 cm
            // proves there is mesh at that spot.
            ASSERT_TRUE(world.samplePosition(p, 0.05f, kAllNavAreas, hit));
        } else {
            EXPECT_EQ(p, c.position) << "an agent it cannot place is left where it was";
        }
    }
}

TEST_F(NavAgentTest, TheAreaMaskKeepsItOffExcludedAreas) {
    ASSERT_TRUE(world.bake(floorWithPatch()));
    NavMeshAgent& agent = agentAt({-8, 0, -6});
    // Set before setDestination, so that the path is already searched with the patch's bit
    // removed.
    agent.areaMask = kAllNavAreas & ~navAreaBit(kPatchArea);
    ASSERT_TRUE(agent.setDestination({8, 0, -6}));
    bool steppedOnPatch = false;
    EXPECT_TRUE(engine.runUntil(
        [&] {
            Vec3 p = agent.transform().position();
            // The patch less a margin for the agent's radius at its border.
            steppedOnPatch = steppedOnPatch || (std::abs(p.x) < kPatchHalfX - 0.5f && p.z < kPatchTopZ - 0.5f);
            return !agent.hasPath();
        },
        30));
    EXPECT_FALSE(steppedOnPatch);
    EXPECT_LT(flatDistance(agent.transform().position(), {8, 0, -6}), 0.1f);
}

TEST_F(NavAgentTest, MovingTheTransformByCodeMovesTheAgent) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({-8, 0, 7});
    engine.frame();
    agent.transform().setPosition({7, 0, -7});
    ASSERT_TRUE(agent.setDestination({8, 0, -8}));
    engine.frame();
    // From the old place the goal is about 22 metres away, from the new one about 1.4, so the two
    // limits tell clearly which position the agent used.
    EXPECT_LT(flatDistance(agent.transform().position(), {7, 0, -7}), 0.2f);
    EXPECT_LT(agent.remainingDistance(), 2);
}

TEST_F(NavAgentTest, WithoutUpdatePositionTheTransformStaysBehind) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({-8, 0, 7});
    Vec3 start = agent.transform().position();
    agent.updatePosition = false;
    ASSERT_TRUE(agent.setDestination({8, 0, 7}));
    engine.runFor(1);
    EXPECT_EQ(agent.transform().position(), start);
    float left = agent.remainingDistance();
    // The whole way is 16 metres, so less than 14 left means at least 2 walked while the transform
    // stood still.
    EXPECT_LT(left, 16 - 2) << "the agent walked on without its transform";
    // Following again brings the transform to the agent, not the agent back to the transform.
    agent.updatePosition = true;
    engine.frame();
    // One frame is too short to walk 2 metres, so the transform must have jumped to where the
    // agent already was.
    EXPECT_GT(agent.transform().position().x, start.x + 2);
    EXPECT_LT(agent.remainingDistance(), left);
}

TEST_F(NavAgentTest, ManyAgentsAllFindRoomInTheCrowd) {
    NavBuildInput openFloor;
    addFloor(openFloor);
    ASSERT_TRUE(world.bake(openFloor));
    // Many agents, spread over the left of the floor.
    std::vector<NavMeshAgent*> agents;
    // Nine rows of eight: x runs from -9 to -2.7 and z from -8.5 to 7.5, which keeps them apart at
    // the start.
    for (int i = 0; i < 72; ++i) {
        agents.push_back(&agentAt({-9 + static_cast<float>(i % 8) * 0.9f, 0, -8.5f + static_cast<float>(i / 8) * 2}));
    }
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->isOnNavMesh());
    EXPECT_EQ(world.agentCount(), 72);
    std::vector<Vec3> starts;
    for (NavMeshAgent* a : agents) {
        ASSERT_TRUE(a->setDestination({8, 0, 0}));
        starts.push_back(a->transform().position());
    }
    engine.runFor(2);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_GT(glm::distance(agents[i]->transform().position(), starts[i]), 1) << i;
    }
    destroy(&agents[5]->gameObject());
    // The count is read after a frame, so that the destroyed object has left the crowd by then.
    engine.frame();
    EXPECT_EQ(world.agentCount(), 71);
}

TEST_F(NavAgentTest, ACrowdFullerThanItsFirstRoomTakesEveryAgentOverWalking) {
    NavBuildInput wideFloor;
    wideFloor.addBox({0, -0.1f, 0}, {60, 0.2f, 60}, 0);
    ASSERT_TRUE(world.bake(wideFloor));
    // 272 agents in lanes on the left, each walking to the right end of its lane; once half of
    // them walk, the rest join and the crowd must make room for all of them.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 272; ++i) {
        agents.push_back(&agentAt({-25 + float(i % 16) * 1.5f, 0, -24 + float(i / 16) * 3}));
        // Index 135 completes the first 136 agents, half of 272. They are already walking when the
        // others arrive, so making room must not lose their paths or positions.
        if (i == 135) {
            for (NavMeshAgent* a : agents) ASSERT_TRUE(a->setDestination({25, 0, a->transform().position().z}));
            engine.runFor(0.5);
        }
    }
    for (std::size_t i = 136; i < agents.size(); ++i) {
        ASSERT_TRUE(agents[i]->setDestination({25, 0, agents[i]->transform().position().z}));
    }
    std::vector<Vec3> starts;
    for (NavMeshAgent* a : agents) starts.push_back(a->transform().position());
    engine.runFor(1);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_TRUE(agents[i]->isOnNavMesh()) << i;
        // Each lane runs along x, so progress is measured on that axis; an agent that lost its
        // target while the crowd grew would fall short.
        EXPECT_GT(agents[i]->transform().position().x - starts[i].x, 1) << i;
    }
}

TEST_F(NavAgentTest, EveryAvoidanceQualityPassesThroughAnOncomingFile) {
    NavBuildInput openFloor;
    addFloor(openFloor);
    ASSERT_TRUE(world.bake(openFloor));
    // Two files walk through each other along z; each agent has a quality and range of its own.
    const NavAvoidance qualities[] = {NavAvoidance::None, NavAvoidance::Low, NavAvoidance::Medium,
                                      NavAvoidance::Good, NavAvoidance::High};
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 10; ++i) {
        // The oncoming file walks a metre and a half to the side of the first.
        const float x = -6 + static_cast<float>(i % 5) * 3 + (i < 5 ? 0.0f : 1.5f);
        const float z = i < 5 ? -7.0f : 7.0f;
        NavMeshAgent& a = agentAt({x, 0, z});
        a.obstacleAvoidance = qualities[i % 5];
        // Agents i and i + 5 share a quality but differ in parity, so each quality is tried once
        // with a range of 2 and once with 0, which crowdAgentParams turns into twelve radii.
        a.neighbourRange = i % 2 ? 2.0f : 0.0f;
        ASSERT_TRUE(a.setDestination({x, 0, -z}));
        agents.push_back(&a);
    }
    engine.runFor(12);
    // Neighbours at their ends still keep each other a little apart.
    for (NavMeshAgent* a : agents) {
        EXPECT_LT(flatDistance(a->transform().position(), a->destination()), 0.5f)
            << "quality " << static_cast<int>(a->obstacleAvoidance) << ", range " << a->neighbourRange;
    }
}

TEST_F(NavAgentTest, TimeScaleZeroHoldsAgentsStill) {
    ASSERT_TRUE(world.bake(floorWithWall()));
    NavMeshAgent& agent = agentAt({-8, 0, 7});
    ASSERT_TRUE(agent.setDestination({8, 0, 7}));
    // The agent is under way before time stops, so the test shows that motion is frozen, not
    // merely that it fails to start.
    engine.runFor(0.5);
    Time::setTimeScale(0);
    Vec3 held = agent.transform().position();
    engine.runFor(1);
    EXPECT_EQ(agent.transform().position(), held);
}

}  // namespace
}  // namespace eng
