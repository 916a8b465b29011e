// NavWorld, NavMeshGeometry and NavMeshAgent: the scene's bake and the crowd behind agents.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/nav/nav_detour.h"
#include "engine/services/log.h"

namespace eng {

ENGINE_COMPONENT(NavMeshGeometry);
ENGINE_COMPONENT(NavMeshAgent);
ENGINE_COMPONENT(NavMeshBakeSettings);

namespace {

// Room for a level's soldiers from the start: a full crowd is rebuilt bigger, and every agent
// in it plans its path again.
constexpr int kFirstCrowdCapacity = 256;
// A transform this far from where the last step put it was moved by code: the agent follows.
constexpr float kMovedByCodeMetres = 1e-3f;
// Below this speed (m/s) the agent keeps its facing.
constexpr float kTurnMinimumSpeed = 0.1f;

// Detour passes points as three consecutive floats in x, y, z order.
Vec3 toVec3(const float* v) { return Vec3(v[0], v[1], v[2]); }

}  // namespace

// ---- NavMeshGeometry ----------------------------------------------------------------------

void NavMeshGeometry::reflect(Reflection<NavMeshGeometry>& r) {
    // appendTo() names "size", "indices" and "area" in its messages as they are spelled here, so a
    // renamed field has to change in both places.
    r.field("size", &NavMeshGeometry::size)
        .field("center", &NavMeshGeometry::center)
        .field("vertices", &NavMeshGeometry::vertices)
        .field("indices", &NavMeshGeometry::indices)
        .field("walkable", &NavMeshGeometry::walkable)
        .field("area", &NavMeshGeometry::area);
}

// The values are matched by position, so their order must follow NavBuildSettings. Swapping two of
// the same type would still compile and quietly change the bake.
NavBuildSettings NavMeshBakeSettings::settings() const {
    return {cellSize,      cellHeight,     agentRadius,   agentHeight,  agentMaxClimb,
            agentMaxSlopeDegrees, tileSizeMetres, minRegionArea, maxEdgeLength};
}

void NavMeshBakeSettings::reflect(Reflection<NavMeshBakeSettings>& r) {
    r.field("cellSize", &NavMeshBakeSettings::cellSize)
        .field("cellHeight", &NavMeshBakeSettings::cellHeight)
        .field("agentRadius", &NavMeshBakeSettings::agentRadius)
        .field("agentHeight", &NavMeshBakeSettings::agentHeight)
        .field("agentMaxClimb", &NavMeshBakeSettings::agentMaxClimb)
        .field("agentMaxSlopeDegrees", &NavMeshBakeSettings::agentMaxSlopeDegrees)
        .field("tileSizeMetres", &NavMeshBakeSettings::tileSizeMetres)
        .field("minRegionArea", &NavMeshBakeSettings::minRegionArea)
        .field("maxEdgeLength", &NavMeshBakeSettings::maxEdgeLength);
}

// The values are copied once, on waking, which comes before the bake in sceneLoaded(). A later
// change to the component does not reach the world by itself, and if several of these wake, the
// last one decides.
void NavMeshBakeSettings::awake() { Engine::current().system<NavWorld>().sceneSettings() = settings(); }

// The world must exist before the scene finishes loading, or it would miss the bake.
void NavMeshGeometry::awake() { Engine::current().system<NavWorld>(); }

// Adds this object's box or triangles to the input in world space. The checks come before anything
// is appended, so a refused piece leaves the input as it was and the others can still be baked.
// The error text is written only on refusal.
bool NavMeshGeometry::appendTo(NavBuildInput& input, std::string& error) const {
    // Returns false so that a check can set the message and leave in one statement.
    auto refuse = [&](const char* field, const std::string& why) {
        error = "NavMeshGeometry on '" + gameObject().path() + "', field '" + field + "': " + why;
        return false;
    };
    if (area < 0 || area >= kNavAreaCount) return refuse("area", std::to_string(area) + " is outside 0 to 31");
    // Geometry that is not walkable still goes into the bake, where it blocks the floor it stands
    // on.
    int triangleArea = walkable ? area : kNavNotWalkable;
    Mat4 toWorld = transform().localToWorldMatrix();
    // Without vertices the piece is a box made from center and size; with them, size is ignored.
    if (vertices.empty()) {
        // Written as a negated test so that NaN is refused too, since a comparison with NaN is
        // false. Zero is allowed, which permits a flat box.
        if (!(size.x >= 0 && size.y >= 0 && size.z >= 0)) return refuse("size", "must not be negative");
        input.addBox(center, size, triangleArea, toWorld);
        return true;
    }
    if (indices.size() % 3 != 0) return refuse("indices", "must come in threes, one three per triangle");
    for (int i : indices) {
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            return refuse("indices", std::to_string(i) + " names no vertex (there are " +
                                         std::to_string(vertices.size()) + ")");
        }
    }
    // Indices are local to this object and must be shifted past the vertices already gathered.
    // With 8 vertices in the input, local index 2 becomes 10. The count has to be taken before the
    // new vertices are pushed.
    int base = static_cast<int>(input.vertices.size());
    // The fourth component of 1 makes the matrix apply its translation as well as rotation and
    // scale.
    for (const Vec3& v : vertices) input.vertices.push_back(Vec3(toWorld * Vec4(v, 1)));
    for (int i : indices) input.indices.push_back(base + i);
    // One area per triangle keeps this list in step with the indices: 6 indices add 2 entries.
    input.triangleAreas.insert(input.triangleAreas.end(), indices.size() / 3, triangleArea);
    return true;
}

