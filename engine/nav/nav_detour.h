// Internal to engine/nav and its benchmark: the Detour objects behind a NavMesh, and the crowd
// set-up NavWorld uses, so a bare Detour peer can run the same work. Not for kits/ or game/.
#pragma once

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/nav.h"

namespace eng {

static_assert(sizeof(dtPolyRef) == sizeof(unsigned), "polygon references are kept as unsigned in nav.h");

// Recast reserves area 0 for "not walkable"; engine area n is Detour area n + 1.
constexpr unsigned char detourArea(int area) { return static_cast<unsigned char>(area + 1); }

struct NavMeshAccess {
    // Mutable because dtCrowd asks for it so; the crowd only reads it.
    static dtNavMesh* detourMesh(const NavMesh& mesh);
    static const dtNavMeshQuery* query(const NavMesh& mesh);
    // The polygon flags that an area mask lets through (0: none).
    // The polygon nearest `point` within `maxDistance` (straight-line), and the point on it.
    static dtPolyRef nearestPolygon(const NavMesh& mesh, const Vec3& point, float maxDistance, int areaMask,
                                    Vec3& position);
    static unsigned short includeFlags(const NavMesh& mesh, int areaMask);
    // A filter for `areaMask` with the mesh's area costs.
    static void fillFilter(const NavMesh& mesh, int areaMask, dtQueryFilter& filter);
};

// The crowd's avoidance quality and per-agent behaviour the engine uses.
constexpr unsigned char kCrowdUpdateFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
    DT_CROWD_OPTIMIZE_TOPO;
constexpr float kCrowdMaxAgentRadius = 1.0f;
// Fills the crowd's obstacle-avoidance slots, one per NavAvoidance above None.
void configureCrowdAvoidance(dtCrowd& crowd);
dtCrowdAgentParams crowdAgentParams(float radius, float height, float speed, float acceleration,
                                    NavAvoidance avoidance = NavAvoidance::Medium, float neighbourRange = 0);

}  // namespace eng
