/*
 * Checks the primitive meshes and the lookup of their names. The parameterised test builds the
 * mesh of each shape in the table, measures its bounds against the half sizes given there, and
 * then compares every triangle's winding with the normals of its vertices. A separate plain test
 * covers which mesh names count as primitives.
 */
#include "app/window/meshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace window {
namespace {

using eng::PrimitiveType;
using eng::Vec3;

struct Shape {
    PrimitiveType type;
    Vec3 extent;  // half size on each axis, as the collider has it
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints the shape's name
// and not its raw bytes.
void PrintTo(const Shape& s, std::ostream* out) {
    *out << eng::primitiveName(s.type);
}

class PrimitiveMeshes : public testing::TestWithParam<Shape> {};

// Wrong bounds put a drawn box beside its collider; a flipped triangle vanishes under culling.
TEST_P(PrimitiveMeshes, MatchTheirColliderAndFaceOutward) {
    const MeshData mesh = primitiveMesh(GetParam().type);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // The bounds start inside out, so the first vertex replaces both.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(hi[axis], GetParam().extent[axis], 1e-4) << axis;
        EXPECT_NEAR(lo[axis], -GetParam().extent[axis], 1e-4) << axis;
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        // For counter-clockwise winding the cross product of two edges points outward, and its
        // length is twice the triangle's area, so a value near zero has no usable direction.
        Vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(facing) < 1e-7f) continue;  // a sliver at a pole
        EXPECT_GT(glm::dot(facing, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PrimitiveMeshes,
                         testing::Values(Shape{PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}},
                                         Shape{PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
                                         Shape{PrimitiveType::Capsule, {0.5f, 1, 0.5f}},
                                         Shape{PrimitiveType::Cylinder, {0.5f, 1, 0.5f}},
                                         Shape{PrimitiveType::Plane, {5, 0, 5}},
                                         Shape{PrimitiveType::Quad, {0.5f, 0.5f, 0}}));

TEST(PrimitiveMeshes, AreKnownByTheirMeshNameOnly) {
    EXPECT_EQ(primitiveNamed("Capsule"), PrimitiveType::Capsule);
    EXPECT_EQ(primitiveNamed("Quad"), PrimitiveType::Quad);
    EXPECT_FALSE(primitiveNamed("soldier_body"));
    // The lookup is case-sensitive.
    EXPECT_FALSE(primitiveNamed("cube"));
}

}  // namespace
}  // namespace window
