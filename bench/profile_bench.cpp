// The profile's XML text both ways, and SaveManager::Save end to end (text plus the
// preference store's committed write). Goals: under 5 µs for each direction of the text,
// a median under 60 µs for Save. Save reports its median and 99th percentile, since the
// mean hides the rare slow commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
#include "game/profile/save_manager.h"
#include "game/profile/xml_helper.h"

namespace {

namespace fs = std::filesystem;

// A played-in profile: every float needs its digits, some 9 of them.
game::SaveState playedProfile() {
    game::SaveState s;
    s.gold = 128450;
    s.weaponOwned = 0x2d;
    s.currentWeapon = 5;
    s.currentMission = 1;
    s.mouseSensitivity = 2.35f;
    s.music = 1.0f / 3;
    s.sound = 0.8f;
    s.quality = 2;
    s.isRated = true;
    return s;
}

void BM_ProfileSerialize(benchmark::State& state) {
    const game::SaveState s = playedProfile();
    for (auto _ : state) benchmark::DoNotOptimize(game::Helper::Serialize(s));
}
BENCHMARK(BM_ProfileSerialize);

void BM_ProfileDeserialize(benchmark::State& state) {
    const std::string text = game::Helper::Serialize(playedProfile());
    for (auto _ : state) benchmark::DoNotOptimize(game::Helper::Deserialize<game::SaveState>(text));
}
BENCHMARK(BM_ProfileDeserialize);

void BM_ProfileSave(benchmark::State& state) {
    eng::Log::setStandardErrorEnabled(false);
    const fs::path folder = fs::temp_directory_path() / ("profile-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    {
        eng::Services services{folder};
        eng::Engine engine;
        game::SaveManager& store = eng::SceneObject::create("SaveManager").addComponent<game::SaveManager>();
        store.state = playedProfile();
        std::vector<std::chrono::steady_clock::duration> samples;
        for (auto _ : state) {
            ++store.state.gold;  // a real change each time, as after a purchase
            const auto start = std::chrono::steady_clock::now();
            store.Save();
            samples.push_back(std::chrono::steady_clock::now() - start);
        }
        std::sort(samples.begin(), samples.end());
        auto micros = [&](double fraction) {
            const auto index =
                std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()));
            return std::chrono::duration<double, std::micro>(samples[index]).count();
        };
        state.counters["median_us"] = micros(0.5);
        state.counters["p99_us"] = micros(0.99);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ProfileSave)->Iterations(20000);

}  // namespace
