/*
 * Tests of the spawner run against a real engine and the content folder's templates. The fixture
 * builds a spawner under a shared origin, and each test adjusts its fields before calling the
 * engine's frame, because the spawner reads them when it starts. The results are then read back
 * from the origin's children, the spawner's own lists and the captured log.
 */
#include "game/perf/object_spawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

// The engine is declared first because the members below it are made inside it; C++ builds members
// in order of declaration and destroys them in reverse.
class ObjectSpawnerTest : public testing::Test {
protected:
    // Places the origin away from zero, at a different value on each axis, so a result that
    // ignored the origin or swapped x and z would fail. Nothing is spawned until the caller runs a
    // frame, which leaves room to change fields first.
    ObjectSpawner& makeSpawner(int side, int ring) {
        origin.transform().setPosition({10, 2, -4});
        ObjectSpawner& spawner = eng::SceneObject::create("Spawner").addComponent<ObjectSpawner>();
        spawner.m_SpawnOrigin = &origin.transform();
        spawner.m_LongTriangleObject = "LongTriangle";
        spawner.m_SpawnSize = side;
        spawner.m_LongTriangleSize = ring;
        spawner.m_MaterialList = {&red, &blue};
        return spawner;
    }

    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = testsupport::sourceTree() / "content"}};
    // The ring's template is loaded by name through this source, so it must be installed before a
    // spawner starts.
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
    eng::SceneObject& origin = eng::SceneObject::create("SpawnOrigin");
    eng::Material red{"Red"};
    eng::Material blue{"Blue"};
    eng::LogCapture log;
};

TEST_F(ObjectSpawnerTest, GridSpansHalfTheSideEachWayFromTheOrigin) {
    struct Case {
        int side;
        float first, last;  // x offsets of the first and last rows
    };
    // An odd and an even side, since half the side is a whole number: side 3 runs from -1 to 1,
    // while side 4 runs from -2 to 1 and is not centred.
    for (const Case& c : {Case{3, -1, 1}, Case{4, -2, 1}}) {
        ObjectSpawner& spawner = makeSpawner(c.side, 0);
        engine.frame();
        ASSERT_EQ(spawner.m_Positions.size(), static_cast<std::size_t>(c.side * c.side));
        EXPECT_EQ(spawner.m_Positions.front(), (eng::Vec3{10 + c.first, 2, -4 + c.first}));
        EXPECT_EQ(spawner.m_Positions.back(), (eng::Vec3{10 + c.last, 2, -4 + c.last}));
        // Row i, column j: x steps with the row, z with the column.
        EXPECT_EQ(spawner.m_Positions[1], (eng::Vec3{10 + c.first, 2, -4 + c.first + 1}));
        // The next case makes its own spawner on the same origin.
        eng::destroy(&spawner.gameObject());
    }
}

TEST_F(ObjectSpawnerTest, SpawnedObjectsHangUnderTheOriginWithoutCollidersAndWithTintedCopies) {
    ObjectSpawner& spawner = makeSpawner(4, 6);
    engine.frame();
    // Grid and ring share one parent: 4 × 4 primitives and 6 copies make 22 children.
    EXPECT_EQ(origin.transform().childCount(), 16 + 6);
    for (eng::Transform* child : origin.transform().children()) {
        eng::SceneObject& spawned = child->gameObject();
        EXPECT_EQ(spawned.getComponent<eng::Collider>(), nullptr) << spawned.name();
        const eng::Renderer* renderer = spawned.getComponent<eng::Renderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->hasMaterialInstance());
        const eng::Color tint = renderer->sharedMaterial()->getColor("_BaseColor");
        // The largest channel of a colour made from hue, saturation and value equals its value, so
        // it cannot fall below the lower tint limit; the small allowance is for rounding.
        EXPECT_GE(std::max({tint.r, tint.g, tint.b}), ObjectSpawner::kTintMin - 1e-6f);
    }
    // The ring climbs half a metre a copy from half its count below the origin, turning evenly.
    const eng::Transform& ringCopy = origin.transform().child(16 + 3);
    // The grid's 16 children come first, so child 19 is ring copy 3. Its height is 2 - 6 / 2 + 3 ×
    // 0.5 = 0.5.
    EXPECT_NEAR(ringCopy.position().y, 2 - 3 + 1.5f, 1e-5f);
    // Copy 3 of 6 is half a turn round: 3 × 360 / 6 = 180 degrees.
    EXPECT_NEAR(eng::math::angle(eng::math::kForward, ringCopy.forward()), 180, 0.1f);
    (void)spawner;
}

