// Navigation costs, each beside the bare Detour calls it wraps, on one 200 m x 200 m level
// with a hundred obstacles: a path query across the level, and a crowd of 200 agents stepped.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_detour.h"
#include "engine/services/log.h"

namespace {

using namespace eng;

// Times path queries, crowd steps and agents joining, pairing engine calls with raw Detour calls
// over the same geometry. levelInput() describes the level, level() bakes it once for the path and
// bare crowd benchmarks, and the benchmarks that build an Engine bake the same input into their
// own NavWorld. trips() picks its points on level()'s mesh, and they suit the NavWorld meshes too
// because the input is identical. The bare crowds take their agent settings from a default
// NavMeshAgent, so a changed default moves both sides of a pair.
constexpr float kHalfLevel = 100;
// Opposite ends of the level: 194 m apart in x and 160 m in z, about 251 m in a straight line, so
// the query has to cross the whole grid of blocks.
const Vec3 kPathFrom{-97, 0, -80};
const Vec3 kPathTo{97, 0, 80};
// Keep this within the 256 slots the bare crowds are initialised with. Detour's addAgent returns
// -1 once a crowd is full, and that index would go straight on to requestMoveTarget.
constexpr int kCrowdAgents = 200;
constexpr float kStepSeconds = 1.0f / 60;
// Fixed so both crowds walk the same ten seconds: agents that arrive cost less.
constexpr int kCrowdSteps = 600;

// Floor with a 10 x 10 grid of blocks of varied size and offset, the same every run.
NavBuildInput levelInput() {
    NavBuildInput in;
    // Centred 0.1 m down and 0.2 m thick, the floor has its top at y = 0, which is also where the
    // 3 m blocks centred at 1.5 m begin.
    in.addBox({0, -0.1f, 0}, {kHalfLevel * 2, 0.2f, kHalfLevel * 2}, 0);
    // Offsets and sizes share this one generator, so adding or removing a draw shifts every later
    // block and changes the level being measured.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> size(2, 9), offset(-4, 4);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // Grid centres run from -90 to 90. At worst a block reaches 90 + 4 + 4.5 = 98.5 m,
            // still on the floor, and neighbours in a row keep at least 20 - 8 - 9 = 3 m between
            // them.
            Vec3 centre(-90 + 20 * i + offset(random), 1.5f, -90 + 20 * j + offset(random));
            in.addBox(centre, {size(random), 3, size(random)}, kNavNotWalkable);
        }
    }
    return in;
}

// Baked on the first call and shared from then on. Callers fetch it before their timed loop, which
// keeps the bake out of the measurement.
const NavMesh& level() {
    static const NavMesh mesh = [] {
        NavMesh m;
        std::string error;
        // Without a mesh there is nothing to measure, so a failed bake ends the whole run.
        if (!m.bake(levelInput(), &error)) std::abort();
        return m;
    }();
    return mesh;
}

struct Trip {
    Vec3 start, goal;
};

// Start and goal points on the mesh, far apart so agents keep walking for the whole run.
const std::vector<Trip>& trips() {
    static const std::vector<Trip> list = [] {
        std::vector<Trip> t;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> coord(-kHalfLevel + 5, kHalfLevel - 5);
        // Rejection sampling: draws points in the given x band until one has mesh within the
        // search distance of 1, then returns the position found on the mesh. It would not end if
        // the band held no mesh at all.
        auto onMesh = [&](float minX, float maxX) {
            std::uniform_real_distribution<float> x(minX, maxX);
            NavHit hit;
            while (!level().samplePosition({x(random), 0, coord(random)}, 1, kAllNavAreas, hit)) {
            }
            return hit.position;
        };
        // Starts are drawn with x up to -40 and goals from 40, so at least 80 m lies between the
        // drawn points. Covering that in the ten seconds of a crowd run would take about 8 m/s.
        for (int i = 0; i < kCrowdAgents; ++i) t.push_back({onMesh(-95, -40), onMesh(40, 95)});
        return t;
    }();
    return list;
}

