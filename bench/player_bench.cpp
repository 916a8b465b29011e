// One frame of the player's own work (input, walking on the capsule, looking, auto-fire's
// crosshair ray, the weapon in hand) in a walled arena of crates, beside the bare engine
// calls that frame makes, so the kit's own cost shows as the difference.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_input.h"
#include "game/player/player_look.h"
#include "game/player/player_walker.h"
#include "game/player/view_effects.h"
#include "game/player/weapon_handler.h"
#include "game/profile/save_manager.h"

namespace {

using namespace eng;

// The shipped rig in a 60 m arena with 120 crates, walking in a wide circle with
// auto-fire on, after one real frame so the frame's delta is set.
class Arena {
public:
    Arena() {
        Log::setStandardErrorEnabled(false);
        std::filesystem::remove_all(folder_);
        services_ = std::make_unique<Services>(folder_);
        engine_ = std::make_unique<Engine>(
            EngineSettings{.framesPerSecond = 60, .contentFolder = SHOOTER_SOURCE_DIR "/content"});
        input_ = std::make_unique<InputSystem>(*engine_, source_);
        content_ = installJsonSceneSource(*engine_);
        addBoxCollider(SceneObject::create("Floor"), {.size = {60, 1, 60}, .center = {0, -0.5f, 0}});
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-28, 28);
        for (int i = 0; i < 120; ++i) {
            SceneObject& crate = SceneObject::create("Crate");
            crate.transform().setPosition({across(random), 0.75f, across(random)});
            addBoxCollider(crate, {.size = {1.5f, 1.5f, 1.5f}});
        }
        store_ = &SceneObject::create("SaveManager").addComponent<game::SaveManager>();
        store_->AutoShootEnabled = true;
        content_->instantiate("PlayerRig", Vec3{0, 0.05f, -10}, math::kIdentity);
        player = game::FirstPersonPlayer::instance.get();
        walker = player->walker();
        controls = player->input();
        look = player->viewObj->getComponent<game::PlayerLook>();
        arsenal = game::PlayerArsenal::instance.get();
        arsenal->GiveAllWeaponsAndAmmo();
        arsenal->startRoutine(arsenal->SelectWeapon(4));
        controls->feed.active = true;
        controls->feed.moveY = 1;
        engine_->runFrames(30);
    }
    // What the player's components do in one frame, in frame order.
    void playerFrame() {
        ++engine_->time().frameCount;  // a new frame for the input's once-a-frame read
        controls->feed.lookX = 0.6f;   // turning while walking: a circle about 7 m across
        controls->update();
        walker->update();
        look->update();
        player->update();
        arsenal->update();
        if (auto* w = arsenal->CurrentWeaponBehaviorComponent.get()) w->update();
        keepInside();
    }
    // The engine calls that frame makes: the capsule's sweep, the crosshair ray, the two
    // rotations, the axis reads.
    void engineCalls() {
        CharacterController& capsule = *walker->capsule;
        const Transform& eye = *player->cameraTransform;
        benchmark::DoNotOptimize(Input::getAxis("Horizontal") + Input::getAxis("Vertical") +
                                 Input::getAxis("Mouse X") + Input::getAxis("Mouse Y"));
        capsule.move(player->transform().forward() * (4.5f / 60) + Vec3{0, -2.0f / 60, 0});
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::raycast(eye.position(), eye.forward(), hit, 500,
                                                  kDefaultRaycastLayers, QueryTriggers::Ignore));
        angle_ += 0.6f;
        look->transform().setRotation(math::angleAxis(angle_, math::kUp));
        player->transform().setRotation(math::angleAxis(angle_, math::kUp));
        keepInside();
    }

    // The two calls alone, to say which dominates.
    void capsuleMoveOnly() {
        angle_ += 0.6f;
        player->transform().setRotation(math::angleAxis(angle_, math::kUp));
        walker->capsule->move(player->transform().forward() * (4.5f / 60) + Vec3{0, -2.0f / 60, 0});
        keepInside();
    }
    void crosshairRayOnly() {
        const Transform& eye = *player->cameraTransform;
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::raycast(eye.position(), eye.forward(), hit, 500,
                                                  kDefaultRaycastLayers, QueryTriggers::Ignore));
    }

    game::FirstPersonPlayer* player = nullptr;
    game::PlayerWalker* walker = nullptr;
    game::PlayerInput* controls = nullptr;
    game::PlayerLook* look = nullptr;
    game::PlayerArsenal* arsenal = nullptr;

private:
    void keepInside() {
        const Vec3 p = player->transform().position();
        if (std::abs(p.x) > 25 || std::abs(p.z) > 25) player->MovePlayer({0, 0.05f, -10});
    }
    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("player-bench-" + std::to_string(getpid()));
    std::unique_ptr<Services> services_;
    std::unique_ptr<Engine> engine_;
    ScriptedInputSource source_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<JsonSceneSource> content_;
    game::SaveManager* store_ = nullptr;
    float angle_ = 0;

public:
    ~Arena() {
        content_.reset();
        input_.reset();
        engine_.reset();
        services_.reset();
        std::filesystem::remove_all(folder_);
    }
};

void BM_PlayerFrame(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.playerFrame();
}
BENCHMARK(BM_PlayerFrame);

void BM_PlayerFrameEngineCallsOnly(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.engineCalls();
}
BENCHMARK(BM_PlayerFrameEngineCallsOnly);

void BM_CapsuleMove(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.capsuleMoveOnly();
}
BENCHMARK(BM_CapsuleMove);

void BM_CrosshairRay(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.crosshairRayOnly();
}
BENCHMARK(BM_CrosshairRay);

}  // namespace
