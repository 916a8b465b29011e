// Navigation: a walkable mesh baked with Recast from marked scene geometry or from triangles
// given in code, nearest-point and path queries filtered by area masks (Detour), and agents
// moved by a Detour crowd once a frame. No Recast or Detour type appears here. Main thread only.
// Not here: off-mesh links, carving obstacles that move, baking in the background.
//
//   NavBuildInput, NavBuildSettings   what a bake reads: triangles with an area each, voxel sizes
//   NavMesh                            one baked mesh and its queries (usable without an Engine)
//   NavMeshGeometry                    component: marks a box or triangles as walkable or obstacle
//   NavWorld                           the engine's mesh and crowd: Engine::current().system<NavWorld>()
//   NavMeshAgent                       component: a crowd agent that its transform follows
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace eng {

class Scene;
template <class T>
class Reflection;

// ---- Areas and masks ----------------------------------------------------------------------
// Walkable surfaces carry an area number 0..31. Queries take a mask: bit n lets area n through;
// -1 lets every area through. One mesh holds at most 16 different areas.
constexpr int kNavAreaCount = 32;
constexpr int kAllNavAreas = -1;
// The "area" of geometry that is not walkable: an obstacle, which cuts a hole where it stands.
constexpr int kNavNotWalkable = -1;
constexpr int navAreaBit(int area) { return static_cast<int>(1u << area); }

// ---- Baking -------------------------------------------------------------------------------

// Voxel and agent sizes of a bake, in metres and degrees. The agent sizes shape the mesh:
// it keeps `agentRadius` away from walls and obstacles, needs `agentHeight` of head room,
// steps up ledges of `agentMaxClimb` and walks slopes up to `agentMaxSlopeDegrees`.
struct NavBuildSettings {
    float cellSize = 0.2f;          // horizontal voxel size
    float cellHeight = 0.1f;        // vertical voxel size
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlopeDegrees = 45;
    float tileSizeMetres = 32;      // the mesh is built in square tiles of this side
    float minRegionArea = 2;        // square metres; smaller islands are dropped
    float maxEdgeLength = 12;       // longest border edge before it is split
};

// World-space triangles, each with an area 0..31 or kNavNotWalkable. A walkable triangle
// steeper than the slope limit counts as a wall. Either winding works.
struct NavBuildInput {
    std::vector<Vec3> vertices;
    std::vector<int> indices;          // three per triangle, into `vertices`
    std::vector<int> triangleAreas;    // one per triangle
    NavBuildSettings settings;

    void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area);
    // A box of `size` centred on `center` (before `toWorld`), all six faces.
    void addBox(const Vec3& center, const Vec3& size, int area, const Mat4& toWorld = Mat4(1));
    int triangleCount() const { return static_cast<int>(triangleAreas.size()); }
};

// ---- Query results ------------------------------------------------------------------------

struct NavHit {
    Vec3 position{0, 0, 0};   // on the mesh
    float distance = 0;       // metres from the query point
    int area = -1;            // area number of the polygon hit
};

// ---- A baked mesh -------------------------------------------------------------------------

