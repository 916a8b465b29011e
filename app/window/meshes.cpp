/*
 * Builds the triangle meshes of the primitive shapes anew on each call, with primitiveMesh
 * choosing the builder. Flat faces go through addQuad, round sides through a profile swept by
 * addRevolution, and the cylinder's caps through addDisc. The helpers append to a shared MeshData,
 * so each takes the vertex count before adding and offsets its indices by it. Triangles run
 * counter-clockwise seen from the side their normals face.
 */
#include "app/window/meshes.h"

#include <cmath>

namespace window {
namespace {

using eng::Vec3;
constexpr float kPi = eng::math::kPi;
constexpr int kSegments = 24;  // around the axis
constexpr int kRings = 16;     // pole to pole on a sphere

void addQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    // Taken before the push, so the indices refer to this quad's own four vertices. Quads share
    // none, which keeps the normals flat at a cube's edges.
    auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (Vec3 p : {a, b, c, d}) mesh.vertices.push_back({p, normal});
    // a b c d run counter-clockwise seen from the normal's side.
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData cube() {
    MeshData mesh;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0), u(0), v(0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            if (sign < 0) std::swap(u, v);  // keeps u × v along n
            Vec3 c = n * h;
            addQuad(mesh, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    }
    return mesh;
}

// A surface of revolution about Y from a profile of (radius, height, normal) points, bottom
// to top; each pair of consecutive points makes a band of quads.
struct ProfilePoint {
    float radius, y;
    eng::Vec2 normal;  // (outward, up)
};

void addRevolution(MeshData& mesh, const std::vector<ProfilePoint>& profile) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const ProfilePoint& p : profile) {
        // Runs to kSegments inclusive: the last of the 25 points repeats the first position, so
        // the bands close without wrapping an index.
        for (int s = 0; s <= kSegments; ++s) {
            float a = 2 * kPi * s / kSegments;
            Vec3 out(std::sin(a), 0, std::cos(a));
            Vec3 normal = glm::normalize(out * p.normal.x + Vec3(0, p.normal.y, 0));
            mesh.vertices.push_back({out * p.radius + Vec3(0, p.y, 0), normal});
        }
    }
    const std::uint32_t row = kSegments + 1;
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (std::uint32_t s = 0; s < kSegments; ++s) {
            // `a` and `b` lie on the lower row, `c` and `d` directly above. With base 0, r = 1 and
            // s = 2 they are 27, 28, 52 and 53.
            std::uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
            // Angle grows from +Z toward +X, so (a, b, d) turns counter-clockwise seen from outside.
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
}

// Quarter circle of radius r about (0, centreY), from angle a0 to a1 (radians from the equator).
void addArc(std::vector<ProfilePoint>& profile, float r, float centreY, float a0, float a1) {
    // Both ends are included, giving 9 points for 16 rings.
    for (int i = 0; i <= kRings / 2; ++i) {
        float a = a0 + (a1 - a0) * i / (kRings / 2);
        profile.push_back({r * std::cos(a), centreY + r * std::sin(a), {std::cos(a), std::sin(a)}});
    }
}

MeshData sphere() {
    MeshData mesh;
    std::vector<ProfilePoint> profile;
    addArc(profile, 0.5f, 0, -kPi / 2, 0);
    // The second arc starts at the equator too; dropping this copy leaves 17 rows and avoids a
    // band of no height.
    profile.pop_back();
    addArc(profile, 0.5f, 0, 0, kPi / 2);
    addRevolution(mesh, profile);
    return mesh;
}

// Both equator points are kept here. They lie at -0.5 and 0.5 with the same outward normal, so the
// band between them forms the straight wall, and the whole is 2 high.
MeshData capsule() {
    MeshData mesh;
    std::vector<ProfilePoint> profile;
    addArc(profile, 0.5f, -0.5f, -kPi / 2, 0);
    addArc(profile, 0.5f, 0.5f, 0, kPi / 2);
    addRevolution(mesh, profile);
    return mesh;
}

void addDisc(MeshData& mesh, float y, float sign) {
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    const Vec3 n(0, sign, 0);
    mesh.vertices.push_back({Vec3(0, y, 0), n});
    for (int s = 0; s <= kSegments; ++s) {
        float a = 2 * kPi * s / kSegments;
        mesh.vertices.push_back({Vec3(0.5f * std::sin(a), y, 0.5f * std::cos(a)), n});
    }
    for (std::uint32_t s = 0; s < kSegments; ++s) {
        std::uint32_t a = centre + 1 + s, b = a + 1;
        // Angles grow counter-clockwise seen from above, so the lower cap needs the opposite order
        // to face down.
        if (sign > 0)
            mesh.indices.insert(mesh.indices.end(), {centre, a, b});
        else
            mesh.indices.insert(mesh.indices.end(), {centre, b, a});
    }
}

MeshData cylinder() {
    MeshData mesh;
    // Two rows with level normals make the wall. The caps bring their own rim vertices, so the
    // edge stays sharp.
    addRevolution(mesh, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}});
    addDisc(mesh, 1, 1);
    addDisc(mesh, -1, -1);
    return mesh;
}

MeshData plane() {
    MeshData mesh;
    const float h = 5;
    addQuad(mesh, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return mesh;
}

// Stands in the XY plane facing -Z only; the corner order follows that normal.
MeshData quad() {
    MeshData mesh;
    const float h = 0.5f;
    addQuad(mesh, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {0, 0, -1});
    return mesh;
}

}  // namespace

MeshData primitiveMesh(eng::PrimitiveType type) {
    switch (type) {
        case eng::PrimitiveType::Sphere:
            return sphere();
        case eng::PrimitiveType::Capsule:
            return capsule();
        case eng::PrimitiveType::Cylinder:
            return cylinder();
        case eng::PrimitiveType::Cube:
            return cube();
        case eng::PrimitiveType::Plane:
            return plane();
        case eng::PrimitiveType::Quad:
            return quad();
    }
    // Reached only by a value outside the cases above, which gets a cube.
    return cube();
}

std::optional<eng::PrimitiveType> primitiveNamed(std::string_view mesh) {
    // Assumes the enumerators run without gaps from 0 to Quad; one placed after Quad would not be
    // found by name.
    for (int t = 0; t <= static_cast<int>(eng::PrimitiveType::Quad); ++t) {
        auto type = static_cast<eng::PrimitiveType>(t);
        if (mesh == eng::primitiveName(type)) return type;
    }
    return std::nullopt;
}

}  // namespace window
