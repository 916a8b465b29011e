/*
 * Checks line points, visibility, scene fields and primitives on real components inside an engine.
 * The fixture supplies one line on its own object, and each test changes it through the public
 * calls and reads the result back. The visibility tests follow the shared list of visible
 * renderers as objects are switched off, on and destroyed. The primitive tests go one step further
 * and cast physics rays at the colliders.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"

namespace eng {
namespace {

class RendererTest : public testing::Test {
protected:
    // Declared before the line so that it is built first and torn down last.
    Engine engine{{.framesPerSecond = 50}};
    // The object's name matters: the out-of-range test looks for it at the start of the logged
    // message.
    LineRenderer& line = SceneObject::create("MinimapLine").addComponent<LineRenderer>();
};

TEST_F(RendererTest, LinePointsBySetterAndIndex) {
    line.startWidth = 10;
    line.endWidth = 10;
    line.setPositionCount(3);
    const Vec3 corners[] = {{1, -120, 2}, {3, -120, 4}, {5, -120, 6}};
    for (int k = 0; k < 3; ++k) line.setPosition(k, corners[k]);
    EXPECT_EQ(line.positionCount(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(line.getPosition(k), corners[k]);

    line.setPositionCount(2);  // shrinks from the end
    EXPECT_EQ(line.getPosition(1), corners[1]);
    line.setPositionCount(4);  // grows with points at the origin
    EXPECT_EQ(line.getPosition(3), Vec3(0));
    line.setPositionCount(0);
    EXPECT_EQ(line.positionCount(), 0);
}

TEST_F(RendererTest, LinePositionsInBulk) {
    std::array<Vec3, 2> in{Vec3(1), Vec3(2)};
    line.setPositions(in);
    EXPECT_EQ(line.positionCount(), 2);
    std::array<Vec3, 4> out{};
    // The result is the number of points copied, not the size of the span.
    EXPECT_EQ(line.getPositions(out), 2);
    EXPECT_EQ(out[1], Vec3(2));
    std::array<Vec3, 1> small{};
    // With room for one point the copy must stop there instead of writing past the array.
    EXPECT_EQ(line.getPositions(small), 1);
    EXPECT_EQ(small[0], Vec3(1));
}

TEST_F(RendererTest, LineIndexOutOfRangeIsReportedAndIgnored) {
    LogCapture log;
    line.setPositionCount(2);
    // With two points the valid indexes are 0 and 1, so 2 and -1 are the nearest misses on either
    // side.
    line.setPosition(2, Vec3(9));
    line.setPosition(-1, Vec3(9));
    EXPECT_EQ(line.getPosition(5), Vec3(0));
    // The rejected writes must not have landed on a neighbouring point.
    EXPECT_EQ(line.getPosition(0), Vec3(0));
    EXPECT_EQ(log.count("MinimapLine: LineRenderer.SetPosition index 2 is out of bounds (2 positions)"), 1);
    EXPECT_EQ(log.count("LineRenderer.SetPosition index -1"), 1);
    EXPECT_EQ(log.count("LineRenderer.GetPosition index 5"), 1);
}

TEST_F(RendererTest, DisabledLineIsNotVisible) {
    EXPECT_TRUE(line.isVisible());
    line.setEnabled(false);
    EXPECT_FALSE(line.isVisible());
    // Enabled again first, so that the inactive object is the only reason left for being
    // invisible.
    line.setEnabled(true);
    line.gameObject().setActive(false);
    EXPECT_FALSE(line.isVisible());
}

// A window draws from this list every frame, so it must follow visibility exactly and never
// hold a renderer that is gone.
TEST_F(RendererTest, VisibleRenderersAreListedInTheOrderTheyBecameVisible) {
    using List = std::vector<Renderer*>;
    auto& box = SceneObject::create("Box").addComponent<MeshRenderer>();
    // The fixture's line became visible before the box was made, so it comes first.
    EXPECT_EQ(Renderer::allVisible(), (List{&line, &box}));
    line.setEnabled(false);
    EXPECT_EQ(Renderer::allVisible(), (List{&box}));
    line.setEnabled(true);
    box.gameObject().setActive(false);
    EXPECT_EQ(Renderer::allVisible(), (List{&line}));
    box.gameObject().setActive(true);
    destroy(&line.gameObject());
    // The list is checked after a full frame, by when the destroyed line must have left it.
    engine.frame();
    EXPECT_EQ(Renderer::allVisible(), (List{&box}));
}

TEST_F(RendererTest, LinePointsAreASceneField) {
    // Reading a field takes a context that resolves object paths. Points and widths refer to no
    // objects, so one that finds nothing will do.
    struct NoPaths : FieldContext {
        SceneObject* resolveObject(const std::string&) const override { return nullptr; }
    } context;
    const TypeInfo* type = TypeRegistry::instance().find("LineRenderer");
    ASSERT_TRUE(type);
    // Each inner array becomes one point, so two arrays also set the count to 2.
    type->findField("positions")->read(line, Json::parse("[[0, 1, 2], [3, 4, 5]]"), context);
    type->findField("startWidth")->read(line, Json(5), context);
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_EQ(line.getPosition(1), Vec3(3, 4, 5));
    EXPECT_EQ(line.startWidth, 5);
    EXPECT_TRUE(type->findField("sharedMaterial"));  // the Renderer's fields come along
}

TEST_F(RendererTest, PrimitivesHaveTheirMeshARendererAndTheMatchingCollider) {
    struct Case {
        PrimitiveType type;
        const char* name;
        Collider::Shape collider;
    } cases[] = {{PrimitiveType::Sphere, "Sphere", Collider::Shape::Sphere},
                 {PrimitiveType::Capsule, "Capsule", Collider::Shape::Capsule},
                 {PrimitiveType::Cylinder, "Cylinder", Collider::Shape::Capsule},
                 {PrimitiveType::Cube, "Cube", Collider::Shape::Box},
                 {PrimitiveType::Plane, "Plane", Collider::Shape::Mesh}};
    for (const Case& c : cases) {
        // Names the shape in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        SceneObject& o = createPrimitive(c.type);
        // Fatal on failure, because the next lines dereference the collider.
        ASSERT_EQ(o.getComponents<Collider>().size(), 1u);
        EXPECT_EQ(o.getComponent<Collider>()->shapeKind(), c.collider);
        EXPECT_FALSE(o.getComponent<Collider>()->isTrigger);
        EXPECT_EQ(o.name(), c.name);
        EXPECT_TRUE(o.activeInHierarchy());
        ASSERT_TRUE(o.getComponent<MeshFilter>());
        EXPECT_EQ(o.getComponent<MeshFilter>()->mesh, c.name);
        MeshRenderer* r = o.getComponent<MeshRenderer>();
        ASSERT_TRUE(r);
        // Compares addresses: a primitive must share the library's material, not hold an equal
        // copy.
        EXPECT_EQ(r->sharedMaterial(), &MaterialLibrary::current().defaultMaterial());
        EXPECT_TRUE(r->isVisible());
    }
}

TEST_F(RendererTest, PrimitiveCollidersStopRays) {
    SceneObject& cube = createPrimitive(PrimitiveType::Cube);
    cube.transform().setPosition(Vec3(0, 0, 5));
    SceneObject& plane = createPrimitive(PrimitiveType::Plane);
    plane.transform().setPosition(Vec3(0, -2, 0));
    // The objects were moved after their colliders were made and no frame runs here, so the new
    // positions are handed to physics before the rays are cast.
    Physics::syncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    // The cube's centre is at z = 5 and its half size is 0.5, so the ray meets the near face at
    // 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, -1, 0), hit));
    // The plane lies at y = -2 facing up, so a ray going down from the origin meets it after 2.
    EXPECT_NEAR(hit.distance, 2, 1e-3f);
}

}  // namespace
}  // namespace eng