// ---- NavWorld -----------------------------------------------------------------------------

struct NavWorld::Crowd {
    dtCrowd* crowd = dtAllocCrowd();
    int capacity = 0;
    // Scratch for remaining distances along whole corridors.
    std::vector<float> corners = std::vector<float>(NavMesh::kMaxPathCorners * 3);
    // Memory from dtAllocCrowd() comes from Detour's own allocator, so it has to go back through
    // dtFreeCrowd() and not delete.
    ~Crowd() { dtFreeCrowd(crowd); }
};

// Defined here and not inline because the owning pointer to Crowd needs the complete type, which
// exists only in this file.
NavWorld::NavWorld() = default;

// Agents hold a plain pointer to this world and call removeAgent() through it when disabled, so
// none may still be listed when it goes.
NavWorld::~NavWorld() {
    // Every component goes before the engine's systems.
    assert(agents_.empty());
}

// Gathers the enabled geometry on active objects from all loaded scenes into one input and bakes
// it. A piece that appendTo() refuses is logged and skipped, so one bad object does not cost the
// level its mesh.
bool NavWorld::bakeScene() {
    NavBuildInput input;
    input.settings = sceneSettings_;
    std::string error;
    for (Scene* scene : Engine::current().scenes().loadedScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy()) continue;
            for (NavMeshGeometry* g : object->getComponents<NavMeshGeometry>()) {
                if (g->enabled() && !g->appendTo(input, error)) Log::error(error);
            }
        }
    }
    // A scene without geometry, such as a menu, is no error: the old mesh goes and nothing is
    // logged.
    if (input.triangleCount() == 0) {
        clear();
        return false;
    }
    return bake(input);
}

// Replaces the mesh and moves the agents onto the new one. Positions are read first because those
// of placed agents live in the crowd, and the crowd is dropped before the bake because it points
// into the old mesh. If the bake fails the mesh is left empty, so rebuildCrowd() stops early and
// the agents stay off the mesh.
bool NavWorld::bake(const NavBuildInput& input) {
    std::vector<Vec3> positions = agentPositions();
    dropCrowd();
    std::string error;
    bool baked = mesh_.bake(input, &error);
    // Counted up on failure as well, since the old mesh is gone either way.
    ++revision_;
    if (!baked) Log::error("Navigation mesh not baked: " + error);
    rebuildCrowd(kFirstCrowdCapacity, positions, true);
    return baked;
}

void NavWorld::clear() {
    std::vector<Vec3> positions = agentPositions();
    dropCrowd();
    mesh_.clear();
    ++revision_;
    // With the mesh empty this returns before making a crowd. The positions are gathered only to
    // meet its check that there is one per agent.
    rebuildCrowd(kFirstCrowdCapacity, positions, false);
}

// The crowd goes before the mesh it walks on.
void NavWorld::dropCrowd() {
    // The indices kept by agents name slots in the crowd that goes here, so they are cleared with
    // it; place() asserts that they are. Destinations are kept, for rebuildCrowd() to look up on
    // the next mesh.
    crowd_.reset();
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->moveRequested_ = false;
    }
}

