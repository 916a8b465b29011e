// A firefight frame, what enemy soldiers and missions stand on: N soldier capsules among 500
// static props, half of them walking on the navigation mesh; every soldier casts a sight ray
// at the player each frame and a shot every 0.2 s; then one physics step and one crowd step.
// The same with soldiers as the enemy templates build them (five kinematic hit boxes each),
// and beside both, the frame's work done straight on Bullet and Detour.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_level.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_detour.h"
#include "engine/physics/physics_internal.h"
#include "engine/services/log.h"

namespace {

using namespace eng;

constexpr int kProps = 500;
constexpr float kFrameSeconds = 1.0f / 60;
// One physics step of this length runs in each benchmark frame, although a frame stands for 1/60
// s. The work per frame is therefore constant, with no frame left without a step as an accumulator
// would give.
constexpr float kStepSeconds = 0.02f;
constexpr int kFramesBetweenShots = 12;  // 0.2 s at 60 frames a second
constexpr float kSightMetres = 30;       // an agent's attack range
constexpr float kShotMetres = 100;
constexpr float kEyeHeight = 1.6f;
const Vec3 kPlayerChest{0, 1.4f, 0};

// The level's floor and props as walkable floor and obstacles.
NavBuildInput navInput(const std::vector<bench::Prop>& props) {
    // Boxes come from the same plan as the colliders, so the mesh and the physics level agree. The
    // floor is 2 * 60 + 10 = 130 m wide, as in addFloor().
    NavBuildInput in;
    float side = 2 * bench::kLevelHalfMetres + 10;
    in.addBox({0, -0.5f, 0}, {side, 1, side}, 0);
    for (const bench::Prop& p : props) {
        // Rotation is applied first, about the box's own centre, then the move. The centre is at
        // floor height, so a 6 m high prop rises 3 m above the floor, exactly as its collider
        // does.
        Mat4 toWorld = glm::translate(Mat4(1), p.position) * glm::mat4_cast(math::euler({0, p.yawDegrees, 0}));
        in.addBox({0, 0, 0}, p.size, kNavNotWalkable, toWorld);
    }
    return in;
}

// The enemy templates' hit boxes: a kinematic body each, below the soldier's root.
struct HitBox {
    const char* name;
    const char* parent;  // null: the soldier's root
    Vec3 position;
    Vec3 boxSize;  // zero: a sphere of `radius`
    float radius;
};
// Order matters: a parent must come before its children, because addHitBoxes() looks for it only
// among the parts already made. Positions are relative to the parent, so Head ends up at 0.95 +
// 0.4 + 0.38 = 1.73 m above the soldier's root, and a leg's centre at 0.95 - 0.5 = 0.45 m.
constexpr HitBox kHitBoxes[] = {
    {"Hips", nullptr, {0, 0.95f, 0}, {0.36f, 0.3f, 0.24f}, 0},
    {"Chest", "Hips", {0, 0.4f, 0}, {0.44f, 0.5f, 0.26f}, 0},
    {"Head", "Chest", {0, 0.38f, 0}, {0, 0, 0}, 0.13f},
    {"LegLeft", "Hips", {-0.12f, -0.5f, 0}, {0.15f, 0.85f, 0.17f}, 0},
    {"LegRight", "Hips", {0.12f, -0.5f, 0}, {0.15f, 0.85f, 0.17f}, 0},
};
constexpr int kHitBoxLayer = 13;

void addHitBoxes(SceneObject& soldier) {
    std::vector<SceneObject*> made;
    for (const HitBox& box : kHitBoxes) {
        SceneObject& part = SceneObject::create(box.name);
        part.setLayer(kHitBoxLayer);
        Transform* parent = &soldier.transform();
        // Parents are found by name among this soldier's own parts, so equal names on other
        // soldiers cannot be mixed up. A name that is not found leaves the part on the soldier's
        // root without any error.
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (box.parent && made[i]->name() == box.parent) parent = &made[i]->transform();
        }
        part.transform().setParent(parent, false);
        // Set after parenting, since the table's offset is measured from the parent.
        part.transform().setLocalPosition(box.position);
        addRigidbody(part, {.isKinematic = true});
        if (box.radius > 0) {
            addSphereCollider(part, {.radius = box.radius});
        } else {
            addBoxCollider(part, {.size = box.boxSize});
        }
        made.push_back(&part);
    }
}

