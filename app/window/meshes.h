// The engine's primitive shapes as triangle meshes for drawing, in the object's own space and
// at the sizes their colliders have: cube 1 m, sphere radius 0.5 m, capsule and cylinder
// radius 0.5 m and 2 m high, plane 10 m square facing up, quad 1 m square facing -Z.
// Triangles wind counter-clockwise about their outward normal (right-hand rule). Plain
// data: no graphics library here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/renderer.h"

namespace window {

struct MeshVertex {
    eng::Vec3 position;
    eng::Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three a triangle
};

MeshData primitiveMesh(eng::PrimitiveType type);

// The primitive a MeshFilter's mesh name stands for ("Cube", "Sphere", ...); none for an
// asset name.
std::optional<eng::PrimitiveType> primitiveNamed(std::string_view mesh);

}  // namespace window