// Owns one Detour mesh and a reused query object: queries never allocate, outputs are the
// caller's and are valid until the caller changes them. Areas' costs default to 1.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;

    // Replaces this mesh with one built from `input`. On failure (bad input, nothing
    // walkable, a Recast limit) the mesh is left empty and `error` says why.
    bool bake(const NavBuildInput& input, std::string* error = nullptr);
    void clear();
    bool empty() const;
    int polygonCount() const;
    const NavBuildSettings& settings() const;

    // The nearest point of the mesh within `maxDistance` metres (straight-line) of `point`,
    // on an area `areaMask` lets through. False when there is none.
    bool samplePosition(const Vec3& point, float maxDistance, int areaMask, NavHit& hit) const;
    // The same within a box of `halfExtents` metres about `point` (x and z across, y up and
    // down): for things that may stand well above or below the floor they belong on.
    bool samplePosition(const Vec3& point, const Vec3& halfExtents, int areaMask, NavHit& hit) const;

    // The corners of the shortest path from `from` to `to` (each looked up on the mesh within
    // kPathEndSearch metres sideways and kPathEndSearchHeight up or down), starting at the
    // start point and ending at the end point. A path that stops short of the end's polygon
    // (across a gap, through an excluded area, or longer than kMaxPathPolygons) counts as
    // none: `corners` is then empty and the result false. `corners` keeps its capacity.
    bool calculatePath(const Vec3& from, const Vec3& to, int areaMask, std::vector<Vec3>& corners) const;

    // Cost per metre walked on an area (1 by default; at least 1 keeps paths shortest).
    void setAreaCost(int area, float cost);
    float areaCost(int area) const;

    static constexpr float kPathEndSearch = 2.0f;
    static constexpr float kPathEndSearchHeight = 3.0f;
    static constexpr int kMaxPathPolygons = 2048;
    static constexpr int kMaxPathCorners = 256;

private:
    friend struct NavMeshAccess;
    struct Impl;
    bool describeHit(unsigned polygon, const Vec3& point, const Vec3& position, NavHit& hit) const;
    std::unique_ptr<Impl> impl_;
};

// ---- Components ---------------------------------------------------------------------------

// Marks geometry for the scene's bake: a box (`size` about `center`, in the object's local
// space) or, when `vertices` is set, a triangle list in local space. Walkable geometry is
// floor of area `area`; the rest is an obstacle that cuts a hole in the floor it stands on.
// Only enabled components on active objects count, as placed when the bake runs.
class NavMeshGeometry : public Component {
public:
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool walkable = true;
    int area = 0;  // 0..31

    static void reflect(Reflection<NavMeshGeometry>& r);
    void awake() override;

    // Adds this geometry, in world space, to `input`. False, with a message naming the
    // object and the field in `error`, when its fields are out of range.
    bool appendTo(NavBuildInput& input, std::string& error) const;
};

// A scene's own bake settings, for levels whose size and detail want other voxels and tiles
// than the defaults: applied as the scene wakes, before the scene's bake; the next scene
// loaded bakes with the defaults again unless it has its own.
class NavMeshBakeSettings : public Component {
public:
    // As NavBuildSettings names them.
    float cellSize = NavBuildSettings{}.cellSize;
    float cellHeight = NavBuildSettings{}.cellHeight;
    float agentRadius = NavBuildSettings{}.agentRadius;
    float agentHeight = NavBuildSettings{}.agentHeight;
    float agentMaxClimb = NavBuildSettings{}.agentMaxClimb;
    float agentMaxSlopeDegrees = NavBuildSettings{}.agentMaxSlopeDegrees;
    float tileSizeMetres = NavBuildSettings{}.tileSizeMetres;
    float minRegionArea = NavBuildSettings{}.minRegionArea;
    float maxEdgeLength = NavBuildSettings{}.maxEdgeLength;

    NavBuildSettings settings() const;
    static void reflect(Reflection<NavMeshBakeSettings>& r);
    void awake() override;
};

class NavMeshAgent;

// How carefully an agent steers round the others near it (Detour's velocity sampling).
// None walks straight at its corridor and leans only on separation; each step up samples
// more velocities, at a cost that grows with the number of neighbours.
enum class NavAvoidance : std::uint8_t { None, Low, Medium, Good, High };

// The engine's navigation: the mesh of the loaded scenes, the crowd that moves agents,
// and the queries on that mesh. Baked when a scene loads (from its NavMeshGeometry);
// bake again with bakeScene() or bake() after changing the level. A scene without
// geometry has no mesh: queries find nothing and agents are off the mesh.
class NavWorld : public EngineSystem {
public:
    NavWorld();
    ~NavWorld() override;

