// What drawing costs a frame in a window: 500 boxes and 50 capsules under one camera at
// 1280 × 720, with the frame's presentation (3D, UI, showing it) timed on its own and the
// draw calls counted, beside an empty scene in the same window. Needs a display; scripts/bench.sh gives it a virtual one (Mesa's
// software renderer) when the machine has none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/runner/game.h"
#include "app/window/window.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/support/source_tree.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kCapsules = 50;

void placeCrowd(int boxes, int capsules) {
    // The test scene's camera and sun, moved back to see the whole crowd.
    eng::Camera* camera = eng::Camera::main();
    camera->transform().setPosition({0, 12, -30});
    camera->transform().setEulerAngles({20, 0, 0});
    for (int i = 0; i < boxes + capsules; ++i) {
        const bool box = i < boxes;
        eng::SceneObject& o = eng::createPrimitive(box ? eng::PrimitiveType::Cube : eng::PrimitiveType::Capsule);
        o.transform().setPosition({float(i % 25) * 2 - 24, box ? 0.5f : 1.0f, float(i / 25) * 2});
        o.getComponent<eng::MeshRenderer>()->material().setColor({box ? 0.8f : 0.2f, 0.3f, box ? 0.2f : 0.9f, 1});
    }
}

// state.range(0) boxes and range(1) capsules.
void BM_WindowFrame(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "shooter-window-bench";
    std::filesystem::remove_all(data);
    app::GameSettings settings;
    settings.dataFolder = data;
    settings.contentFolder = testsupport::shippedContent();
    settings.startScene = "GreyboxTest";
    settings.device = "desktop";
    app::Game game(settings);
    if (auto failure = game.start()) {
        state.SkipWithError(failure->message.c_str());
        return;
    }
    std::string error;
    std::unique_ptr<app::Display> display = window::displayOpener()(game, {{1280, 720}, false}, error);
    if (!display) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    auto* window = static_cast<window::Window*>(display.get());
    for (const eng::Renderer* r : std::vector<eng::Renderer*>(eng::Renderer::allVisible()))
        eng::destroy(&r->gameObject());  // the test scene's floor, box and capsule: the crowd is all there is
    game.engine().frame();
    placeCrowd(int(state.range(0)), int(state.range(1)));
    for (int i = 0; i < 3; ++i) game.engine().frame();  // the first frames fill the buffers
    double presentSeconds = 0;
    for (auto _ : state) {
        game.engine().frame();
        presentSeconds += window->lastPresentSeconds();
    }
    state.counters["present_ms"] = benchmark::Counter(presentSeconds * 1000 / double(state.iterations()));
    state.counters["draw_calls"] = window->lastDrawStats().drawCalls;
    state.counters["objects"] = window->lastDrawStats().objects;
    display.reset();
    game.shutdown();
}
// The crowd, and beside it the same window with nothing in the scene: what showing a frame
// costs by itself (clearing, the UI pass, the copy to the window).
BENCHMARK(BM_WindowFrame)->Args({kBoxes, kCapsules})->Args({0, 0})->Unit(benchmark::kMillisecond);

}  // namespace