TEST_F(ObjectSpawnerTest, SharedMaterialsWhenAskedAndNoMaterialsOrNegativeSizesAreSceneFaultsNotCrashes) {
    ObjectSpawner& shared = makeSpawner(2, 0);
    shared.m_CreateNewMaterials = false;
    engine.frame();
    // Compares addresses, so an equal copy of a listed material would not pass.
    for (const auto& spawned : shared.m_SpawnedObjects) {
        const eng::Renderer* renderer = spawned->getComponent<eng::Renderer>();
        EXPECT_FALSE(renderer->hasMaterialInstance());
        EXPECT_TRUE(renderer->sharedMaterial() == &red || renderer->sharedMaterial() == &blue);
    }
    // The missing list and the missing template are separate faults: the 2 × 2 grid is still
    // built, and both are logged.
    ObjectSpawner& bare = makeSpawner(2, 2);
    bare.m_MaterialList.clear();
    bare.m_LongTriangleObject = "NoSuchTriangle";
    engine.frame();
    EXPECT_EQ(bare.m_SpawnedObjects.size(), 4u);
    EXPECT_TRUE(log.contains("has no materials"));
    EXPECT_TRUE(log.contains("has no template 'NoSuchTriangle'"));
    ObjectSpawner& negative = makeSpawner(-2, -1);
    // The spawners above have already hung objects under this origin, so the count is compared
    // with its value before the frame instead of with zero.
    const int before = origin.transform().childCount();
    engine.frame();
    EXPECT_TRUE(negative.m_SpawnedObjects.empty());
    EXPECT_EQ(origin.transform().childCount(), before);
    EXPECT_TRUE(log.contains("has a negative spawn size"));
    EXPECT_TRUE(log.contains("has a negative ring size"));
}

TEST_F(ObjectSpawnerTest, GridRipplesWithThePhysicsStepAndTheOriginTurnsByItAsDegrees) {
    ObjectSpawner& spawner = makeSpawner(3, 0);
    engine.frame();
    // With the first frame this makes ten updates, and the clock counts all ten.
    engine.runFrames(9);
    const float clock = spawner.m_Clock;
    EXPECT_NEAR(clock, 10 * eng::Time::fixedDeltaTime(), 1e-5f);
    // Row 2, column 1.
    const eng::Vec3 at = spawner.m_SpawnedObjects[2 * 3 + 1]->transform().position();
    // The resting positions are not moved by the ripple, so they serve as the base to measure it
    // from.
    const eng::Vec3& rest = spawner.m_Positions[2 * 3 + 1];
    // Row and column each shift the wave: here the phase is 2 × clock + 0.5 + 0.373. A turn about
    // the vertical leaves height alone, so y can be held to a tighter tolerance than x.
    EXPECT_NEAR(at.y, rest.y + std::sin(2 * clock + 0.25f * 2 + 0.373f * 1), 1e-4f);
    EXPECT_NEAR(at.x, rest.x, 1e-2f) << "set, then carried a little by the origin's turn";
    EXPECT_NEAR(origin.transform().eulerAngles().y, 10 * eng::Time::fixedDeltaTime(), 1e-3f);
}

}  // namespace
}  // namespace game
