/*
 * Bakes a small floor with one turn and an unreachable island, then drives the path creator
 * through whole engine frames to check its heights, queries, events and resets. The fixture fills
 * in the component while its holder is inactive, so each test begins with the lines wired and no
 * target set. The listener list is static and outlives a fixture, so tests that add a listener
 * also remove it.
 */
#include "game/props/map_path_creator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav.h"
#include "engine/render/renderer.h"

namespace game {
namespace {

// An L-shaped corridor: the path from one end to the other turns one corner.
class MapPathTest : public testing::Test {
protected:
    MapPathTest() {
        eng::NavBuildInput floor;
        floor.addBox({0, -0.5f, 0}, {4, 1, 20}, 0);
        floor.addBox({8, -0.5f, 8}, {12, 1, 4}, 0);
        floor.addBox({20, -0.5f, -8}, {4, 1, 4}, 0);  // an island nothing reaches
        EXPECT_TRUE(engine.system<eng::NavWorld>().bake(floor));
        start = &eng::SceneObject::create("Player");
        start->transform().setPosition({0, 0, -8});
        goal = &eng::SceneObject::create("Goal");
        goal->transform().setPosition({12, 0, 8});
        eng::SceneObject& holder = eng::SceneObject::create("PathCreator");
        // Inactive while the fields are filled, so that awake runs at setActive(true) with both
        // lines present and can give them their widths.
        holder.setActive(false);
        path = &holder.addComponent<mapPathCreator>();
        path->minimapLineRenderer = &eng::SceneObject::create("Minimap").addComponent<eng::LineRenderer>();
        path->onRoadLineRenderer = &eng::SceneObject::create("Road").addComponent<eng::LineRenderer>();
        path->onRoadYPosition = 0.3f;
        path->StartTransform = &start->transform();
        holder.setActive(true);
    }