void NavWorld::setAreaCost(int area, float cost) {
    mesh_.setAreaCost(area, cost);
    ++revision_;
    // The crowd's filters hold their own copies of the area costs and would go on using the old
    // ones.
    refreshFilters();
}

void NavWorld::sceneUnloading(Scene&) {
    clear();
    // Puts back the defaults for a next scene that has no NavMeshBakeSettings. This has to happen
    // before that scene's components wake, or it would wipe out what they set.
    sceneSettings_ = NavBuildSettings{};
}

// The result is ignored because a scene with nothing to walk on is allowed.
void NavWorld::sceneLoaded(Scene&) { bakeScene(); }

void NavWorld::afterUpdate(float deltaSeconds) { step(deltaSeconds); }

// One simulation step in three passes: hand the agents' changes to the crowd, let it move
// everyone, then copy the results back. All agents are pushed before the update so that they avoid
// one another using current settings and positions.
void NavWorld::step(float deltaSeconds) {
    // The negated comparison turns away zero, negative and NaN steps alike.
    if (!crowd_ || !(deltaSeconds > 0)) return;
    for (NavMeshAgent* agent : agents_) {
        if (agent->isOnNavMesh()) pushToCrowd(*agent);
    }
    crowd_->crowd->update(deltaSeconds, nullptr);
    // Makes corridor lengths cached by remainingDistance() out of date.
    ++crowdSteps_;
    for (NavMeshAgent* agent : agents_) {
        // Asked again because pushToCrowd() can leave an agent off the mesh when its transform was
        // moved somewhere unreachable.
        if (agent->isOnNavMesh()) pullFromCrowd(*agent, deltaSeconds);
    }
}

// One position per agent, in the order of agents_. Those on the mesh give the crowd's position,
// because with updatePosition off the transform does not follow it.
std::vector<Vec3> NavWorld::agentPositions() const {
    std::vector<Vec3> positions;
    positions.reserve(agents_.size());
    for (const NavMeshAgent* agent : agents_) {
        positions.push_back(agent->isOnNavMesh() ? toVec3(crowd_->crowd->getAgent(agent->crowdIndex_)->npos)
                                                 : agent->transform().position());
    }
    return positions;
}

// Makes a new crowd on the current mesh and places the agents in it, with positions matched to
// agents_ by index. Capacity doubles until it holds them all: from 256, 600 agents lead to 1024.
// That room matters, because place() calls back here when a crowd is full, and it must not do so
// from the loop below.
void NavWorld::rebuildCrowd(int capacity, const std::vector<Vec3>& positions, bool warnOffMesh) {
    assert(positions.size() == agents_.size());
    dropCrowd();
    if (mesh_.empty()) return;
    while (capacity < static_cast<int>(agents_.size())) capacity *= 2;
    crowd_ = std::make_unique<Crowd>();
    crowd_->capacity = capacity;
    // The call stays outside the assert, which disappears along with its argument in builds that
    // define NDEBUG.
    bool made = crowd_->crowd->init(capacity, kCrowdMaxAgentRadius, NavMeshAccess::detourMesh(mesh_));
    assert(made && "a crowd over a baked mesh");
    (void)made;
    configureCrowdAvoidance(*crowd_->crowd);
    // A new crowd starts with Detour's default filters. The masks and costs must be in place
    // before agents are added or plan a path.
    refreshFilters();
    ++crowdSteps_;
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent& agent = *agents_[i];
        // Destinations are polygons of the old mesh: look them up again.
        if (agent.hasDestination_ && !agent.arrived_) {
            // Copied first because destination_ is also where the snapped point is written.
            Vec3 goal = agent.destination_;
            agent.destinationPolygon_ = NavMeshAccess::nearestPolygon(mesh_, goal, NavMeshAgent::kDestinationSearch,
                                                                      agent.areaMask, agent.destination_);
            // Zero means no polygon was near enough on the new mesh, and the destination is given
            // up.
            agent.hasDestination_ = agent.destinationPolygon_ != 0;
        }
        if (warnOffMesh) {
            placeOrWarn(agent, positions[i]);
        } else {
            place(agent, positions[i]);
        }
    }
}

