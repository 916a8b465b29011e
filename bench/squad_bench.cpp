// The squad kit's soldiers and the autopilot, each beside the bare engine work it causes.
//
// Soldiers: 100 on an 80 m floor, half in front of an invulnerable player and fighting,
// half behind a wall (in range and facing the player, so every think casts its sight ray
// and the wall answers). One frame, reported per soldier, beside the same frame of 100
// brainless bodies (capsule, kinematic body, navigation agent; the hidden half walking) that
// cast as many rays as the soldiers did: the difference is what the soldiers add. Their
// updates are also timed alone (their own code and the rays they cast), beside one sight ray.
//
// Autopilot: the test arena with three soldiers that cannot die and a player that cannot
// either, so the fight lasts. The arena's frame with the autopilot playing, without it, and
// without it but making the rays, path queries and look pulses the autopilot makes; and the
// autopilot's update timed alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "game/player/agent_registry.h"
#include "game/player/autopilot.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/squad/soldier_health.h"
#include "game/squad/squad_soldier.h"
#include "game/squad/squad_spawner.h"
#include "tests/support/source_tree.h"

namespace {

using namespace eng;

constexpr int kSoldiers = 100;
constexpr int kColumns = 10;
constexpr double kWarmUpSeconds = 3;
constexpr float kPatrolMetres = 7;
constexpr float kArcMetres = 16;
const Vec3 kPlayerAt{0, 0, -25};

// ---- 100 soldiers ---------------------------------------------------------------------------

class Battlefield {
public:
    explicit Battlefield(bool brains) {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>(EngineSettings{.contentFolder = testsupport::shippedContent()});
        source_ = installJsonSceneSource(*engine_);
        buildLevel();
        SceneObject::create("NPC Manager").addComponent<game::AgentRegistry>();
        SceneObject* rig = source_->instantiate("PlayerRig", kPlayerAt, math::kIdentity);
        if (!rig || !game::FirstPersonPlayer::instance) std::abort();
        game::FirstPersonPlayer::instance->invulnerable = true;
        chest_ = kPlayerAt + Vec3(0, 1.35f, 0);
        for (int i = 0; i < kSoldiers; ++i) {
            const bool inSight = i < kSoldiers / 2;
            brains ? addSoldier(placeOf(i), inSight) : addBody(placeOf(i), !inSight);
        }
        engine_->runFor(kWarmUpSeconds);
    }

    void frame() {
        engine_->frame();
        for (Walker& w : walkers_) {
            if (!w.agent->hasPath()) w.agent->setDestination(w.home + offset());
        }
    }

    int inState(game::SquadSoldier::State state) const {
        int n = 0;
        for (const game::SquadSoldier* s : soldiers_) n += s->state() == state;
        return n;
    }

    // The engine stops calling the soldiers' updates; updateSoldiers calls them instead.
    void takeOverUpdates() {
        for (game::SquadSoldier* s : soldiers_) s->setEnabled(false);
    }
    void updateSoldiers() {
        for (game::SquadSoldier* s : soldiers_) static_cast<Component*>(s)->update();
    }

    // Rays every soldier has cast so far.
    long raysCast() const {
        long total = 0;
        for (const game::SquadSoldier* s : soldiers_) total += s->raysCast();
        return total;
    }

    // Sight rays from the bodies' eyes to the player, as the soldiers cast them.
    void castRays(int count) {
        for (int i = 0; i < count; ++i) {
            const Vec3 eye = eyes_[rayCursor_++ % eyes_.size()];
            benchmark::DoNotOptimize(Physics::raycast(eye, chest_ - eye, hit_, glm::distance(eye, chest_),
                                                      kDefaultRaycastLayers, QueryTriggers::Ignore));
        }
    }

private:
    struct Walker {
        NavMeshAgent* agent;
        Vec3 home;
    };

    void buildLevel() {
        NavBuildInput nav;
        nav.settings.tileSizeMetres = 48;
        auto solid = [&](const char* name, const Vec3& at, const Vec3& size, bool walkable) {
            SceneObject& o = SceneObject::create(name);
            o.transform().setPosition(at);
            addBoxCollider(o, {.size = size});
            nav.addBox(at, size, walkable ? 0 : kNavNotWalkable);
        };
        solid("Floor", {0, -0.5f, 0}, {80, 1, 80}, true);
        solid("Wall", {0, 1.5f, 0}, {60, 3, 1}, false);
        if (!engine_->system<NavWorld>().bake(nav)) std::abort();
    }

    // The half in sight stands on an arc 16 m round the player, 1.1 m apart, so none hides
    // another; the other half stands in rows behind the wall, 29 to 41 m away.
    static Vec3 placeOf(int i) {
        constexpr int kHalf = kSoldiers / 2;
        if (i < kHalf) {
            const float a = math::kPi * (float(i) / float(kHalf - 1) - 0.5f);
            return kPlayerAt + Vec3(std::sin(a), 0, std::cos(a)) * kArcMetres;
        }
        const int row = (i - kHalf) / kColumns, column = (i - kHalf) % kColumns;
        return {-18 + 4.0f * float(column), 0, 4 + 3.0f * float(row)};
    }