    eng::Engine engine;
    eng::SceneObject* start;
    eng::SceneObject* goal;
    mapPathCreator* path;
};

TEST_F(MapPathTest, TheCornersAreDrawnFlatOnTheMinimapAndAtRoadHeight) {
    EXPECT_EQ(mapPathCreator::instance.get(), path);
    EXPECT_EQ(path->minimapLineRenderer->startWidth, 10);
    EXPECT_EQ(path->onRoadLineRenderer->endWidth, 5);
    path->SetTarget(&goal->transform());
    engine.frame();
    const auto& minimap = path->minimapLineRenderer->positions();
    // The start, the turn and the goal make at least three corners.
    ASSERT_GE(minimap.size(), 3u);
    ASSERT_EQ(path->onRoadLineRenderer->positionCount(), static_cast<int>(minimap.size()));
    for (std::size_t k = 0; k < minimap.size(); ++k) {
        EXPECT_EQ(minimap[k].y, mapPathCreator::kMinimapHeight);
        EXPECT_EQ(minimap[k].x, path->wayPoint[k].x);
        EXPECT_EQ(path->onRoadLineRenderer->getPosition(int(k)).y, 0.3f);
    }
    path->showOnRoadLine = true;
    // The road line should leave its fixed 0.3 for the player's 2 plus 0.1, which is 2.1.
    start->transform().setPosition({0, 2, -8});
    engine.frame();
    for (const eng::Vec3& p : path->onRoadLineRenderer->positions()) EXPECT_NEAR(p.y, 2.1f, 1e-5f);
}

// A frame in which neither end moved reuses the last path, unless the mesh changed under it.
TEST_F(MapPathTest, TheRouteFollowsAMovingEndAndAMeshBakedAgain) {
    path->SetTarget(&goal->transform());
    engine.frame();
    const std::size_t turning = path->wayPoint.size();
    ASSERT_GE(turning, 3u);
    // Both ends now have x 0, at z -8 and z 8, so the path consists of its two ends alone.
    goal->transform().setPosition({0, 0, 8});  // straight down the corridor now
    engine.frame();
    EXPECT_EQ(path->wayPoint.size(), 2u);
    // Going back to the first goal must bring back the same number of corners, which shows that
    // the shorter path was not kept.
    goal->transform().setPosition({12, 0, 8});
    engine.frame();
    EXPECT_EQ(path->wayPoint.size(), turning);

    eng::NavBuildInput open;
    open.addBox({4, -0.5f, 0}, {24, 1, 24}, 0);  // one open yard: no corner to turn
    // Neither end moves after this, so only the changed mesh revision can make the next frame ask
    // again and drop the turn.
    ASSERT_TRUE(engine.system<eng::NavWorld>().bake(open));
    engine.frame();
    EXPECT_EQ(path->wayPoint.size(), 2u);
}

TEST_F(MapPathTest, TheStartEventIsRaisedOnceForEachTarget) {
    std::vector<bool> raised;
    const int id = mapPathCreator::pathCalculationStartedEvent.add(
        [&](bool started, eng::LineRenderer* road) {
            raised.push_back(started);
            EXPECT_EQ(road, path->onRoadLineRenderer.get());
        });
    path->SetTarget(&goal->transform());
    engine.runFrames(3);
    // The event does not depend on a route being found: this target yields no corners, yet it adds
    // the second entry. Six frames with two targets give exactly two calls.
    path->SetTarget(&start->transform());  // start and end on one point: no corners
    engine.runFrames(3);
    EXPECT_EQ(raised, (std::vector<bool>{true, true}));
    mapPathCreator::pathCalculationStartedEvent.remove(id);
}

TEST_F(MapPathTest, ResetEmptiesTheLinesAndATargetWithoutAPathEmptiesTheOldRoute) {
    path->SetTarget(&goal->transform());
    engine.frame();
    ASSERT_GT(path->minimapLineRenderer->positionCount(), 1);
    path->ResetPath();
    // Runs a frame after the reset to show that the stopped update does not fill the lines again.
    engine.frame();
    EXPECT_EQ(path->minimapLineRenderer->positionCount(), 0);
    EXPECT_EQ(path->onRoadLineRenderer->positionCount(), 0);
    EXPECT_FALSE(path->startCalculation);

    // The target and both ends are unchanged, so no new path is asked for and the corners kept
    // from before the reset refill the lines.
    path->StartCalculation(true);
    engine.frame();
    ASSERT_GT(path->minimapLineRenderer->positionCount(), 1);
    // The route to the old target stays while the same target cannot be reached for a moment...
    goal->transform().setPosition({20, 0, -8});
    // routeForTarget_ is still true from the last drawing, so draw returns without emptying the
    // lines.
    engine.frame();
    EXPECT_GT(path->minimapLineRenderer->positionCount(), 1);
    // ...but a new target that cannot be reached leaves no route to the old one.
    eng::SceneObject& island = eng::SceneObject::create("Island");
    island.transform().setPosition({20, 0, -8});
    // The island marker stands exactly where the goal does, so the path question is the same as
    // before. Only the routeForTarget_ cleared by SetTarget makes this frame empty the lines.
    path->SetTarget(&island.transform());
    engine.frame();
    EXPECT_EQ(path->minimapLineRenderer->positionCount(), 0);
}

TEST_F(MapPathTest, ListenersMayComeAndGoFromOtherThreads) {
    // Four threads each add and remove 200 listeners on the shared list. If one thread's
    // replacement could overwrite another's, a removed entry might come back and the final check
    // would find it.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                const int id = mapPathCreator::pathCalculationStartedEvent.add([](bool, eng::LineRenderer*) {});
                mapPathCreator::pathCalculationStartedEvent.remove(id);
            }
        });
    }
    // All threads must have finished before the list is checked, since an entry may be present
    // between an add and its remove.
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(mapPathCreator::pathCalculationStartedEvent.hasListeners());
}

TEST_F(MapPathTest, ACreatorGoneWithItsSceneReadsAsAbsent) {
    // The object is gone by the end of the next frame, and the static reference then reads as
    // empty although the creator never clears it.
    eng::destroy(&path->gameObject());
    engine.frame();
    EXPECT_FALSE(mapPathCreator::instance);
}

}  // namespace
}  // namespace game