// The order matters: place() hands the filter slot to the crowd, and if the crowd is full it
// rebuilds it from agents_, so the agent must already be listed and have its slot.
void NavWorld::addAgent(NavMeshAgent& agent) {
    assert(agent.listIndex_ < 0);
    agent.listIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(&agent);
    agent.filterSlot_ = acquireFilter(agent.areaMask);
    agent.appliedAreaMask_ = agent.areaMask;
    placeOrWarn(agent, agent.transform().position());
}

// Fills the gap with the last agent so that removal needs no shifting: with five agents, removing
// index 1 moves number 4 there. If the agent is itself the last, it is briefly given its own index
// again, which is why listIndex_ is cleared at the very end.
void NavWorld::removeAgent(NavMeshAgent& agent) {
    assert(agent.listIndex_ >= 0 && agents_[static_cast<std::size_t>(agent.listIndex_)] == &agent);
    unplace(agent);
    releaseFilter(agent.filterSlot_);
    NavMeshAgent* last = agents_.back();
    agents_[static_cast<std::size_t>(agent.listIndex_)] = last;
    last->listIndex_ = agent.listIndex_;
    agents_.pop_back();
    agent.listIndex_ = -1;
}

void NavWorld::placeOrWarn(NavMeshAgent& agent, const Vec3& position) {
    // No warning while there is no mesh, since agents in a loading scene wake before the bake that
    // will place them.
    if (!place(agent, position) && !mesh_.empty()) {
        Log::warning("NavMeshAgent on '" + agent.gameObject().path() +
                     "' is not close enough to the navigation mesh to be placed on it");
    }
}

// Snaps the position to the nearest allowed point within kSnapDistance and takes a crowd slot
// there. On success the agent's bookkeeping is reset to match the new slot; on failure it stays
// off the mesh. A destination still being walked to is kept and planned again from the new spot.
bool NavWorld::place(NavMeshAgent& agent, const Vec3& position) {
    assert(agent.crowdIndex_ < 0);
    if (!crowd_) return false;
    Vec3 onMesh;
    if (!NavMeshAccess::nearestPolygon(mesh_, position, NavMeshAgent::kSnapDistance, agent.areaMask, onMesh)) {
        return false;
    }
    dtCrowdAgentParams params = crowdAgentParams(agent.radius, agent.height, agent.speed, agent.acceleration,
                                                 agent.obstacleAvoidance, agent.neighbourRange);
    params.queryFilterType = static_cast<unsigned char>(agent.filterSlot_);
    int index = crowd_->crowd->addAgent(&onMesh.x, &params);
    if (index < 0) {
        // The crowd is full: a bigger one takes everyone over, this agent included.
        std::vector<Vec3> positions = agentPositions();
        // The agent has no slot yet, so agentPositions() gave its transform. That would lose the
        // target when the call comes from warp().
        positions[static_cast<std::size_t>(agent.listIndex_)] = onMesh;
        rebuildCrowd(crowd_->capacity * 2, positions, false);
        // The rebuild has already tried to place this agent, so adding it here again would give it
        // two slots.
        return agent.isOnNavMesh();
    }
    // Detour makes its own search when adding an agent and marks it invalid if no polygon is
    // found. The slot is given back so that it does not stay occupied.
    if (crowd_->crowd->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) {
        crowd_->crowd->removeAgent(index);
        return false;
    }
    agent.crowdIndex_ = index;
    agent.moveRequested_ = false;
    agent.rememberGivenSettings();
    agent.corridorLengthStep_ = 0;
    if (agent.hasDestination_ && !agent.arrived_) agent.replan_ = true;
    if (agent.updatePosition) agent.transform().setPosition(onMesh);
    // The reference against which pushToCrowd() detects a transform moved by other code. It counts
    // only if the transform was really written, which followedLastStep_ records.
    agent.writtenPosition_ = onMesh;
    agent.followedLastStep_ = agent.updatePosition;
    return true;
}

// Leaves the destination alone, so a following place() can pick it up. For an agent without a slot
// the crowd is not touched.
void NavWorld::unplace(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0 && crowd_) crowd_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.moveRequested_ = false;
}