// Builds the level once, then plays frames by calling physics and navigation directly.
// Engine::frame() is not called, so the cost of the engine's other per-frame steps stays out of
// the figures.
class Firefight {
public:
    Firefight(int soldiers, bool hitBoxes) {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>();
        std::vector<bench::Prop> props = bench::propPlan(kProps);
        bench::addFloor();
        bench::addProps(props);
        nav_ = &engine_->system<NavWorld>();
        // The bake has to come before the soldiers, because spotOnMesh() can only find places on a
        // finished mesh.
        if (!nav_->bake(navInput(props))) std::abort();
        SceneObject& player = SceneObject::create("Player");
        player.transform().setPosition({0, 0.91f, 0});
        addCharacterController(player, {.height = 1.8f, .radius = 0.4f});
        for (int i = 0; i < soldiers; ++i) {
            SceneObject& o = SceneObject::create("Soldier");
            o.setLayer(bench::kSoldierLayer);
            o.transform().setPosition(spotOnMesh());
            if (hitBoxes) {
                addHitBoxes(o);
            } else {
                // The object's origin is at the feet here, so the capsule's centre is raised by
                // half its height. A soldier has either this capsule or the hit boxes, not both.
                addCapsuleCollider(o, {.radius = 0.4f, .height = 1.8f, .center = {0, 0.9f, 0}});
            }
            // Even indices walk: 25 of 50 soldiers, 200 of 400.
            if (i % 2 == 0) {
                NavMeshAgent& agent = o.addComponent<NavMeshAgent>();
                agent.setDestination(spotOnMesh());
                movers_.push_back(&agent);
            }
            soldiers_.push_back(&o.transform());
        }
        PhysicsWorld::get().syncTransforms();
    }

    // One frame: every soldier's sight ray, the shots that are due, the steps.
    void frame() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point start = Clock::now();
        ++frame_;
        for (std::size_t i = 0; i < soldiers_.size(); ++i) {
            Vec3 eye = soldiers_[i]->position() + Vec3(0, kEyeHeight, 0);
            Vec3 toPlayer = kPlayerChest - eye;
            // Eyes are 1.6 m above the feet and the chest is at 1.4 m, so a soldier standing at
            // height 0 is at least 0.2 m from the target and the division below has a non-zero
            // divisor.
            float distance = glm::length(toPlayer);
            Vec3 direction = toPlayer / distance;
            hitCount_ += Physics::raycastAll(eye, direction, hits_, std::min(distance, kSightMetres), bench::kSearchMask);
            // Shots fall on each soldier's own frame of the twelve.
            if ((frame_ + i) % kFramesBetweenShots == 0) {
                hitCount_ += Physics::raycast(eye, direction, hit_, kShotMetres, bench::kSearchMask);
            }
        }
        // Keeps the crowd busy for however long the benchmark runs. The search for a new
        // destination falls before the next clock reading, so it counts towards rays_us.
        for (NavMeshAgent* agent : movers_) {
            if (!agent->hasPath()) agent->setDestination(spotOnMesh());
        }
        Clock::time_point rays = Clock::now();
        PhysicsWorld::get().physicsStep(kStepSeconds);
        Clock::time_point physics = Clock::now();
        nav_->step(kFrameSeconds);
        Clock::time_point crowd = Clock::now();
        raySeconds_ += std::chrono::duration<double>(rays - start).count();
        physicsSeconds_ += std::chrono::duration<double>(physics - rays).count();
        crowdSeconds_ += std::chrono::duration<double>(crowd - physics).count();
    }

    // Where the frame's time went, in microseconds per frame since the last call.
    void report(benchmark::State& state) {
        double frames = double(state.iterations());
        state.counters["rays_us"] = raySeconds_ * 1e6 / frames;
        state.counters["physics_us"] = physicsSeconds_ * 1e6 / frames;
        state.counters["crowd_us"] = crowdSeconds_ * 1e6 / frames;
    }
    void restartClocks() { raySeconds_ = physicsSeconds_ = crowdSeconds_ = 0; }

    std::int64_t hits() const { return hitCount_; }
    std::size_t movers() const { return movers_.size(); }