    // Bakes from every NavMeshGeometry of the loaded scenes; geometry with bad fields is
    // reported and left out. True when there is a mesh afterwards.
    bool bakeScene();
    // Bakes from triangles given in code (a level recipe). False, with the reason logged,
    // when nothing could be baked.
    bool bake(const NavBuildInput& input);
    void clear();
    const NavMesh& mesh() const { return mesh_; }
    bool hasMesh() const { return !mesh_.empty(); }
    // Changes with every bake, clear and area cost: a path asked again between the same two
    // points with the same mask at the same revision comes out the same.
    std::uint64_t revision() const { return revision_; }

    bool samplePosition(const Vec3& point, float maxDistance, int areaMask, NavHit& hit) const {
        return mesh_.samplePosition(point, maxDistance, areaMask, hit);
    }
    bool samplePosition(const Vec3& point, const Vec3& halfExtents, int areaMask, NavHit& hit) const {
        return mesh_.samplePosition(point, halfExtents, areaMask, hit);
    }
    bool calculatePath(const Vec3& from, const Vec3& to, int areaMask, std::vector<Vec3>& corners) const {
        return mesh_.calculatePath(from, to, areaMask, corners);
    }
    // Applies to queries and to agents alike.
    void setAreaCost(int area, float cost);
    float areaCost(int area) const { return mesh_.areaCost(area); }

    int agentCount() const { return static_cast<int>(agents_.size()); }
    // Moves every agent on the mesh by `deltaSeconds` of scaled time and makes their
    // transforms follow. The engine calls it once a frame, after the updates.
    void step(float deltaSeconds);

    void afterUpdate(float deltaSeconds) override;
    void sceneUnloading(Scene& scene) override;
    void sceneLoaded(Scene& scene) override;

    // What bakeScene() bakes with; back to the defaults as each scene unloads.
    NavBuildSettings& sceneSettings() { return sceneSettings_; }

private:
    friend class NavMeshAgent;
    struct Crowd;
    void addAgent(NavMeshAgent& agent);
    void removeAgent(NavMeshAgent& agent);
    std::vector<Vec3> agentPositions() const;
    void dropCrowd();
    // A crowd over the current mesh (none without one) with every agent placed again at
    // `positions` (one per agent, in agents_ order), warning for those left off it.
    void rebuildCrowd(int capacity, const std::vector<Vec3>& positions, bool warnOffMesh);
    // Puts the agent on the mesh near `position`; false (agent off the mesh) when the mesh
    // is more than NavMeshAgent::kSnapDistance away.
    bool place(NavMeshAgent& agent, const Vec3& position);
    void placeOrWarn(NavMeshAgent& agent, const Vec3& position);
    void unplace(NavMeshAgent& agent);
    bool warp(NavMeshAgent& agent, const Vec3& position);
    bool setDestination(NavMeshAgent& agent, const Vec3& point);
    void resetPath(NavMeshAgent& agent);
    void pushToCrowd(NavMeshAgent& agent);
    void pullFromCrowd(NavMeshAgent& agent, float deltaSeconds);
    float remainingDistance(const NavMeshAgent& agent) const;
    Vec3 velocity(const NavMeshAgent& agent) const;
    int acquireFilter(int areaMask);
    void releaseFilter(int slot);
    void refreshFilters();

    NavMesh mesh_;
    std::uint64_t revision_ = 0;
    NavBuildSettings sceneSettings_;
    std::unique_ptr<Crowd> crowd_;
    // Enabled agents, on the mesh or not; each knows its index here.
    std::vector<NavMeshAgent*> agents_;
    struct FilterSlot {
        int areaMask = kAllNavAreas;
        int users = 0;
    };
    std::array<FilterSlot, 16> filters_{};
    bool warnedFilters_ = false;
    std::uint64_t crowdSteps_ = 1;  // moves on with each step and each new crowd
};

