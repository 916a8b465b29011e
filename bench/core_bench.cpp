// Per-frame costs of the engine core, each beside a bare peer in the same binary.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/services/log.h"

namespace {

using namespace eng;

class Ticker : public Component {
public:
    int ticks = 0;
    void update() override { benchmark::DoNotOptimize(++ticks); }
};
ENGINE_COMPONENT(Ticker);

class Host : public Component {};
ENGINE_COMPONENT(Host);

// The peer: what a hand-written loop over virtual objects costs.
struct Plain {
    virtual ~Plain() = default;
    virtual void tick() = 0;
};
struct PlainTicker final : Plain {
    int ticks = 0;
    void tick() override { benchmark::DoNotOptimize(++ticks); }
};

std::vector<std::unique_ptr<Plain>> plainObjects(int n) {
    std::vector<std::unique_ptr<Plain>> v;
    for (int i = 0; i < n; ++i) v.push_back(std::make_unique<PlainTicker>());
    return v;
}

void BM_PlainVirtualCall(benchmark::State& state) {
    auto objects = plainObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (auto& o : objects) o->tick();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualCall)->Arg(10000);

// 10,000 components, each updated once a frame (the frame's other steps included).
void BM_ComponentUpdates(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) SceneObject::create("t").addComponent<Ticker>();
    engine.frame();
    for (auto _ : state) engine.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComponentUpdates)->Arg(10000);

Routine everyFrame() {
    for (;;) co_await nextFrame();
}

// 10,000 routines resumed every frame.
void BM_RoutinesResumedEveryFrame(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    Host& host = SceneObject::create("host").addComponent<Host>();
    for (int i = 0; i < state.range(0); ++i) host.startRoutine(everyFrame());
    engine.frame();
    for (auto _ : state) engine.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesResumedEveryFrame)->Arg(10000);

Routine longWait() { co_await seconds(1e9); }

// A frame with N routines waiting on timers of which none is due: should not grow with N.
void BM_FrameWithWaitingTimers(benchmark::State& state) {
    Log::setStandardErrorEnabled(false);
    Engine engine;
    Host& host = SceneObject::create("host").addComponent<Host>();
    for (int i = 0; i < state.range(0); ++i) host.startRoutine(longWait());
    engine.frame();
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_FrameWithWaitingTimers)->Arg(0)->Arg(1000)->Arg(100000);

}  // namespace