private:
    // Draws points within 54 m of the centre on each axis until one has mesh near it, and returns
    // the place on the mesh, not the drawn point. It does not return if no draw ever succeeds.
    Vec3 spotOnMesh() {
        std::uniform_real_distribution<float> across(-bench::kLevelHalfMetres * 0.9f, bench::kLevelHalfMetres * 0.9f);
        NavHit hit;
        while (!nav_->samplePosition({across(random_), 0, across(random_)}, 2, kAllNavAreas, hit)) {
        }
        return hit.position;
    }

    // Declared first and so destroyed last; the pointers below belong to its scene and are not
    // freed here.
    std::unique_ptr<Engine> engine_;
    NavWorld* nav_ = nullptr;
    std::mt19937 random_{17};
    std::vector<Transform*> soldiers_;
    std::vector<NavMeshAgent*> movers_;
    // Kept between frames so that its storage can be reused.
    std::vector<RaycastHit> hits_;
    RaycastHit hit_;
    std::int64_t frame_ = 0;
    std::int64_t hitCount_ = 0;
    double raySeconds_ = 0, physicsSeconds_ = 0, crowdSeconds_ = 0;
};

void runFirefight(benchmark::State& state, bool hitBoxes) {
    Firefight fight(int(state.range(0)), hitBoxes);
    // One second of crowd time, in which each soldier fires five times (60 / 12).
    for (int i = 0; i < 60; ++i) fight.frame();  // under way
    fight.restartClocks();
    // The hit total includes the warm-up, so only the difference from here on is averaged.
    std::int64_t hitsBefore = fight.hits();
    for (auto _ : state) fight.frame();
    state.counters["hits/frame"] =
        benchmark::Counter(double(fight.hits() - hitsBefore), benchmark::Counter::kAvgIterations);
    fight.report(state);
}

void BM_FirefightFrame(benchmark::State& state) { runFirefight(state, false); }
BENCHMARK(BM_FirefightFrame)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// At 400 soldiers this means 2,000 kinematic bodies.
void BM_FirefightFrameOfHitBoxes(benchmark::State& state) { runFirefight(state, true); }
BENCHMARK(BM_FirefightFrameOfHitBoxes)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The peer: the same rays through Bullet's own casts, Bullet's own step and a bare Detour crowd
// of the walkers, on the same level.
struct BareMoverCrowd {
    // The crowd keeps using the mesh's Detour data, so the mesh must outlive this object.
    BareMoverCrowd(const NavMesh& mesh, int agents, std::mt19937& random) : crowd(dtAllocCrowd()) {
        // Room for 256 agents, enough for the 200 walkers of the largest run. Beyond that
        // addAgent() returns -1, which is not checked below.
        crowd->init(256, kCrowdMaxAgentRadius, NavMeshAccess::detourMesh(mesh));
        configureCrowdAvoidance(*crowd);
        NavMeshAccess::fillFilter(mesh, kAllNavAreas, *crowd->getEditableFilter(0));
        // Made only to read the default radius, height, speed and acceleration, so the bare
        // walkers move like the engine's.
        NavMeshAgent defaults;
        dtCrowdAgentParams params =
            crowdAgentParams(defaults.radius, defaults.height, defaults.speed, defaults.acceleration);
        std::uniform_real_distribution<float> across(-bench::kLevelHalfMetres * 0.9f, bench::kLevelHalfMetres * 0.9f);
        auto spot = [&](Vec3& at) {
            return NavMeshAccess::nearestPolygon(mesh, {across(random), 0, across(random)}, 2, kAllNavAreas, at);
        };
        for (int i = 0; i < agents; ++i) {
            Vec3 start, goal;
            while (!spot(start)) {
            }
            dtPolyRef goalRef;
            // Detour's polygon reference 0 means none found, so the draw is repeated until both
            // ends lie on the mesh.
            while (!(goalRef = spot(goal))) {
            }
            // Detour takes positions as three consecutive floats, hence the address of x. The goal
            // is set once and not renewed on arrival.
            crowd->requestMoveTarget(crowd->addAgent(&start.x, &params), goalRef, &goal.x);
        }
    }
    ~BareMoverCrowd() { dtFreeCrowd(crowd); }
    dtCrowd* crowd;
};

