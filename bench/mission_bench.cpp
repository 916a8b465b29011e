// Missions as the game plays them: the shipped mission scenes, built from their recipes, with
// the player rig, the HUD, the mission controller, the soldiers, physics and navigation.
//
// Frame: CityOfDeath's last mission (its 10 soldiers) with 20 more of its rifle soldiers on
// its largest layout, 30 in all, hunting a player who cannot be hurt while the autopilot
// fights them (nobody dies, so every frame has 30). Beside the same mission with no soldier.
//
// Headless speed: 90 s of a mission played by the autopilot from Okay on (CityOfDeath's last
// mission, ten soldiers), timed on the wall clock; the counter is the multiple of real time.
//
// Navigation: a path corner to corner across the largest level (64 m square: a 90 m
// diagonal round the cover), on the mesh baked with the missions' chosen settings beside the
// engine's defaults; and the bake of that level with each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
#include "game/level/level_model.h"
#include "game/mission/game_play_controller.h"
#include "game/npc/character_damage.h"
#include "game/player/autopilot.h"
#include "game/player/first_person_player.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "tests/support/source_tree.h"

namespace {

using namespace eng;

constexpr double kFps = 60;
constexpr int kLastMission = 20;
constexpr int kExtraSoldiers = 20;
constexpr double kWarmUpSeconds = 3;
constexpr double kMissionSeconds = 90;
// CityOfDeath's second mission is played on the largest layout.
constexpr int kLargestLevelMission = 2;

// A data folder of its own for each launch, made fresh (the profile and keys of this launch).
std::filesystem::path freshDataFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mission-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

// One launch of the game on a scratch data folder, in a mission of CityOfDeath.
class Mission {
public:
    explicit Mission(int number) {
        Log::setStandardErrorEnabled(false);
        SceneObject::create("SaveManager").addComponent<game::SaveManager>();
        game::selectMode(game::GameMode::CityOfDeath);
        game::MapManager::mission_number_CityofDeath = number;
        if (!engine.scenes().loadSceneNow("CityOfDeath")) std::abort();
        engine.frame();
        mission = dynamic_cast<game::GamePlayController*>(game::GameModels::Instance.get());
        if (!mission) std::abort();
    }
    ~Mission() {
        game::AutopilotSeat::instance().switchOff();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The player presses Okay; the autopilot plays from then on.
    void play(bool autopilot) {
        mission->OnOkayButton();
        if (autopilot) game::AutopilotSeat::instance().switchOn(input);
    }

    // Rifle soldiers on a grid across the far half of the level, beside the level's own.
    void addSoldiers(int count) {
        Transform* soldiers = game::LevelModel::instance->transform().find("Assets/Soldiers");
        for (int i = 0; i < count; ++i) {
            const Vec3 at(-25 + 5.5f * float(i % 10), 0, 6 + 8.0f * float(i / 10));
            if (!source->instantiate("EnemyRifle", at, math::euler({0, 180, 0}), soldiers)) std::abort();
        }
    }
    // Nobody dies and the clock never runs out: every frame has its 30 soldiers in play.
    void makeEveryoneSturdy() {
        mission->time = 1e6f;
        for (game::CharacterDamage* soldier : engine.scenes().findAllLive<game::CharacterDamage>())
            soldier->hitPoints = soldier->initialHitPoints = 1e9f;
        game::FirstPersonPlayer::instance->invulnerable = true;
    }
    void removeSoldiers() {
        for (game::CharacterDamage* soldier : engine.scenes().findAllLive<game::CharacterDamage>())
            destroy(&soldier->gameObject());
        engine.frame();
    }
    int soldiers() { return static_cast<int>(engine.scenes().findAllLive<game::CharacterDamage>().size()); }

    const std::filesystem::path folder_ = freshDataFolder();
    Services services{folder_};
    Engine engine{{.framesPerSecond = kFps, .contentFolder = testsupport::shippedContent()}};
    ScriptedInputSource input;
    InputSystem inputSystem{engine, input};
    std::unique_ptr<JsonSceneSource> source = installJsonSceneSource(engine);
    game::GamePlayController* mission = nullptr;
};

void BM_MissionFrame30Soldiers(benchmark::State& state) {
    Mission m(kLastMission);
    m.addSoldiers(kExtraSoldiers);
    m.makeEveryoneSturdy();
    m.play(true);
    m.engine.runFor(kWarmUpSeconds);
    for (auto _ : state) m.engine.frame();
    state.counters["soldiers"] = m.soldiers();
    // 1: the world still ran at full speed when the last frame was measured.
    state.counters["time_scale"] = Time::timeScale();
}
BENCHMARK(BM_MissionFrame30Soldiers)->Unit(benchmark::kMicrosecond);

void BM_MissionFrameNoSoldiers(benchmark::State& state) {
    Mission m(kLastMission);
    m.removeSoldiers();
    m.play(true);
    m.engine.runFor(kWarmUpSeconds);
    for (auto _ : state) m.engine.frame();
    state.counters["soldiers"] = m.soldiers();
}
BENCHMARK(BM_MissionFrameNoSoldiers)->Unit(benchmark::kMicrosecond);

// Wall-clock time of 90 s of game time; the counter says how many times faster than real
// time the mission plays headless.
void BM_MissionHeadless90s(benchmark::State& state) {
    double wallSeconds = 0;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Mission>(kLastMission);
        m->play(true);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        m->engine.runFor(kMissionSeconds);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++iterations;
        state.PauseTiming();
        state.counters["bodies"] = m->soldiers();  // the fallen keep theirs for a while
        state.counters["kills"] = m->mission->enemyDead / 2;  // two reports a kill
        state.counters["won"] = m->mission->winCredited();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["x_real_time"] = kMissionSeconds * iterations / wallSeconds;
}
BENCHMARK(BM_MissionHeadless90s)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Navigation across the largest level -----------------------------------------------------

void bakeWith(Mission& m, const NavBuildSettings& settings) {
    NavWorld& nav = m.engine.system<NavWorld>();
    nav.sceneSettings() = settings;
    if (!nav.bakeScene()) std::abort();
}

NavBuildSettings chosenSettings(Mission& m) {
    const auto* chosen = m.engine.scenes().findLive<NavMeshBakeSettings>();
    if (!chosen) std::abort();
    return chosen->settings();
}

void pathAcross(benchmark::State& state, bool chosen) {
    Mission m(kLargestLevelMission);
    bakeWith(m, chosen ? chosenSettings(m) : NavBuildSettings{});
    const NavWorld& nav = m.engine.system<NavWorld>();
    std::vector<Vec3> corners;
    const Vec3 from{-30, 0, -30}, to{30, 0, 30};
    if (!nav.calculatePath(from, to, kAllNavAreas, corners)) std::abort();
    for (auto _ : state) {
        nav.calculatePath(from, to, kAllNavAreas, corners);
        benchmark::DoNotOptimize(corners.data());
    }
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["polygons"] = nav.mesh().polygonCount();
}

void BM_NavPathAcrossLargestLevel(benchmark::State& state) { pathAcross(state, true); }
BENCHMARK(BM_NavPathAcrossLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_NavPathAcrossLargestLevelDefaultSettings(benchmark::State& state) { pathAcross(state, false); }
BENCHMARK(BM_NavPathAcrossLargestLevelDefaultSettings)->Unit(benchmark::kMicrosecond);

void bake(benchmark::State& state, bool chosen) {
    Mission m(kLargestLevelMission);
    const NavBuildSettings settings = chosen ? chosenSettings(m) : NavBuildSettings{};
    for (auto _ : state) bakeWith(m, settings);
}

void BM_NavBakeLargestLevel(benchmark::State& state) { bake(state, true); }
BENCHMARK(BM_NavBakeLargestLevel)->Unit(benchmark::kMillisecond);

void BM_NavBakeLargestLevelDefaultSettings(benchmark::State& state) { bake(state, false); }
BENCHMARK(BM_NavBakeLargestLevelDefaultSettings)->Unit(benchmark::kMillisecond);

}  // namespace