    void addSoldier(const Vec3& at, bool facesPlayer) {
        const float yaw =
            facesPlayer ? std::atan2(kPlayerAt.x - at.x, kPlayerAt.z - at.z) * math::kRadToDeg : 180;
        SceneObject* made = source_->instantiate("SquadSoldier", at, math::euler({0, yaw, 0}));
        if (!made) std::abort();
        soldiers_.push_back(made->getComponent<game::SquadSoldier>());
    }

    void addBody(const Vec3& at, bool walks) {
        SceneObject& o = SceneObject::create("Body");
        o.transform().setPosition(at);
        addCapsuleCollider(o, {.radius = 0.4f, .height = 1.8f, .center = {0, 0.9f, 0}});
        addRigidbody(o, {.useGravity = false, .isKinematic = true});
        NavMeshAgent& agent = o.addComponent<NavMeshAgent>();
        agent.speed = 1.8f;
        eyes_.push_back(at + Vec3(0, 1.6f, 0));
        if (walks) walkers_.push_back({&agent, at});
    }

    Vec3 offset() {
        const float a = float(walkCursor_++) * 2.39996f;  // the golden angle
        return {std::cos(a) * kPatrolMetres, 0, std::sin(a) * kPatrolMetres};
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<JsonSceneSource> source_;
    std::vector<game::SquadSoldier*> soldiers_;
    std::vector<Walker> walkers_;
    std::vector<Vec3> eyes_;
    Vec3 chest_{0, 0, 0};
    RaycastHit hit_;
    std::size_t rayCursor_ = 0;
    int walkCursor_ = 0;
};

void perSoldier(benchmark::State& state) {
    state.counters["per_soldier"] = benchmark::Counter(
        kSoldiers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The soldiers' rays per frame, measured once on a battlefield of their own.
double soldierRaysPerFrame() {
    static const double rays = [] {
        Battlefield field(true);
        const long before = field.raysCast();
        constexpr int kFrames = 600;
        for (int i = 0; i < kFrames; ++i) field.frame();
        return double(field.raysCast() - before) / kFrames;
    }();
    return rays;
}

void BM_SquadSoldierFrame(benchmark::State& state) {
    Battlefield field(true);
    const long before = field.raysCast();
    for (auto _ : state) field.frame();
    state.counters["rays_per_frame"] = double(field.raysCast() - before) / double(state.iterations());
    state.counters["attacking"] = field.inState(game::SquadSoldier::State::Attack);
    state.counters["patrolling"] = field.inState(game::SquadSoldier::State::Patrol);
    perSoldier(state);
}
BENCHMARK(BM_SquadSoldierFrame)->Unit(benchmark::kMicrosecond);

// The soldiers' own updates alone (with the sight and shot rays they cast), timed apart from
// the rest of the frame: the engine stops calling them and this loop calls each once a frame.
void BM_SquadSoldierUpdatesAlone(benchmark::State& state) {
    Battlefield field(true);
    field.takeOverUpdates();
    const long before = field.raysCast();
    for (auto _ : state) {
        field.frame();
        const auto start = std::chrono::steady_clock::now();
        field.updateSoldiers();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rays_per_frame"] = double(field.raysCast() - before) / double(state.iterations());
    perSoldier(state);
}
BENCHMARK(BM_SquadSoldierUpdatesAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One sight ray as the soldiers cast it, from the bodies' eyes to the player's chest.
void BM_SquadSightRay(benchmark::State& state) {
    Battlefield field(false);
    for (auto _ : state) field.castRays(1);
}
BENCHMARK(BM_SquadSightRay)->Unit(benchmark::kNanosecond);

void BM_SquadBareBodiesFrame(benchmark::State& state) {
    const double raysPerFrame = soldierRaysPerFrame();
    Battlefield field(false);
    double owed = 0;
    for (auto _ : state) {
        field.frame();
        owed += raysPerFrame;
        const int now = int(owed);
        owed -= now;
        field.castRays(now);
    }
    state.counters["rays_per_frame"] = raysPerFrame;
    perSoldier(state);
}
BENCHMARK(BM_SquadBareBodiesFrame)->Unit(benchmark::kMicrosecond);

// ---- The autopilot in the arena ------------------------------------------------------------

class Arena {
public:
    explicit Arena(bool autopilot) {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>(EngineSettings{.contentFolder = testsupport::shippedContent()});
        input_ = std::make_unique<InputSystem>(*engine_, hands_);
        source_ = installJsonSceneSource(*engine_);
        if (!engine_->scenes().loadSceneNow("TestArena")) std::abort();
        game::SquadSpawner::instance->totalSoldiers = 3;
        engine_->runFrames(2);
        for (SceneObject* soldier : SceneObject::findAllWithTag("Flesh/BadNPC")) {
            soldier->getComponent<game::SoldierHealth>()->health = 1e9f;
            soldiers_.push_back(&soldier->transform());
        }
        player_ = game::FirstPersonPlayer::instance.get();
        player_->invulnerable = true;
        game::PlayerArsenal::instance->GiveParticularWeapon(4);
        if (autopilot) {
            pilot_ = &player_->gameObject().addComponent<game::Autopilot>();
            pilot_->setHands(&hands_);
        }
        engine_->runFor(kWarmUpSeconds);
    }
    ~Arena() {
        if (pilot_) pilot_->setHands(nullptr);
    }

    void frame() { engine_->frame(); }
    game::Autopilot* pilot() const { return pilot_; }

    // What the autopilot asks of the engine, without the autopilot: sight rays from the
    // camera to the soldiers, paths from the player to them, and the look pulses.
    void askAsTheAutopilotDoes(int rays, int paths) {
        const Vec3 eye = player_->cameraTransform->position();
        for (int i = 0; i < rays; ++i) {
            const Vec3 body = soldiers_[cursor_++ % soldiers_.size()]->position() + Vec3(0, 1.2f, 0);
            benchmark::DoNotOptimize(Physics::raycast(eye, body - eye, hit_, glm::distance(eye, body),
                                                      kDefaultRaycastLayers, QueryTriggers::Ignore));
        }
        const NavWorld& nav = Engine::current().system<NavWorld>();
        for (int i = 0; i < paths; ++i) {
            const Vec3 goal = soldiers_[cursor_++ % soldiers_.size()]->position();
            benchmark::DoNotOptimize(
                nav.calculatePath(player_->transform().position(), goal, kAllNavAreas, path_));
        }
        hands_.pulseAxis("Mouse X", 0.01f);
        hands_.pulseAxis("Mouse Y", 0.01f);
    }

private:
    ScriptedInputSource hands_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<JsonSceneSource> source_;
    game::FirstPersonPlayer* player_ = nullptr;
    game::Autopilot* pilot_ = nullptr;
    std::vector<Transform*> soldiers_;
    std::vector<Vec3> path_;
    RaycastHit hit_;
    std::size_t cursor_ = 0;
};

struct AutopilotRates {
    double raysPerFrame = 0;
    double pathsPerFrame = 0;
};

// The autopilot's queries per frame, measured once in an arena of its own.
const AutopilotRates& autopilotRates() {
    static const AutopilotRates rates = [] {
        Arena arena(true);
        const long rays = arena.pilot()->raysCast(), paths = arena.pilot()->pathsPlanned();
        constexpr int kFrames = 1200;
        for (int i = 0; i < kFrames; ++i) arena.frame();
        return AutopilotRates{double(arena.pilot()->raysCast() - rays) / kFrames,
                              double(arena.pilot()->pathsPlanned() - paths) / kFrames};
    }();
    return rates;
}

void BM_ArenaFrameWithAutopilot(benchmark::State& state) {
    Arena arena(true);
    const long rays = arena.pilot()->raysCast(), paths = arena.pilot()->pathsPlanned();
    for (auto _ : state) arena.frame();
    state.counters["rays_per_frame"] = double(arena.pilot()->raysCast() - rays) / double(state.iterations());
    state.counters["paths_per_frame"] =
        double(arena.pilot()->pathsPlanned() - paths) / double(state.iterations());
}
BENCHMARK(BM_ArenaFrameWithAutopilot)->Unit(benchmark::kMicrosecond);

// The autopilot's update alone, timed apart from the frame: the engine stops calling it and
// this loop calls it once a frame.
void BM_AutopilotUpdateAlone(benchmark::State& state) {
    Arena arena(true);
    game::Autopilot& pilot = *arena.pilot();
    pilot.setEnabled(false);
    for (auto _ : state) {
        arena.frame();
        const auto start = std::chrono::steady_clock::now();
        static_cast<Component&>(pilot).update();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_AutopilotUpdateAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ArenaFrameWithoutAutopilot(benchmark::State& state) {
    Arena arena(false);
    for (auto _ : state) arena.frame();
}
BENCHMARK(BM_ArenaFrameWithoutAutopilot)->Unit(benchmark::kMicrosecond);

// The arena without the autopilot, making the engine calls the autopilot makes.
void BM_ArenaFrameWithTheAutopilotsCalls(benchmark::State& state) {
    const AutopilotRates rates = autopilotRates();
    Arena arena(false);
    double raysOwed = 0, pathsOwed = 0;
    for (auto _ : state) {
        arena.frame();
        raysOwed += rates.raysPerFrame;
        pathsOwed += rates.pathsPerFrame;
        const int rays = int(raysOwed), paths = int(pathsOwed);
        raysOwed -= rays;
        pathsOwed -= paths;
        arena.askAsTheAutopilotDoes(rays, paths);
    }
    state.counters["rays_per_frame"] = rates.raysPerFrame;
    state.counters["paths_per_frame"] = rates.pathsPerFrame;
}
BENCHMARK(BM_ArenaFrameWithTheAutopilotsCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
