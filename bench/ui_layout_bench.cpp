// What laying out the UI costs a frame, without drawing: a menu-sized canvas of a title, a
// flowing row of buttons, a dialog whose groups flow, and twenty mission tiles with their
// badges, laid out into a 1280 × 720 window as the window does every frame. "allocs" counts
// heap allocations a layout makes once its storage has grown.
#include <benchmark/benchmark.h>

#include <string>

#include "app/window/ui_layout.h"
#include "bench/allocation_counter.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace {

using eng::SceneObject;

eng::Vec2 measureText(std::string_view text, float size, float) {
    return {0.5f * size * float(text.size()), size};
}

SceneObject& child(const std::string& name, SceneObject& parent) {
    SceneObject& o = SceneObject::create(name);
    o.transform().setParent(&parent.transform());
    return o;
}

SceneObject& button(const std::string& name, SceneObject& parent) {
    SceneObject& b = child(name, parent);
    b.addComponent<eng::Button>();
    child("Label", b).addComponent<eng::Text>().text = name;
    return b;
}

void anchor(SceneObject& o, eng::Vec2 at, eng::Vec2 position, eng::Vec2 size) {
    auto& r = o.addComponent<eng::RectLayout>();
    r.anchorMin = r.anchorMax = r.pivot = at;
    r.anchoredPosition = position;
    r.sizeDelta = size;
}

void buildMenu() {
    SceneObject& canvas = SceneObject::create("Canvas");
    canvas.addComponent<eng::Canvas>();
    SceneObject& menu = child("Menu", canvas);
    child("Title", menu).addComponent<eng::Text>().text = "Select Mission";
    for (int i = 0; i < 6; ++i) button("Option" + std::to_string(i), menu);
    SceneObject& dialog = child("Dialog", canvas);
    anchor(dialog, {0.5f, 0.5f}, {0, 0}, {820, 520});
    dialog.addComponent<eng::Image>();
    for (const char* name : {"Music", "Sound", "Quality"}) {
        SceneObject& group = child(name, dialog);
        child("Caption", group).addComponent<eng::Text>().text = name;
        group.addComponent<eng::Slider>();
        button(std::string(name) + " On", group);
    }
    for (int i = 0; i < 20; ++i) {
        SceneObject& tile = button(std::to_string(i + 1), canvas);
        anchor(tile, {0, 1}, {12 + float(i % 5) * 184, -10 - float(i / 5) * 104}, {160, 88});
        tile.addComponent<eng::Image>();
        SceneObject& lock = child("Lock", tile);
        anchor(lock, {1, 1}, {-4, -4}, {36, 36});
        lock.addComponent<eng::Image>();
    }
}

void BM_UiLayoutBuild(benchmark::State& state) {
    eng::Engine engine;
    buildMenu();
    window::UiLayout layout;
    layout.build({1280, 720}, measureText);  // the storage grows once
    const std::uint64_t start = bench::allocationCount();
    for (auto _ : state) {
        layout.build({1280, 720}, measureText);
        benchmark::DoNotOptimize(layout.nodes().data());
    }
    state.counters["allocs"] =
        benchmark::Counter(double(bench::allocationCount() - start), benchmark::Counter::kAvgIterations);
    state.counters["nodes"] = double(layout.nodes().size());
}
BENCHMARK(BM_UiLayoutBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