// The target is checked before anything is changed, so a failed warp leaves the agent where it was
// with its path intact. A successful one drops the destination.
bool NavWorld::warp(NavMeshAgent& agent, const Vec3& position) {
    Vec3 onMesh;
    if (!crowd_ ||
        !NavMeshAccess::nearestPolygon(mesh_, position, NavMeshAgent::kSnapDistance, agent.areaMask, onMesh)) {
        return false;
    }
    // Must come before unplace(), because stopping the move needs the crowd slot.
    resetPath(agent);
    unplace(agent);
    return place(agent, onMesh);
}

// Only records the goal, snapped to the mesh; the crowd is asked for a path by pushToCrowd() in
// the next step. If no polygon is close enough the previous destination stays in force.
bool NavWorld::setDestination(NavMeshAgent& agent, const Vec3& point) {
    if (!agent.isOnNavMesh()) return false;
    Vec3 onMesh;
    unsigned polygon =
        NavMeshAccess::nearestPolygon(mesh_, point, NavMeshAgent::kDestinationSearch, agent.areaMask, onMesh);
    if (!polygon) return false;
    agent.destination_ = onMesh;
    agent.destinationPolygon_ = polygon;
    agent.hasDestination_ = true;
    agent.arrived_ = false;
    agent.replan_ = true;
    return true;
}

void NavWorld::resetPath(NavMeshAgent& agent) {
    agent.hasDestination_ = false;
    agent.arrived_ = false;
    agent.replan_ = false;
    // A pending request implies a live crowd and a valid slot, because dropCrowd() and unplace()
    // clear the flag together with the index.
    if (agent.moveRequested_) crowd_->crowd->resetMoveTarget(agent.crowdIndex_);
    agent.moveRequested_ = false;
}

void NavWorld::pushToCrowd(NavMeshAgent& agent) {
    // Only a transform the last step wrote can have been moved since.
    if (agent.updatePosition && agent.followedLastStep_) {
        Vec3 now = agent.transform().position();
        // Treated as a jump and not as walking: the agent gives up its slot and is placed afresh
        // at the new spot, which also makes it plan its path again. If there is no mesh nearby it
        // drops out of the crowd and takes no part in this step.
        if (glm::distance(now, agent.writtenPosition_) > kMovedByCodeMetres) {
            unplace(agent);
            if (!place(agent, now)) return;
        }
    }
    if (agent.areaMask != agent.appliedAreaMask_) {
        // Released before the new one is taken, so an agent that was the slot's only user can get
        // the same slot back. acquireFilter() then refills it with the new mask.
        releaseFilter(agent.filterSlot_);
        agent.filterSlot_ = acquireFilter(agent.areaMask);
        agent.appliedAreaMask_ = agent.areaMask;
        if (agent.moveRequested_) agent.replan_ = true;
    }
    // Fetched only here because place() above may have replaced a full crowd with a bigger one.
    dtCrowd& crowd = *crowd_->crowd;
    if (agent.settingsChanged()) {
        dtCrowdAgentParams params = crowdAgentParams(agent.radius, agent.height, agent.speed, agent.acceleration,
                                                     agent.obstacleAvoidance, agent.neighbourRange);
        params.queryFilterType = static_cast<unsigned char>(agent.filterSlot_);
        crowd.updateAgentParameters(agent.crowdIndex_, &params);
        agent.rememberGivenSettings();
    }

    bool wantsToMove = agent.hasDestination_ && !agent.arrived_ && !agent.isStopped;
    // The second condition covers an agent that goes on after isStopped: its request was
    // withdrawn, though nothing about the destination changed.
    if (wantsToMove && (agent.replan_ || !agent.moveRequested_)) {
        crowd.requestMoveTarget(agent.crowdIndex_, agent.destinationPolygon_, &agent.destination_.x);
        agent.moveRequested_ = true;
        agent.replan_ = false;
    } else if (!wantsToMove && agent.moveRequested_) {
        // Braking at the agent's acceleration; the path is kept for when it goes on.
        crowd.resetMoveTarget(agent.crowdIndex_);
        agent.moveRequested_ = false;
    }
}

