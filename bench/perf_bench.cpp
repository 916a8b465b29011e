// The performance scene's own costs: one frame of the object spawner's ripple over its
// default 32 × 32 grid (beside the bare moves it makes), and the distortion pass refilling its
// command buffer, which must not allocate once it has held as many draws.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"
#include "game/perf/distortion_effect.h"
#include "game/perf/object_spawner.h"

namespace {

// Times single pieces of the scene's work in isolation, with logging to standard error off and
// objects created before the timed loop. The spawner benchmark needs the shipped content, found
// through a source path fixed at build time, while the other two build their objects in code.
// Spawner and bare moves both report items per second, one item being one object moved, so their
// rates compare directly.
std::filesystem::path shippedContent() {
    return std::filesystem::path(SHOOTER_SOURCE_DIR) / "content";
}

void BM_ObjectSpawnerFrame(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    eng::Engine engine{{.contentFolder = shippedContent()}};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
    eng::Material material{"Tint"};
    eng::SceneObject& origin = eng::SceneObject::create("SpawnOrigin");
    game::ObjectSpawner& spawner = eng::SceneObject::create("Spawner").addComponent<game::ObjectSpawner>();
    spawner.m_SpawnOrigin = &origin.transform();
    spawner.m_LongTriangleObject = "LongTriangle";
    spawner.m_MaterialList = {&material};
    // Lets the spawner start and create its objects first, so that the loop measures the ripple
    // and not the spawning.
    engine.runFrames(2);
    // Calling update() through the base class times this one component, without the rest of an
    // engine frame.
    eng::Component& spawnerMoments = spawner;
    for (auto _ : state) {
        spawnerMoments.update();
        benchmark::DoNotOptimize(spawner.m_Clock);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(spawner.m_SpawnedObjects.size()));
}
BENCHMARK(BM_ObjectSpawnerFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same 1024 world moves under a parent, with no ripple to compute.
void BM_BareParentedMoves(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    eng::Engine engine;
    eng::SceneObject& origin = eng::SceneObject::create("Origin");
    std::vector<eng::Transform*> moved;
    for (int i = 0; i < 1024; ++i) {
        eng::SceneObject& child = eng::SceneObject::create("Child");
        child.transform().setParent(&origin.transform());
        moved.push_back(&child.transform());
    }
    float y = 0;
    for (auto _ : state) {
        // A new height each iteration makes every setPosition a real change, so none could be
        // skipped as a move to the same place.
        y += 0.01f;
        for (eng::Transform* t : moved) t->setPosition({1, y, 2});
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_BareParentedMoves)->Unit(benchmark::kMicrosecond);

void BM_DistortionBufferRefill(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    eng::Engine engine;
    eng::Material glass{"Glass"};
    // The argument is the number of props, each with a renderer and an effect. Running 16 and 256
    // shows how the refill grows with the count.
    for (int i = 0; i < state.range(0); ++i) {
        eng::SceneObject& prop = eng::SceneObject::create("Glass");
        prop.addComponent<eng::MeshRenderer>().setSharedMaterial(&glass);
        prop.addComponent<game::DistortionEffect>();
    }
    // Lives outside the loop so that storage gained in the first fill can serve the later ones. A
    // buffer made per iteration would measure its growth instead.
    eng::CommandBuffer buffer{"Distortion"};
    const game::DistortionManager& manager = game::DistortionManager::Instance();
    for (auto _ : state) {
        buffer.clear();
        manager.PopulateCommandBuffer(buffer);
        benchmark::DoNotOptimize(buffer.commandCount());
    }
}
BENCHMARK(BM_DistortionBufferRefill)->Arg(16)->Arg(256);

}  // namespace