// ---- One path across the level --------------------------------------------------------------

void BM_NavPathBareDetour(benchmark::State& state) {
    const NavMesh& mesh = level();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // The second argument sizes the search's node pool, which is allocated here once rather than
    // inside the timed loop.
    query->init(NavMeshAccess::detourMesh(mesh), NavMesh::kMaxPathPolygons);
    dtQueryFilter filter;
    NavMeshAccess::fillFilter(mesh, kAllNavAreas, filter);
    const float extents[3] = {NavMesh::kPathEndSearch, NavMesh::kPathEndSearchHeight, NavMesh::kPathEndSearch};
    std::vector<dtPolyRef> path(NavMesh::kMaxPathPolygons);
    // Detour writes each corner as three consecutive floats.
    std::vector<float> straight(NavMesh::kMaxPathCorners * 3);
    int corners = 0;
    for (auto _ : state) {
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        // Passing &kPathFrom.x hands Detour the vector as a float[3], which relies on x, y and z
        // lying next to each other. The snapped points, not the raw ones, feed the two path calls
        // below.
        query->findNearestPoly(&kPathFrom.x, extents, &filter, &startRef, start);
        query->findNearestPoly(&kPathTo.x, extents, &filter, &endRef, end);
        int polys = 0;
        query->findPath(startRef, endRef, start, end, &filter, path.data(), &polys, NavMesh::kMaxPathPolygons);
        query->findStraightPath(start, end, path.data(), polys, straight.data(), nullptr, nullptr, &corners,
                                NavMesh::kMaxPathCorners);
        benchmark::DoNotOptimize(straight.data());
    }
    // BM_NavPathEngine reports the same counter, so differing values reveal that the two sides did
    // not produce the same path.
    state.counters["corners"] = corners;
    dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_NavPathBareDetour);

void BM_NavPathEngine(benchmark::State& state) {
    const NavMesh& mesh = level();
    // Declared outside the loop so that its storage can be reused between queries, as the bare
    // benchmark reuses its buffers.
    std::vector<Vec3> corners;
    for (auto _ : state) {
        bool found = mesh.calculatePath(kPathFrom, kPathTo, kAllNavAreas, corners);
        benchmark::DoNotOptimize(found);
    }
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_NavPathEngine);

// ---- A crowd of 200 agents --------------------------------------------------------------------

void BM_NavCrowdStepBareDetour(benchmark::State& state) {
    const NavMesh& mesh = level();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(256, kCrowdMaxAgentRadius, NavMeshAccess::detourMesh(mesh));
    configureCrowdAvoidance(*crowd);
    // Filter 0 is the one an agent uses unless its parameters select another.
    NavMeshAccess::fillFilter(mesh, kAllNavAreas, *crowd->getEditableFilter(0));
    NavMeshAgent defaults;  // the engine's default agent, for equal settings
    dtCrowdAgentParams params =
        crowdAgentParams(defaults.radius, defaults.height, defaults.speed, defaults.acceleration);
    for (const Trip& trip : trips()) {
        int index = crowd->addAgent(&trip.start.x, &params);
        Vec3 goal;
        dtPolyRef ref = NavMeshAccess::nearestPolygon(mesh, trip.goal, NavMeshAgent::kDestinationSearch,
                                                      kAllNavAreas, goal);
        // This only queues the request. Detour searches for the paths during update(), so the
        // early timed steps carry that work as well.
        crowd->requestMoveTarget(index, ref, &goal.x);
    }
    for (auto _ : state) crowd->update(kStepSeconds, nullptr);
    // One item is one agent stepped once, so the reported rate is agent steps per second.
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_NavCrowdStepBareDetour)->Iterations(kCrowdSteps)->Unit(benchmark::kMicrosecond);

