// Object lifetimes and the frame around them at scale: destroying objects in a big scene,
// moving a hierarchy between scenes, an idle menu frame, starting routines, component and
// system lookups and references. Each beside a peer in the same binary; "allocs" counts heap
// allocations per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "kits/sim/sim_worker.h"

namespace {

using namespace eng;

class Badge : public Component {};
ENGINE_COMPONENT(Badge);

class Panel final : public Component {};
ENGINE_COMPONENT(Panel);

class Label final : public Component {};
ENGINE_COMPONENT(Label);

// Reports allocations per iteration once the loop is done.
class AllocationMeter {
public:
    explicit AllocationMeter(benchmark::State& state) : state_(state), start_(bench::allocationCount()) {}
    ~AllocationMeter() {
        state_.counters["allocs"] = benchmark::Counter(double(bench::allocationCount() - start_),
                                                       benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    std::uint64_t start_;
};

void fill(int count) {
    for (int i = 0; i < count; ++i) SceneObject::create("Thing").addComponent<Badge>();
}

// ---- Destroying ten objects a frame in a scene of N ---------------------------------------------

void BM_FrameDestroyingTenObjects(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    fill(int(state.range(0)));
    std::vector<Ref<SceneObject>> spawned;
    for (auto _ : state) {
        state.PauseTiming();
        spawned.clear();
        for (int i = 0; i < 10; ++i) spawned.emplace_back(&SceneObject::create("Spawned"));
        state.ResumeTiming();
        for (const Ref<SceneObject>& o : spawned) destroy(o.get());
        engine.frame();
    }
}
BENCHMARK(BM_FrameDestroyingTenObjects)->Arg(100)->Arg(1000)->Arg(10000);

// The peer: the same frame with nothing to destroy.
void BM_FrameInASceneOf(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    fill(int(state.range(0)));
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_FrameInASceneOf)->Arg(100)->Arg(10000);

// ---- A hierarchy of N objects to the survivors' scene and back ----------------------------------

void BM_MoveHierarchyBetweenScenes(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    fill(1000);
    SceneObject& root = SceneObject::create("Root");
    for (int i = 0; i < state.range(0); ++i) SceneObject::create("Child").transform().setParent(&root.transform());
    Lifecycle& lifecycle = engine.lifecycle();
    for (auto _ : state) {
        lifecycle.moveToScene(root, engine.scenes().persistentScene());
        lifecycle.moveToScene(root, engine.scenes().activeScene());
    }
}
BENCHMARK(BM_MoveHierarchyBetweenScenes)->Arg(10)->Arg(100)->Arg(1000);

// The peer: walking the same hierarchy once each way.
void BM_WalkHierarchy(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    SceneObject& root = SceneObject::create("Root");
    for (int i = 0; i < state.range(0); ++i) SceneObject::create("Child").transform().setParent(&root.transform());
    for (auto _ : state) {
        benchmark::DoNotOptimize(root.getComponentsInChildren<Transform>().size());
        benchmark::DoNotOptimize(root.getComponentsInChildren<Transform>().size());
    }
}
BENCHMARK(BM_WalkHierarchy)->Arg(1000);

// ---- An idle menu frame -----------------------------------------------------------------------

// A menu that is only shown: panels and labels with no per-frame moments, an SDK worker with
// nothing due, scripted input with nothing queued.
void BM_IdleMenuFrame(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    ScriptedInputSource input;
    InputSystem inputSystem(engine, input);
    sim::SimWorker worker(engine);
    for (int i = 0; i < 20; ++i) {
        SceneObject& o = SceneObject::create("Panel");
        o.addComponent<Panel>();
        o.addComponent<Label>();
    }
    engine.runFrames(3);
    AllocationMeter meter(state);
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_IdleMenuFrame);

// The peer: the bare engine frame, no worker and no input.
void BM_EmptyEngineFrame(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    engine.runFrames(3);
    AllocationMeter meter(state);
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_EmptyEngineFrame);

// ---- Routines ---------------------------------------------------------------------------------

Routine step(int& counter) {
    ++counter;
    co_return;
}

Routine withChild(int& counter) {
    co_await step(counter);
    co_await step(counter);
}

// A routine that runs two child routines to their end: three coroutine frames.
void BM_StartRoutineWithChildren(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    Badge& host = SceneObject::create("Host").addComponent<Badge>();
    int counter = 0;
    AllocationMeter meter(state);
    for (auto _ : state) host.startRoutine(withChild(counter));
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_StartRoutineWithChildren);

bool gFlag = false;

Routine waitForFlag() { co_await until([] { return gFlag; }); }

// 1,000 routines waiting on a condition that does not hold, one frame.
void BM_FrameWithWaitingConditions(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    Badge& host = SceneObject::create("Host").addComponent<Badge>();
    for (int i = 0; i < state.range(0); ++i) host.startRoutine(waitForFlag());
    engine.frame();
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_FrameWithWaitingConditions)->Arg(1000);

// The peer of both: the heap allocation and release of three frames' worth of memory.
void BM_ThreeHeapBlocks(benchmark::State& state) {
    for (auto _ : state) {
        void* a = ::operator new(160);
        void* b = ::operator new(96);
        void* c = ::operator new(96);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        ::operator delete(c);
        ::operator delete(b);
        ::operator delete(a);
    }
}
BENCHMARK(BM_ThreeHeapBlocks);

// ---- Lookups and references ---------------------------------------------------------------------

// An object with six components; the one looked up is the last.
SceneObject& crowdedObject() {
    SceneObject& o = SceneObject::create("Crowded");
    for (int i = 0; i < 4; ++i) o.addComponent<Badge>();
    o.addComponent<Panel>();
    return o;
}

void BM_GetComponentOfFinalType(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    SceneObject& o = crowdedObject();
    for (auto _ : state) benchmark::DoNotOptimize(o.getComponent<Panel>());
}
BENCHMARK(BM_GetComponentOfFinalType);

void BM_GetComponentOfBaseType(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    SceneObject& o = crowdedObject();
    addBoxCollider(o);
    for (auto _ : state) benchmark::DoNotOptimize(o.getComponent<Collider>());
}
BENCHMARK(BM_GetComponentOfBaseType);

void BM_EngineSystemLookup(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    engine.system<PhysicsWorld>();
    for (auto _ : state) benchmark::DoNotOptimize(&engine.system<PhysicsWorld>());
}
BENCHMARK(BM_EngineSystemLookup);

void BM_RefGet(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    std::vector<Ref<SceneObject>> refs;
    for (int i = 0; i < 1000; ++i) refs.emplace_back(&SceneObject::create("Target"));
    for (auto _ : state) {
        for (const Ref<SceneObject>& r : refs) benchmark::DoNotOptimize(r.get());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RefGet);

// The peer of the lookups: reading a pointer kept in a vector.
void BM_RawPointerRead(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    std::vector<SceneObject*> pointers;
    for (int i = 0; i < 1000; ++i) pointers.push_back(&SceneObject::create("Target"));
    for (auto _ : state) {
        for (SceneObject* p : pointers) benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RawPointerRead);

}  // namespace