// A walker on the navigation mesh, moved by the crowd (with avoidance of other agents).
// Enabling puts it on the mesh when the mesh is within kSnapDistance of its position, and
// moves its transform there; farther away it is off the mesh: isOnNavMesh() is false,
// setDestination() returns false and the other calls answer "not moving". Fields take effect
// at the next crowd step. Distances in metres, speeds in m/s, angles in degrees.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;              // top speed
    float acceleration = 8;          // m/s², also how fast it brakes
    float angularSpeed = 120;        // degrees per second it turns toward its motion
    float stoppingDistance = 0;      // it stops this near the destination
    float radius = 0.4f;
    float height = 2;
    int areaMask = kAllNavAreas;     // areas it may walk on
    bool isStopped = false;          // halts along its path, which is kept
    bool updatePosition = true;      // the transform follows the agent's position
    bool updateRotation = true;      // the transform turns toward the agent's motion
    NavAvoidance obstacleAvoidance = NavAvoidance::Medium;
    // Other agents within this many metres are its neighbours (avoided and kept apart from);
    // 0 takes 12 × radius.
    float neighbourRange = 0;

    // The mesh point nearest `point` (within kDestinationSearch) becomes the destination.
    // False when the agent is off the mesh or no mesh is near the point. A destination
    // that cannot be reached is walked toward as far as the mesh goes.
    bool setDestination(const Vec3& point);
    Vec3 destination() const { return destination_; }
    // Until it arrives (within stoppingDistance), whether or not it is stopped.
    bool hasPath() const;
    // Paths are planned within the crowd step, never asked for as a pending state.
    bool pathPending() const { return false; }
    // Metres along the path; straight-line before a step has planned it, while stopped and
    // once arrived; 0 without a destination or off the mesh.
    float remainingDistance() const;
    Vec3 velocity() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    // Moves the agent to the mesh near `position` and forgets its path; false, leaving it
    // where it was, when the mesh is not within kSnapDistance.
    bool warp(const Vec3& position);
    void resetPath();

    static constexpr float kSnapDistance = 2.0f;
    static constexpr float kDestinationSearch = 4.0f;
    // Nearer than this to the destination counts as arrived when stoppingDistance is less.
    static constexpr float kArrivalDistance = 0.05f;

    static void reflect(Reflection<NavMeshAgent>& r);
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavWorld;
    NavWorld* world_ = nullptr;    // the engine's, which outlives every component
    int listIndex_ = -1;           // in NavWorld::agents_
    int crowdIndex_ = -1;          // -1 off the mesh
    int filterSlot_ = 0;
    int appliedAreaMask_ = kAllNavAreas;
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool moveRequested_ = false;   // the crowd is steering it toward the destination
    bool replan_ = false;          // the destination changed since it was handed over
    Vec3 destination_{0, 0, 0};
    unsigned destinationPolygon_ = 0;
    Vec3 writtenPosition_{0, 0, 0};  // where the last step put the transform
    bool followedLastStep_ = false;  // the last step wrote the transform
    // The settings the crowd was last given: sent again only when a field changes.
    bool settingsChanged() const;
    float givenRadius_ = -1, givenHeight_ = -1, givenSpeed_ = -1, givenAcceleration_ = -1;
    int givenFilterSlot_ = -1;
    NavAvoidance givenAvoidance_ = NavAvoidance::Medium;
    float givenNeighbourRange_ = -1;
    void rememberGivenSettings() {
        givenRadius_ = radius;
        givenHeight_ = height;
        givenSpeed_ = speed;
        givenAcceleration_ = acceleration;
        givenFilterSlot_ = filterSlot_;
        givenAvoidance_ = obstacleAvoidance;
        givenNeighbourRange_ = neighbourRange;
    }
    // The length of the whole corridor, worked out at most once per crowd step.
    mutable float corridorLength_ = 0;
    mutable std::uint64_t corridorLengthStep_ = 0;
};

}  // namespace eng