void BM_NavCrowdStepEngine(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    NavWorld& world = engine.system<NavWorld>();
    if (!world.bake(levelInput())) std::abort();
    for (const Trip& trip : trips()) {
        SceneObject& o = SceneObject::create("Agent");
        // Placed before the agent component is added, so that the agent joins the mesh at its
        // start and not wherever a new object stands.
        o.transform().setPosition(trip.start);
        o.addComponent<NavMeshAgent>().setDestination(trip.goal);
    }
    for (auto _ : state) world.step(kStepSeconds);
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}
BENCHMARK(BM_NavCrowdStepEngine)->Iterations(kCrowdSteps)->Unit(benchmark::kMicrosecond);

// ---- Agents joining, and the distance left ---------------------------------------------------------

// 200 agents enabled on the mesh one after another, then gone again.
void BM_NavAgentsJoiningEngine(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    NavWorld& world = engine.system<NavWorld>();
    if (!world.bake(levelInput())) std::abort();
    std::vector<SceneObject*> agents;
    for (auto _ : state) {
        state.PauseTiming();
        // These pointers refer to objects destroyed in the previous iteration.
        agents.clear();
        for (const Trip& trip : trips()) {
            agents.push_back(&SceneObject::create("Agent"));
            agents.back()->transform().setPosition(trip.start);
        }
        state.ResumeTiming();
        // The only timed work: adding the component to objects that already exist and are in
        // place.
        for (SceneObject* o : agents) o->addComponent<NavMeshAgent>();
        state.PauseTiming();
        for (SceneObject* o : agents) destroy(o);
        // Run while timing is paused, so cleanup done by the frame is not charged to joining, and
        // the next iteration starts without the old agents.
        engine.frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}
BENCHMARK(BM_NavAgentsJoiningEngine)->Unit(benchmark::kMicrosecond);

void BM_NavAgentsJoiningBareDetour(benchmark::State& state) {
    const NavMesh& mesh = level();
    NavMeshAgent defaults;
    dtCrowdAgentParams params =
        crowdAgentParams(defaults.radius, defaults.height, defaults.speed, defaults.acceleration);
    for (auto _ : state) {
        // Each iteration fills a new, empty crowd, so the time includes allocating, initialising
        // and freeing it as well as the 200 joins.
        dtCrowd* crowd = dtAllocCrowd();
        crowd->init(256, kCrowdMaxAgentRadius, NavMeshAccess::detourMesh(mesh));
        for (const Trip& trip : trips()) {
            Vec3 onMesh;
            NavMeshAccess::nearestPolygon(mesh, trip.start, NavMeshAgent::kSnapDistance, kAllNavAreas, onMesh);
            crowd->addAgent(&onMesh.x, &params);
        }
        dtFreeCrowd(crowd);
    }
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}
BENCHMARK(BM_NavAgentsJoiningBareDetour)->Unit(benchmark::kMicrosecond);

// A crowd step of 200 walking agents, each asked twice for the distance left (a soldier's
// move routine and its attack test both read it).
void BM_NavCrowdStepWithRemainingDistance(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    NavWorld& world = engine.system<NavWorld>();
    if (!world.bake(levelInput())) std::abort();
    std::vector<NavMeshAgent*> agents;
    for (const Trip& trip : trips()) {
        SceneObject& o = SceneObject::create("Agent");
        o.transform().setPosition(trip.start);
        agents.push_back(&o.addComponent<NavMeshAgent>());
        agents.back()->setDestination(trip.goal);
    }
    float total = 0;
    for (auto _ : state) {
        world.step(kStepSeconds);
        // 400 calls per step on top of the work in BM_NavCrowdStepEngine, so the gap between the
        // two results is the cost of reading the distance. The sum keeps the calls from being
        // optimised away.
        for (NavMeshAgent* a : agents) total += a->remainingDistance() + a->remainingDistance();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}
BENCHMARK(BM_NavCrowdStepWithRemainingDistance)->Iterations(kCrowdSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