namespace {

// Metres from the agent along its corners, when they reach the end of its path; -1 otherwise.
float distanceAlongCorners(const dtCrowdAgent& a) {
    // The crowd keeps just the next few corners, so on a long path the last one is not the end and
    // the total would be too short. The negative result keeps "not known" apart from a distance of
    // zero.
    if (a.ncorners == 0 || !(a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1;
    float total = 0;
    const float* from = a.npos;
    for (int i = 0; i < a.ncorners; ++i) {
        // From (0, 0, 0) with corners (3, 0, 0) and (3, 0, 4) this adds 3 and then 4, giving 7.
        total += dtVdist(from, &a.cornerVerts[i * 3]);
        from = &a.cornerVerts[i * 3];
    }
    return total;
}

}  // namespace

// Copies one agent's result back after the update: first whether its path failed or ended, then
// position and facing.
void NavWorld::pullFromCrowd(NavMeshAgent& agent, float deltaSeconds) {
    dtCrowd& crowd = *crowd_->crowd;
    const dtCrowdAgent& a = *crowd.getAgent(agent.crowdIndex_);
    if (agent.moveRequested_) {
        if (a.targetState == DT_CROWDAGENT_TARGET_FAILED) {
            // No path could be found, so the destination is dropped and hasPath() turns false.
            resetPath(agent);
        } else if (a.targetState == DT_CROWDAGENT_TARGET_VALID) {
            float left = distanceAlongCorners(a);
            // Negative means the end is not in sight yet and must not pass for arrival.
            // kArrivalDistance is the least that counts, since with a stoppingDistance of 0 an
            // agent would hardly ever hit the exact point.
            if (left >= 0 && left <= std::max(agent.stoppingDistance, NavMeshAgent::kArrivalDistance)) {
                agent.arrived_ = true;
                crowd.resetMoveTarget(agent.crowdIndex_);
                agent.moveRequested_ = false;
            }
        }
    }
    Vec3 position = toVec3(a.npos);
    if (agent.updatePosition) agent.transform().setPosition(position);
    agent.writtenPosition_ = position;
    agent.followedLastStep_ = agent.updatePosition;
    // Height is left out so that the agent stays upright on slopes. The speed limit also keeps a
    // near-zero direction out of lookRotation().
    Vec3 flat(a.vel[0], 0, a.vel[2]);
    if (agent.updateRotation && glm::length(flat) > kTurnMinimumSpeed) {
        Transform& t = agent.transform();
        // Turns at most angularSpeed times the step: at 120 and a step of 0.05, no more than 6.
        t.setRotation(math::rotateTowards(t.rotation(), math::lookRotation(flat), agent.angularSpeed * deltaSeconds));
    }
}

float NavWorld::remainingDistance(const NavMeshAgent& agent) const {
    if (!agent.isOnNavMesh() || !agent.hasDestination_) return 0;
    const dtCrowdAgent& a = *crowd_->crowd->getAgent(agent.crowdIndex_);
    Vec3 position = toVec3(a.npos);
    // Without a valid path being followed, such as just after setDestination(), the straight line
    // to the destination stands in. It can be shorter than the real way.
    if (agent.arrived_ || a.targetState != DT_CROWDAGENT_TARGET_VALID || !agent.moveRequested_) {
        return glm::distance(position, agent.destination_);
    }
    float alongCorners = distanceAlongCorners(a);
    if (alongCorners >= 0) return alongCorners;
    // The corners stop short of the end: straighten the whole corridor, once a step.
    if (agent.corridorLengthStep_ == crowdSteps_) return agent.corridorLength_;
    const dtPathCorridor& corridor = a.corridor;
    int count = 0;
    // Works out the corners of the remaining corridor into the crowd's scratch buffer, which has
    // room for kMaxPathCorners points of three floats.
    crowd_->crowd->getNavMeshQuery()->findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                                                       corridor.getPathCount(), crowd_->corners.data(), nullptr,
                                                       nullptr, &count, NavMesh::kMaxPathCorners);
    float total = 0;
    const float* from = a.npos;
    for (int i = 0; i < count; ++i) {
        const float* c = &crowd_->corners[static_cast<std::size_t>(i) * 3];
        total += dtVdist(from, c);
        from = c;
    }
    agent.corridorLength_ = total;
    // Marks the step this length belongs to, so repeated calls before the next one reuse it.
    agent.corridorLengthStep_ = crowdSteps_;
    return total;
}

Vec3 NavWorld::velocity(const NavMeshAgent& agent) const {
    if (!agent.isOnNavMesh()) return Vec3(0);
    return toVec3(crowd_->crowd->getAgent(agent.crowdIndex_)->vel);
}

// Agents with equal masks share a slot, counted in users. The whole table is searched for a match
// before a free slot is taken; otherwise a gap early in the table could give one mask two slots.
int NavWorld::acquireFilter(int areaMask) {
    // Slot 0 always lets every area through; the crowd has 16 filter slots in all.
    if (areaMask == kAllNavAreas) return 0;
    for (std::size_t i = 1; i < filters_.size(); ++i) {
        if (filters_[i].users > 0 && filters_[i].areaMask == areaMask) {
            ++filters_[i].users;
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 1; i < filters_.size(); ++i) {
        if (filters_[i].users == 0) {
            filters_[i] = {areaMask, 1};
            // Without a crowd there is nothing to fill yet; refreshFilters() does it when one is
            // built.
            if (crowd_) NavMeshAccess::fillFilter(mesh_, areaMask, *crowd_->crowd->getEditableFilter(int(i)));
            return static_cast<int>(i);
        }
    }
    if (!warnedFilters_) {
        Log::warning("More than 15 different area masks among navigation agents: the rest walk on every area");
        warnedFilters_ = true;
    }
    // Slot 0 is also what the rest get when the table is full. It is not counted, so
    // releaseFilter() ignores it.
    return 0;
}

void NavWorld::releaseFilter(int slot) {
    // At zero users the slot is free again. Its old mask stays behind, which is why
    // acquireFilter() checks users before comparing masks.
    if (slot > 0) --filters_[static_cast<std::size_t>(slot)].users;
}

void NavWorld::refreshFilters() {
    if (!crowd_) return;
    for (std::size_t i = 0; i < filters_.size(); ++i) {
        int mask = i == 0 ? kAllNavAreas : filters_[i].areaMask;
        NavMeshAccess::fillFilter(mesh_, mask, *crowd_->crowd->getEditableFilter(static_cast<int>(i)));
    }
}

// ---- NavMeshAgent -------------------------------------------------------------------------

void NavMeshAgent::reflect(Reflection<NavMeshAgent>& r) {
    r.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("areaMask", &NavMeshAgent::areaMask)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance)
        .field("neighbourRange", &NavMeshAgent::neighbourRange);
}

void NavMeshAgent::onEnable() {
    world_ = &Engine::current().system<NavWorld>();
    // Cleared before joining the world, because place() would otherwise start planning towards a
    // leftover destination.
    hasDestination_ = arrived_ = replan_ = false;
    world_->addAgent(*this);
}

void NavMeshAgent::onDisable() {
    world_->removeAgent(*this);
    hasDestination_ = arrived_ = replan_ = false;
}

// Compares with the values last handed to the crowd, so fields can be assigned directly and are
// noticed at the next step. The filter slot is included because it travels in the same parameters.
bool NavMeshAgent::settingsChanged() const {
    return radius != givenRadius_ || height != givenHeight_ || speed != givenSpeed_ ||
           acceleration != givenAcceleration_ || filterSlot_ != givenFilterSlot_ ||
           obstacleAvoidance != givenAvoidance_ || neighbourRange != givenNeighbourRange_;
}

bool NavMeshAgent::setDestination(const Vec3& point) { return world_ && world_->setDestination(*this, point); }

// True as soon as a destination is accepted, even before the crowd has planned the way, and still
// true while isStopped holds the agent.
bool NavMeshAgent::hasPath() const { return isOnNavMesh() && hasDestination_ && !arrived_; }

float NavMeshAgent::remainingDistance() const { return world_ ? world_->remainingDistance(*this) : 0.0f; }

Vec3 NavMeshAgent::velocity() const { return world_ ? world_->velocity(*this) : Vec3(0); }

bool NavMeshAgent::warp(const Vec3& position) {
    // A disabled agent still has its world_ pointer but is no longer listed; placing it would put
    // it in the crowd without step() knowing of it.
    return world_ && listIndex_ >= 0 && world_->warp(*this, position);
}

void NavMeshAgent::resetPath() {
    if (world_ && isOnNavMesh()) world_->resetPath(*this);
    // Also done off the mesh, where an agent may hold a destination from before its crowd was
    // dropped. The next rebuild would take that up again.
    hasDestination_ = arrived_ = replan_ = false;
}

}  // namespace eng
