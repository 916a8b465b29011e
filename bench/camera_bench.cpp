// One frame of the player camera, beside the bare physics query it makes in third person.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "game/camera/camera_test_rig.h"

namespace {

using namespace game;

// The camera's update alone, called as the engine calls it, on a settled rig.
void runCameraUpdates(benchmark::State& state, CameraTestRig& rig) {
    eng::Component& camera = rig.cam;
    for (auto _ : state) {
        camera.update();
        benchmark::DoNotOptimize(rig.cam.camPos);
    }
}

// A wall 3.5 m behind the orbit centre, in the wall test's reach.
void addWall() {
    eng::SceneObject& wall = eng::SceneObject::create("Wall");
    wall.transform().setPosition({0, 0.625f, -4});
    eng::addBoxCollider(wall, {.size = {4, 4, 1}});
}

void BM_CameraFirstPerson(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    CameraTestRig rig;
    rig.engine.runFor(1.5);
    runCameraUpdates(state, rig);
}
BENCHMARK(BM_CameraFirstPerson);

void BM_CameraThirdPersonByAWall(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    CameraTestRig rig;
    addWall();
    rig.enterThirdPerson();
    runCameraUpdates(state, rig);
}
BENCHMARK(BM_CameraThirdPersonByAWall);

// The peer: the wall test's sphere cast by itself.
void BM_BareWallSphereCast(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    CameraTestRig rig;
    addWall();
    rig.engine.frame();
    std::vector<eng::RaycastHit> hits;
    for (auto _ : state) {
        eng::Physics::sphereCastAll({0, 0.625f, 0}, 0.3f, {0, 0, -1}, hits, 6.5f, eng::kDefaultRaycastLayers,
                                    eng::QueryTriggers::Ignore);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_BareWallSphereCast);

}  // namespace
