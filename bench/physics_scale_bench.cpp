// How physics costs grow with the crowd: sight rays among N soldiers, N character moves and a
// step, a step with M crates at rest, the first ray after the world changes, and a step of a
// static level of S colliders. Each sits beside the bare Bullet call on the same world.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_level.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/services/log.h"

namespace {

using namespace eng;
using bench::Ray;
using physics_detail::objectOf;

constexpr float kSightMetres = 30;
constexpr int kRays = 256;

// One engine with `props` static boxes and `soldiers` character capsules (and a floor when
// they are to walk).
class Battlefield {
public:
    Battlefield(int props, int soldiers, bool floor = false) {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>();
        if (floor) bench::addFloor();
        bench::addProps(props);
        for (const Vec3& spot : bench::soldierSpots(soldiers)) soldiers_.push_back(&bench::addSoldier(spot));
        rays_ = bench::sightLines(kRays);
        PhysicsWorld::get().syncTransforms();
    }
    const Ray& nextRay() { return rays_[(cursor_++) % kRays]; }
    std::vector<CharacterController*>& soldiers() { return soldiers_; }
    btDiscreteDynamicsWorld& bullet() { return PhysicsWorld::get().impl().world; }

private:
    std::unique_ptr<Engine> engine_;
    std::vector<CharacterController*> soldiers_;
    std::vector<Ray> rays_;
    std::size_t cursor_ = 0;
};

// ---- One sight ray among 500 props and N soldiers ---------------------------------------------

void BM_SightRayAmongSoldiers(benchmark::State& state) {
    Battlefield field(500, int(state.range(0)));
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = field.nextRay();
        benchmark::DoNotOptimize(Physics::raycast(r.from, r.direction, hit, kSightMetres, bench::kSearchMask));
    }
}
BENCHMARK(BM_SightRayAmongSoldiers)->Arg(0)->Arg(50)->Arg(200)->Arg(400);

