// Sight-line queries in a level of 500 colliders, each beside the bare Bullet call on the
// same world, so the cost of the engine's layer: filters, one hit per collider, ordering.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/services/log.h"

namespace {

using namespace eng;

constexpr int kColliders = 500;
constexpr float kSightMetres = 30;
// What an NPC's sight ray tests: layers 0, 10, 11, 13 and 20.
constexpr LayerMask kSearchMask = 1059841;
constexpr int kRays = 256;

struct Ray {
    Vec3 from, direction;
};

// A 120 m square of crates, walls and pillars on a few layers, and sight lines from
// standing points at eye height. Each benchmark builds its own (one Engine at a time).
class Level {
public:
    Level() {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-60, 60), size(0.3f, 4), height(0.5f, 6);
        const int layers[] = {0, 0, 0, 10, 11, 13, 20, 8, 9};
        for (int i = 0; i < kColliders; ++i) {
            SceneObject& o = SceneObject::create("Prop");
            o.transform().setPosition({across(random), 0, across(random)});
            o.transform().setLocalEulerAngles({0, across(random) * 3, 0});
            o.setLayer(layers[i % 9]);
            addBoxCollider(o, {.size = {size(random), height(random), size(random)}});
        }
        std::uniform_real_distribution<float> angle(0, 2 * math::kPi);
        for (int i = 0; i < kRays; ++i) {
            float a = angle(random);
            rays_.push_back({{across(random) * 0.8f, 1.6f, across(random) * 0.8f}, {std::sin(a), -0.02f, std::cos(a)}});
        }
        PhysicsWorld::get().syncTransforms();
    }
    const Ray& next() { return rays_[(cursor_++) % kRays]; }
    btCollisionWorld& bullet() { return PhysicsWorld::get().impl().world; }

private:
    std::unique_ptr<Engine> engine_;
    std::vector<Ray> rays_;
    std::size_t cursor_ = 0;
};

void BM_RaycastAllSightLine(benchmark::State& state) {
    Level l;
    std::vector<RaycastHit> hits;
    std::int64_t found = 0;
    for (auto _ : state) {
        const Ray& r = l.next();
        found += Physics::raycastAll(r.from, r.direction, hits, kSightMetres, kSearchMask);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits/query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_RaycastAllSightLine);

// The peer: Bullet's own all-hits ray over the same world, no mask, unordered.
void BM_BareBulletRayTestAllHits(benchmark::State& state) {
    Level l;
    btCollisionWorld& world = l.bullet();
    std::int64_t found = 0;
    for (auto _ : state) {
        const Ray& r = l.next();
        btVector3 from(r.from.x, r.from.y, r.from.z);
        Vec3 d = glm::normalize(r.direction) * kSightMetres;
        btVector3 to = from + btVector3(d.x, d.y, d.z);
        btCollisionWorld::AllHitsRayResultCallback callback(from, to);
        world.rayTest(from, to, callback);
        found += callback.m_collisionObjects.size();
        benchmark::DoNotOptimize(callback.m_hitFractions.size());
    }
    state.counters["hits/query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_BareBulletRayTestAllHits);

void BM_RaycastNearestSightLine(benchmark::State& state) {
    Level l;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = l.next();
        benchmark::DoNotOptimize(Physics::raycast(r.from, r.direction, hit, kSightMetres, kSearchMask));
    }
}
BENCHMARK(BM_RaycastNearestSightLine);

void BM_BareBulletRayTestClosest(benchmark::State& state) {
    Level l;
    btCollisionWorld& world = l.bullet();
    for (auto _ : state) {
        const Ray& r = l.next();
        btVector3 from(r.from.x, r.from.y, r.from.z);
        Vec3 d = glm::normalize(r.direction) * kSightMetres;
        btVector3 to = from + btVector3(d.x, d.y, d.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        world.rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
}
BENCHMARK(BM_BareBulletRayTestClosest);

// The third-person camera's wall test: a 0.3 m sphere swept 4 m.
void BM_SphereCastCamera(benchmark::State& state) {
    Level l;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = l.next();
        benchmark::DoNotOptimize(Physics::sphereCast(r.from, 0.3f, -r.direction, hit, 4));
    }
}
BENCHMARK(BM_SphereCastCamera);

// One physics step of the static level (the per-step transform sync of 500 colliders).
void BM_PhysicsStepStaticLevel(benchmark::State& state) {
    Level l;
    PhysicsWorld& w = PhysicsWorld::get();
    for (auto _ : state) w.physicsStep(0.02f);
}
BENCHMARK(BM_PhysicsStepStaticLevel);

}  // namespace