// The engine only builds the level here; the timed loop goes straight to its Bullet world. The
// capsules stay on their spots, because the crowd's walkers are not tied to them.
void BM_FirefightFrameBare(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    std::vector<bench::Prop> props = bench::propPlan(kProps);
    bench::addFloor();
    bench::addProps(props);
    std::vector<Vec3> spots = bench::soldierSpots(int(state.range(0)));
    for (const Vec3& spot : spots) {
        SceneObject& o = SceneObject::create("Soldier");
        o.setLayer(bench::kSoldierLayer);
        o.transform().setPosition(spot);
        addCapsuleCollider(o, {.radius = 0.4f, .height = 1.8f, .center = {0, 0.9f, 0}});
    }
    // Needed before the loop, which bypasses the engine and so casts against whatever positions
    // Bullet holds now.
    PhysicsWorld::get().syncTransforms();
    btDiscreteDynamicsWorld& bullet = PhysicsWorld::get().impl().world;
    NavMesh mesh;
    if (!mesh.bake(navInput(props))) std::abort();
    std::mt19937 random(17);
    // Rounds up to match the even indices that walk in Firefight: 5 soldiers give 3 walkers.
    // Declared after the mesh, so the crowd is freed first.
    BareMoverCrowd movers(mesh, int(spots.size() + 1) / 2, random);
    std::int64_t frame = 0, found = 0;
    auto toBt = [](const Vec3& v) { return btVector3(v.x, v.y, v.z); };
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < spots.size(); ++i) {
            Vec3 eye = spots[i] + Vec3(0, kEyeHeight, 0);
            Vec3 toPlayer = kPlayerChest - eye;
            float distance = glm::length(toPlayer);
            Vec3 direction = toPlayer / distance;
            // Bullet wants two end points, not a direction and a length. The callbacks keep
            // Bullet's default filters instead of kSearchMask, so hits/frame can differ from the
            // engine's.
            btVector3 from = toBt(eye), to = toBt(eye + direction * std::min(distance, kSightMetres));
            btCollisionWorld::AllHitsRayResultCallback sight(from, to);
            bullet.rayTest(from, to, sight);
            found += sight.m_collisionObjects.size();
            if ((frame + std::int64_t(i)) % kFramesBetweenShots == 0) {
                btVector3 far = toBt(eye + direction * kShotMetres);
                btCollisionWorld::ClosestRayResultCallback shot(from, far);
                bullet.rayTest(from, far, shot);
                found += shot.hasHit();
            }
        }
        // With zero substeps allowed, Bullet advances once by exactly the given time, without its
        // own accumulator or interpolation.
        bullet.stepSimulation(kStepSeconds, 0);
        movers.crowd->update(kFrameSeconds, nullptr);
    }
    state.counters["hits/frame"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirefightFrameBare)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