void BM_SightRayAmongSoldiersBareBullet(benchmark::State& state) {
    Battlefield field(500, int(state.range(0)));
    for (auto _ : state) {
        const Ray& r = field.nextRay();
        btVector3 from(r.from.x, r.from.y, r.from.z);
        Vec3 d = glm::normalize(r.direction) * kSightMetres;
        btVector3 to = from + btVector3(d.x, d.y, d.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        field.bullet().rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
}
BENCHMARK(BM_SightRayAmongSoldiersBareBullet)->Arg(0)->Arg(50)->Arg(200)->Arg(400);

// ---- N soldiers walking, then one step ----------------------------------------------------------

// Each soldier walks 3 m/s on a circle of its own, into props now and then, with gravity.
void BM_SoldierMovesAndStep(benchmark::State& state) {
    Battlefield field(500, int(state.range(0)), true);
    PhysicsWorld& world = PhysicsWorld::get();
    std::vector<float> headings;
    for (std::size_t i = 0; i < field.soldiers().size(); ++i) headings.push_back(float(i));
    auto frame = [&] {
        for (std::size_t i = 0; i < field.soldiers().size(); ++i) {
            headings[i] += 0.02f;
            field.soldiers()[i]->move({std::sin(headings[i]) * 0.05f, -0.05f, std::cos(headings[i]) * 0.05f});
        }
        world.physicsStep(0.02f);
    };
    for (int i = 0; i < 30; ++i) frame();  // onto the floor
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("items: moves");
}
BENCHMARK(BM_SoldierMovesAndStep)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The peer: one bare Bullet sweep of the same capsule by one move's length, past itself.
struct SweepPastSelf final : btCollisionWorld::ClosestConvexResultCallback {
    SweepPastSelf(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestConvexResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

void BM_SoldierCapsuleSweepBareBullet(benchmark::State& state) {
    Battlefield field(500, int(state.range(0)), true);
    btCapsuleShape capsule(0.4f, 1.0f);
    std::size_t i = 0;
    for (auto _ : state) {
        CharacterController& soldier = *field.soldiers()[i++ % field.soldiers().size()];
        const Vec3 p = soldier.transform().position();
        btTransform from(btQuaternion::getIdentity(), btVector3(p.x, p.y + 0.01f, p.z));
        btTransform to(btQuaternion::getIdentity(), btVector3(p.x + 0.05f, p.y + 0.01f, p.z + 0.02f));
        SweepPastSelf callback(objectOf(*soldier.state()), from.getOrigin(), to.getOrigin());
        field.bullet().convexSweepTest(&capsule, from, to, callback, 0);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
}
BENCHMARK(BM_SoldierCapsuleSweepBareBullet)->Arg(50)->Arg(200)->Arg(400);

// ---- A step with M crates at rest ---------------------------------------------------------------

void restingCrates(int count) {
    bench::addFloor();
    int side = int(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
        SceneObject& o = SceneObject::create("Crate");
        o.transform().setPosition({float(i % side) * 2 - float(side), 0.5f, float(i / side) * 2 - float(side)});
        addBoxCollider(o);
        addRigidbody(o, {.mass = 10});
    }
    for (int i = 0; i < 150; ++i) PhysicsWorld::get().physicsStep(0.02f);  // settled, asleep
}

void BM_PhysicsStepRestingCrates(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    restingCrates(int(state.range(0)));
    PhysicsWorld& world = PhysicsWorld::get();
    for (auto _ : state) world.physicsStep(0.02f);
}
BENCHMARK(BM_PhysicsStepRestingCrates)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRestingCratesBareBullet(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    restingCrates(int(state.range(0)));
    btDiscreteDynamicsWorld& bullet = PhysicsWorld::get().impl().world;
    for (auto _ : state) bullet.stepSimulation(0.02f, 0);
}
BENCHMARK(BM_PhysicsStepRestingCratesBareBullet)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

// ---- The first ray after the world changes ------------------------------------------------------

// A door among S props is enabled and disabled in turn, a ray cast after each change.
void BM_RayAfterAColliderJoinsOrLeaves(benchmark::State& state) {
    Battlefield field(int(state.range(0)), 0);
    BoxCollider& door = addBoxCollider(SceneObject::create("Door"), {.size = {2, 3, 0.2f}});
    RaycastHit hit;
    for (auto _ : state) {
        door.setEnabled(!door.enabled());
        const Ray& r = field.nextRay();
        benchmark::DoNotOptimize(Physics::raycast(r.from, r.direction, hit, kSightMetres, bench::kSearchMask));
    }
}
BENCHMARK(BM_RayAfterAColliderJoinsOrLeaves)->Arg(500)->Arg(5000);

// A prop with no body is moved by code, the world synced and a ray cast.
void BM_RayAfterAStaticColliderMoves(benchmark::State& state) {
    Battlefield field(int(state.range(0)), 0);
    SceneObject& crate = SceneObject::create("Pushed");
    addBoxCollider(crate);
    RaycastHit hit;
    float x = 0;
    for (auto _ : state) {
        x = x > 10 ? 0 : x + 0.1f;
        crate.transform().setPosition({x, 0.5f, 3});
        Physics::syncTransforms();
        const Ray& r = field.nextRay();
        benchmark::DoNotOptimize(Physics::raycast(r.from, r.direction, hit, kSightMetres, bench::kSearchMask));
    }
}
BENCHMARK(BM_RayAfterAStaticColliderMoves)->Arg(500)->Arg(5000);

// The peer of the one above: the sync alone, nothing moved, which compares every collider's
// fields as a step does.
void BM_SyncWithNothingMoved(benchmark::State& state) {
    Battlefield field(int(state.range(0)), 0);
    for (auto _ : state) Physics::syncTransforms();
}
BENCHMARK(BM_SyncWithNothingMoved)->Arg(500)->Arg(5000);

// The peer: the same rays in a world that does not change.
void BM_RayInAnUnchangedWorld(benchmark::State& state) {
    Battlefield field(int(state.range(0)), 0);
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = field.nextRay();
        benchmark::DoNotOptimize(Physics::raycast(r.from, r.direction, hit, kSightMetres, bench::kSearchMask));
    }
}
BENCHMARK(BM_RayInAnUnchangedWorld)->Arg(500)->Arg(5000);

// ---- A step of a static level -------------------------------------------------------------------

void BM_PhysicsStepStaticProps(benchmark::State& state) {
    Battlefield field(int(state.range(0)), 0);
    PhysicsWorld& world = PhysicsWorld::get();
    for (auto _ : state) world.physicsStep(0.02f);
}
BENCHMARK(BM_PhysicsStepStaticProps)->Arg(500)->Arg(5000);

void BM_PhysicsStepStaticPropsBareBullet(benchmark::State& state) {
    Battlefield field(int(state.range(0)), 0);
    for (auto _ : state) field.bullet().stepSimulation(0.02f, 0);
}
BENCHMARK(BM_PhysicsStepStaticPropsBareBullet)->Arg(500)->Arg(5000);

}  // namespace
