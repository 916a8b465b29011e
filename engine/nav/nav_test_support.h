// Small levels for the navigation tests, built in code.
#pragma once

#include "engine/nav/nav.h"

namespace eng::navtest {

// The mesh lies on the tops of its voxels: up to one cell height above the geometry.
constexpr float kMeshHeightTolerance = 0.15f;

// A 20 m square floor, top at y = 0, centred on the origin.
inline void addFloor(NavBuildInput& in, int area = 0) { in.addBox({0, -0.1f, 0}, {20, 0.2f, 20}, area); }

// A wall 4 m wide (x) and 10 m long (z), 2 m tall, in the middle of the floor.
constexpr float kWallHalfX = 2, kWallHalfZ = 5;
inline void addWall(NavBuildInput& in) {
    in.addBox({0, 1, 0}, {kWallHalfX * 2, 2, kWallHalfZ * 2}, kNavNotWalkable);
}

inline NavBuildInput floorWithWall() {
    NavBuildInput in;
    addFloor(in);
    addWall(in);
    return in;
}

// Two 9 m floors side by side with a 2 m gap between them along x.
inline NavBuildInput twoFloorsWithGap() {
    NavBuildInput in;
    in.addBox({-5.5f, -0.1f, 0}, {9, 0.2f, 20}, 0);
    in.addBox({5.5f, -0.1f, 0}, {9, 0.2f, 20}, 0);
    return in;
}

// The floor with a patch of area 3 flush with it: x in [-4, 4], z in [-10, 4]. Area 0 is
// left only as a ring around it, widest past z = 4.
constexpr int kPatchArea = 3;
constexpr float kPatchHalfX = 4, kPatchTopZ = 4;
inline NavBuildInput floorWithPatch() {
    NavBuildInput in;
    addFloor(in);
    in.addBox({0, -0.1f, -3}, {kPatchHalfX * 2, 0.2f, 14}, kPatchArea);
    return in;
}

inline bool insideWall(const Vec3& p) { return std::abs(p.x) < kWallHalfX && std::abs(p.z) < kWallHalfZ; }

// Whether any point of the polyline, sampled every 5 cm, stands inside the wall.
inline bool crossesWall(const std::vector<Vec3>& corners) {
    for (std::size_t i = 1; i < corners.size(); ++i) {
        float length = glm::distance(corners[i - 1], corners[i]);
        for (float d = 0; d <= length; d += 0.05f) {
            if (insideWall(glm::mix(corners[i - 1], corners[i], d / length))) return true;
        }
    }
    return false;
}

inline float pathLength(const std::vector<Vec3>& corners) {
    float total = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

}  // namespace eng::navtest
