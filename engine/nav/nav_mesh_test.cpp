/*
 * Bakes small levels built in code and checks what path and point queries answer on them. The
 * first tests drive a NavMesh directly: a level from navtest goes through baked(), then
 * calculatePath() or samplePosition() is compared with distances worked out from the level's
 * dimensions. The later ones run on NavWorldTest, where marked scene objects reach the mesh
 * through bakeScene() or a scene load, so they also cover component waking, settings and log
 * messages. Expected distances carry a tolerance because the mesh is built from voxels and follows
 * the geometry only to within about a cell.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_test_support.h"
#include "engine/services/log.h"

namespace eng {
namespace {

using namespace navtest;

// A failed bake is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function
// that returns a value. The caller then goes on with whatever mesh is left, so its own checks fail
// as well.
NavMesh baked(const NavBuildInput& input) {
    NavMesh mesh;
    std::string error;
    EXPECT_TRUE(mesh.bake(input, &error)) << error;
    return mesh;
}

TEST(NavMeshTest, PathBendsAroundAnObstacle) {
    NavMesh mesh = baked(floorWithWall());
    std::vector<Vec3> corners;
    ASSERT_TRUE(mesh.calculatePath({-6, 0, 0}, {6, 0, 0}, kAllNavAreas, corners));
    // The straight line at z = 0 runs through the wall, so the start and end corners need at least
    // one bend between them.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().x, -6, 0.01f);
    EXPECT_NEAR(corners.back().x, 6, 0.01f);
    EXPECT_FALSE(crossesWall(corners));
    // Around the end of the wall, kept off it by the agent's radius.
    float widest = 0;
    // The sign of z is dropped because the route may take either end of the wall. With kWallHalfZ
    // at 5, the widest corner has to lie from 5.3 up to 6: clear of the wall, but without a
    // detour.
    for (const Vec3& c : corners) widest = std::max(widest, std::abs(c.z));
    EXPECT_GE(widest, kWallHalfZ + 0.3f);
    EXPECT_LT(widest, kWallHalfZ + 1.0f);
}

TEST(NavMeshTest, NoPathAcrossAGapOrToNowhere) {
    NavMesh mesh = baked(twoFloorsWithGap());
    // Filled beforehand, so that the check below shows a failed search emptying the list and not
    // merely leaving it alone.
    std::vector<Vec3> corners{{1, 2, 3}};
    // The floors end at x = -1 and x = 1, and nothing bridges the two metres between them.
    EXPECT_FALSE(mesh.calculatePath({-5, 0, 0}, {5, 0, 0}, kAllNavAreas, corners));
    EXPECT_TRUE(corners.empty());
    // The end point hangs 30 m above the floor, too far to be matched to the mesh.
    EXPECT_FALSE(mesh.calculatePath({-5, 0, 0}, {-5, 30, 0}, kAllNavAreas, corners));
    // Each floor on its own is walkable end to end.
    EXPECT_TRUE(mesh.calculatePath({-8, 0, -8}, {-3, 0, 8}, kAllNavAreas, corners));
    EXPECT_EQ(corners.size(), 2u);
}

TEST(NavMeshTest, SampleFindsTheNearestPointWithinTheDistance) {
    NavMesh mesh = baked(floorWithWall());
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
        float distance;  // expected, when found
    } cases[] = {
        {{5, 3, 5}, 3.5f, true, 3.0f},    // straight above the floor
        {{5, 3, 5}, 2.5f, false, 0},
        {{0, 0, 0}, 3.0f, true, 2.4f},    // inside the wall: the floor starts a radius past its side
        {{0, 0, 0}, 2.0f, false, 0},
        {{13, 0, 0}, 4.0f, true, 3.4f},   // beyond the floor's edge, less the radius
    };
    // The expected values follow from the level with an agent radius of about 0.4. From the wall's
    // centre the floor starts at 2 + 0.4 = 2.4. The floor's edge at 10 shrinks to 9.6, which is 13
    // - 9.6 = 3.4 from the last point.
    for (const Case& c : cases) {
        NavHit hit;
        bool found = mesh.samplePosition(c.point, c.maxDistance, kAllNavAreas, hit);
        ASSERT_EQ(found, c.found) << c.point.x << "," << c.point.y << "," << c.point.z << " within " << c.maxDistance;
        if (!found) continue;
        EXPECT_NEAR(hit.distance, c.distance, 0.15f);
        // The reported distance is the full 3D one to the returned position, so height counts as
        // much as the ground distance does.
        EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
        EXPECT_NEAR(hit.position.y, 0, kMeshHeightTolerance);
        EXPECT_EQ(hit.area, 0);
    }
}

TEST(NavMeshTest, SampleInABoxReachesFartherUpThanAcross) {
    NavMesh mesh = baked(floorWithWall());
    // Half sizes: the box reaches 2 m to either side and 4 m up and down from the point.
    const Vec3 halfExtents{2, 4, 2};
    struct Case {
        Vec3 point;
        bool found;
    } cases[] = {
        {{5, 3.8f, 5}, true},    // well above the floor, beyond a 2 m sphere
        {{5, 4.5f, 5}, false},
        {{5, -3.5f, 5}, true},   // below it
        {{0, 0, 0}, false},      // inside the wall: the floor is 2.4 m across
        {{-1, 3, 0}, true},      // over the wall: the floor beside it is 1.4 m across, 3 m down
    };
    for (const Case& c : cases) {
        NavHit hit;
        const bool found = mesh.samplePosition(c.point, halfExtents, kAllNavAreas, hit);
        ASSERT_EQ(found, c.found) << c.point.x << "," << c.point.y << "," << c.point.z;
        if (!found) continue;
        EXPECT_NEAR(hit.position.y, 0, kMeshHeightTolerance);
        // Even for a box search the distance is measured in a straight line. For the last case,
        // 1.4 m across and 3 m down, that is about 3.3.
        EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
    }
}

TEST(NavMeshTest, AreaMasksAndCostsChooseTheRoute) {
    // Both ends stand on area 0, on opposite sides of the patch. The patch reaches the floor's
    // edge at z = -10, so the only way round is past its other end at z = 4.
    const Vec3 from{-8, 0, -6}, to{8, 0, -6};
    const int allButPatch = kAllNavAreas & ~navAreaBit(kPatchArea);
    struct Case {
        const char* name;
        int mask;
        float patchCost;
        bool found;
        bool around;  // goes round the patch rather than across it
    } cases[] = {
        {"every area", kAllNavAreas, 1, true, false},
        {"patch excluded", allButPatch, 1, true, true},
        {"patch costly", kAllNavAreas, 10, true, true},
        {"only the patch", navAreaBit(kPatchArea), 1, false, false},
        {"an area the mesh lacks", navAreaBit(7), 1, false, false},
    };
    // Straight across is 16 m, 8 of them on the patch; the way round is about 29.5 m. At cost 1
    // crossing wins with 16, while at cost 10 it comes to 8 + 80 = 88 and the way round is
    // cheaper.
    for (const Case& c : cases) {
        // Baked anew for each case, so a cost set by one does not carry over to the next.
        NavMesh mesh = baked(floorWithPatch());
        mesh.setAreaCost(kPatchArea, c.patchCost);
        std::vector<Vec3> corners;
        ASSERT_EQ(mesh.calculatePath(from, to, c.mask, corners), c.found) << c.name;
        if (!c.found) continue;
        // Lower than any z on the floor, so the first corner replaces it.
        float farthestZ = -100;
        // A route across stays at z = -6, while one round the patch has to touch about z = 4. The
        // limit of 3.9 used below tells them apart.
        for (const Vec3& p : corners) farthestZ = std::max(farthestZ, p.z);
        // Areas are not eroded against each other: the way round runs along the patch's edge.
        EXPECT_EQ(farthestZ > kPatchTopZ - 0.1f, c.around) << c.name;
    }
}

TEST(NavMeshTest, SampleHonoursTheAreaMask) {
    NavMesh mesh = baked(floorWithPatch());
    NavHit hit;
    ASSERT_TRUE(mesh.samplePosition({0, 0, -6}, 1, navAreaBit(kPatchArea), hit));
    EXPECT_EQ(hit.area, kPatchArea);
    EXPECT_LT(hit.distance, kMeshHeightTolerance);
    // The same point lies inside the patch, so with only area 0 allowed the search must leave it
    // sideways: the nearest edges are at x = -4 and x = 4. The floor's edge at z = -10 is as near,
    // but the patch covers it.
    ASSERT_TRUE(mesh.samplePosition({0, 0, -6}, 6, navAreaBit(0), hit));
    EXPECT_EQ(hit.area, 0);
    EXPECT_NEAR(hit.distance, kPatchHalfX, 0.25f);
}

TEST(NavMeshTest, BadInputIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        NavBuildInput input;
        const char* reason;
    };
    NavBuildInput badArea = floorWithWall();
    // The fourth triangle, counted from zero as in the message. It belongs to the floor, which is
    // added before the wall.
    badArea.triangleAreas[3] = 40;
    NavBuildInput badIndex = floorWithWall();
    badIndex.indices[5] = 1000;
    NavBuildInput shortIndices = floorWithWall();
    // Leaves the last triangle with two indices.
    shortIndices.indices.pop_back();
    NavBuildInput onlyObstacles;
    // The wall alone is well-formed input, but its triangles are all marked not walkable, so there
    // is no surface to build from.
    addWall(onlyObstacles);
    Case cases[] = {
        {"area out of range", badArea, "triangle 3 has area 40"},
        {"vertex out of range", badIndex, "names vertex 1000"},
        {"indices not in threes", shortIndices, "three per triangle"},
        {"nothing walkable", onlyObstacles, "nothing walkable"},
    };
    for (const Case& c : cases) {
        // Starts from a good mesh to show that a refused bake also discards the one before it. The
        // point sampled at the end, (0, 0, 8), is on that earlier floor and would be found if it
        // had survived.
        NavMesh mesh = baked(floorWithWall());
        std::string error;
        EXPECT_FALSE(mesh.bake(c.input, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(mesh.empty()) << c.name;
        NavHit hit;
        EXPECT_FALSE(mesh.samplePosition({0, 0, 8}, 1, kAllNavAreas, hit)) << c.name;
    }
}

TEST(NavMeshTest, LargeLevelsSpanSeveralTiles) {
    NavBuildInput in;
    in.addBox({0, -0.1f, 0}, {100, 0.2f, 100}, 0);
    // A floor 100 m wide needs at least seven tiles of 16 m along a side, so the diagonal path
    // crosses several borders.
    in.settings.tileSizeMetres = 16;
    NavMesh mesh = baked(in);
    std::vector<Vec3> corners;
    ASSERT_TRUE(mesh.calculatePath({-45, 0, -45}, {45, 0, 45}, kAllNavAreas, corners));
    // Open floor: tile borders add no corners.
    EXPECT_EQ(corners.size(), 2u);
}

// ---- The scene's mesh ---------------------------------------------------------------------

SceneObject& box(const char* name, const Vec3& position, const Vec3& size, bool walkable, int area = 0) {
    SceneObject& o = SceneObject::create(name);
    o.transform().setPosition(position);
    // The fields can be filled in after the component is added, because the geometry is read at
    // the bake and not when the component wakes.
    auto& g = o.addComponent<NavMeshGeometry>();
    g.size = size;
    g.walkable = walkable;
    g.area = area;
    return o;
}

// A fresh engine for each test, with the navigation system taken from it. The engine is declared
// first because members are initialised in that order and the reference is fetched from it.
class NavWorldTest : public testing::Test {
protected:
    Engine engine;
    NavWorld& world = engine.system<NavWorld>();
};

TEST_F(NavWorldTest, BakesTheSceneFromMarkedGeometry) {
    box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}, true);
    // The same place and size as the wall from addWall(), since crossesWall() tests against those
    // constants.
    SceneObject& wall = box("Wall", {0, 1, 0}, {4, 2, 10}, false);
    SceneObject& hidden = box("Hidden", {0, 3, 0}, {4, 0.2f, 4}, true);
    hidden.setActive(false);
    ASSERT_TRUE(world.bakeScene());
    std::vector<Vec3> corners;
    ASSERT_TRUE(world.calculatePath({-6, 0, 0}, {6, 0, 0}, kAllNavAreas, corners));
    EXPECT_FALSE(crossesWall(corners));
    NavHit hit;
    EXPECT_FALSE(world.samplePosition({0, 3.1f, 0}, 0.5f, kAllNavAreas, hit)) << "inactive geometry counts for nothing";

    // Geometry moved after the bake counts at the next one.
    wall.transform().setPosition({0, 1, 30});
    // The old mesh still has the hole under the wall, so the path keeps its bend until bakeScene()
    // runs again. At z = 30 the wall spans 25 to 35, well off a floor that ends at 10.
    ASSERT_TRUE(world.calculatePath({-6, 0, 0}, {6, 0, 0}, kAllNavAreas, corners));
    EXPECT_GE(corners.size(), 3u);
    ASSERT_TRUE(world.bakeScene());
    ASSERT_TRUE(world.calculatePath({-6, 0, 0}, {6, 0, 0}, kAllNavAreas, corners));
    EXPECT_EQ(corners.size(), 2u);
}

TEST_F(NavWorldTest, TriangleGeometryIsPlacedByItsTransform) {
    SceneObject& o = SceneObject::create("Ramp");
    o.transform().setPosition({100, 5, 0});
    auto& g = o.addComponent<NavMeshGeometry>();
    // Local coordinates: the corner (-5, 0, -5) ends up at (95, 5, -5) in the world. The last
    // check samples near the origin, where the square would lie if the transform were ignored.
    g.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    g.indices = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(world.bakeScene());
    NavHit hit;
    ASSERT_TRUE(world.samplePosition({101, 5.5f, 1}, 1, kAllNavAreas, hit));
    EXPECT_NEAR(hit.position.y, 5, kMeshHeightTolerance);
    EXPECT_FALSE(world.samplePosition({1, 0, 1}, 1, kAllNavAreas, hit));
}

TEST_F(NavWorldTest, BadGeometryIsReportedByObjectAndFieldAndLeftOut) {
    LogCapture log;
    box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}, true);
    box("Swamp", {30, -0.1f, 0}, {10, 0.2f, 10}, true, 32);
    SceneObject& bent = SceneObject::create("Bent");
    auto& g = bent.addComponent<NavMeshGeometry>();
    g.vertices = {{0, 0, 0}, {1, 0, 0}};
    g.indices = {0, 1, 2};
    // The two bad pieces are left out and the good floor is enough for the bake to succeed.
    ASSERT_TRUE(world.bakeScene());
    EXPECT_TRUE(log.contains("NavMeshGeometry on 'Swamp', field 'area': 32 is outside 0 to 31"));
    EXPECT_TRUE(log.contains("NavMeshGeometry on 'Bent', field 'indices': 2 names no vertex"));
    NavHit hit;
    EXPECT_FALSE(world.samplePosition({30, 0, 0}, 1, kAllNavAreas, hit));
}

TEST_F(NavWorldTest, ASceneBakesWithItsOwnSettingsAndTheNextWithTheDefaults) {
    for (const char* name : {"Coarse", "Plain"}) {
        // The callback runs after the loop has ended, so it captures the pointer by value; the
        // string literal it points to lives for the whole program.
        engine.scenes().registerScene(name, [name](Scene& scene) {
            SceneObject& floor = scene.createObject("Floor");
            floor.addComponent<NavMeshGeometry>().size = {20, 0.2f, 20};
            if (std::string(name) == "Coarse") {
                auto& settings = scene.createObject("Navigation").addComponent<NavMeshBakeSettings>();
                settings.cellSize = 0.5f;
                settings.tileSizeMetres = 64;
            }
        });
    }
    ASSERT_TRUE(engine.scenes().loadSceneNow("Coarse"));
    EXPECT_EQ(world.mesh().settings().cellSize, 0.5f);
    EXPECT_EQ(world.mesh().settings().tileSizeMetres, 64);
    // Nothing in this scene sets bake settings, so the coarse ones must have been dropped when the
    // previous scene was unloaded.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Plain"));
    EXPECT_EQ(world.mesh().settings().cellSize, NavBuildSettings{}.cellSize);
}

TEST_F(NavWorldTest, ALoadedSceneIsBakedAndTheNextOneReplacesIt) {
    engine.scenes().registerScene("Yard", [](Scene& scene) {
        SceneObject& floor = scene.createObject("Floor");
        floor.transform().setPosition({0, -0.1f, 0});
        floor.addComponent<NavMeshGeometry>().size = {20, 0.2f, 20};
        SceneObject& guard = scene.createObject("Guard");
        guard.transform().setPosition({3, 1, 3});
        guard.addComponent<NavMeshAgent>();
    });
    engine.scenes().registerScene("Menu", [](Scene&) {});
    // Has to be listening before the load, because a warning about the guard would be logged while
    // the scene loads.
    LogCapture log;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Yard"));
    NavHit hit;
    EXPECT_TRUE(world.samplePosition({0, 0, 0}, 0.5f, kAllNavAreas, hit));
    // The guard woke before the bake and was put on the mesh by it.
    SceneObject* guard = SceneObject::find("Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->getComponent<NavMeshAgent>()->isOnNavMesh());
    EXPECT_NEAR(guard->transform().position().y, 0, kMeshHeightTolerance);
    EXPECT_FALSE(log.contains("NavMeshAgent"));
    // The new scene has no geometry, so its bake finds no triangles and the world is left without
    // a mesh.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    EXPECT_FALSE(world.hasMesh());
    EXPECT_FALSE(world.samplePosition({0, 0, 0}, 0.5f, kAllNavAreas, hit));
}

}  // namespace
}  // namespace eng
