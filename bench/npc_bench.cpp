// The soldiers (game/npc), each beside the bare engine work it causes, on one level: a
// 160 m floor with 500 pillars.
//
// Frame: 200 soldiers round a player shut in a closed room, all within sight range, so every
// pass casts its sight ray and the room's walls answer; half patrol, half stand watch. One
// frame beside the same frame of 200 brainless bodies (kinematic body, zone collider,
// navigation agent with the crowd settings a soldier there chooses; the same half walking
// between the same points) that cast as many sight rays as the soldiers' passes do. The
// difference is the soldiers' own code.
//
// Sight: one CanSeeTarget on a player in the open 20 m away, beside the bare ray it casts.
//
// Crowd: 200 agents in squads of five spread over the level, walking their beats, the player
// at one end. The crowd step with each agent's avoidance and neighbour range chosen by its
// distance to the player, beside the same step with the engine's default for all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/npc/crowd_settings.h"
#include "game/npc/waypoint_group.h"
#include "game/player/agent_registry.h"
#include "game/player/agent_weapon.h"
#include "game/player/first_person_player.h"
#include "game/player/hit_zone.h"
#include "game/player/player_walker.h"
#include "tests/support/source_tree.h"

namespace {

using namespace eng;

constexpr int kSoldiers = 200;
constexpr int kPillars = 500;
constexpr float kHalfLevel = 80;
constexpr double kFps = 60;
constexpr double kWarmUpSeconds = 3;
constexpr double kPassSeconds = 0.3;
constexpr float kBeatMetres = 6;  // a patrol's two points are this far apart
const Vec3 kRoom{0, 0, 0};        // the player's closed room, at the level's centre

// A 22 x 23 grid of pillars 7 m apart, leaving the middle free for the room.
void buildLevel(NavBuildInput& nav) {
    auto solid = [&](const Vec3& at, const Vec3& size, bool walkable) {
        SceneObject& o = SceneObject::create(walkable ? "Floor" : "Pillar");
        o.transform().setPosition(at);
        addBoxCollider(o, {.size = size});
        nav.addBox(at, size, walkable ? 0 : kNavNotWalkable);
    };
    solid({0, -0.5f, 0}, {kHalfLevel * 2, 1, kHalfLevel * 2}, true);
    int placed = 0;
    for (int i = 0; placed < kPillars; ++i) {
        const Vec3 at(-75 + 7.0f * float(i % 22), 1.5f, -77 + 7.0f * float(i / 22));
        if (std::abs(at.x) < 4 && std::abs(at.z) < 4) continue;
        solid(at, {0.8f, 3, 0.8f}, false);
        ++placed;
    }
}

void shutRoom(NavBuildInput& nav) {
    for (const auto& [at, size] :
         {std::pair{Vec3(0, 1.5f, 2.5f), Vec3(5, 3, 0.4f)}, std::pair{Vec3(0, 1.5f, -2.5f), Vec3(5, 3, 0.4f)},
          std::pair{Vec3(2.5f, 1.5f, 0), Vec3(0.4f, 3, 5)},
          std::pair{Vec3(-2.5f, 1.5f, 0), Vec3(0.4f, 3, 5)}}) {
        SceneObject& o = SceneObject::create("RoomWall");
        o.transform().setPosition(at);
        addBoxCollider(o, {.size = size});
        nav.addBox(at, size, kNavNotWalkable);
    }
}

// The player alone: tag, layer and a capsule are all the soldiers look for.
void addPlayer(const Vec3& at) {
    SceneObject& o = SceneObject::create("Player");
    o.setActive(false);
    o.setTag("Player");
    o.setLayer(game::kPlayerLayer);
    o.transform().setPosition(at);
    addCharacterController(o, {.height = 1.8f, .radius = 0.35f, .center = {0, 0.9f, 0}});
    o.addComponent<game::PlayerWalker>().setEnabled(false);
    o.addComponent<game::FirstPersonPlayer>().invulnerable = true;
    o.setActive(true);
}

// On a ring 9 to 27 m round the room, spread by the golden angle.
Vec3 ringPlace(int i) {
    const float a = float(i) * 2.39996f;
    const float r = 9 + 18 * std::sqrt(float(i) / float(kSoldiers));
    return kRoom + Vec3(std::cos(a) * r, 0, std::sin(a) * r);
}

class Battlefield {
public:
    explicit Battlefield(bool brains) {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>(
            EngineSettings{.framesPerSecond = kFps, .contentFolder = testsupport::shippedContent()});
        NavBuildInput nav;
        nav.settings.tileSizeMetres = 48;
        buildLevel(nav);
        shutRoom(nav);
        if (!engine_->system<NavWorld>().bake(nav)) std::abort();
        SceneObject::create(game::AgentRegistry::kObjectName).addComponent<game::AgentRegistry>();
        addPlayer(kRoom);
        chest_ = kRoom + Vec3(0, 0.45f, 0);
        for (int i = 0; i < kSoldiers; ++i) add(ringPlace(i), i % 2 == 0, brains);
        engine_->runFor(kWarmUpSeconds);
    }

    void frame() {
        engine_->frame();
        for (Walker& w : walkers_) {
            if (!w.agent->hasPath()) {
                w.toB = !w.toB;
                w.agent->setDestination(w.toB ? w.b : w.a);
            }
        }
    }

    // The soldiers' sight rays, as their passes cast them: one a soldier every 0.3 s.
    void castRays(int count) {
        for (int i = 0; i < count; ++i) {
            const Vec3 eye = bodies_[rayCursor_++ % bodies_.size()]->position() + Vec3(0, 1.6f, 0);
            Physics::raycastAll(eye, chest_ - eye, hits_, glm::distance(eye, chest_), game::AI::kSearchMask,
                                QueryTriggers::Ignore);
            benchmark::DoNotOptimize(hits_.data());
        }
    }

    int targeting() const {
        int n = 0;
        for (const game::AI* ai : soldiers_) n += ai->targetIsPlayer();
        return n;
    }

private:
    struct Walker {
        NavMeshAgent* agent;
        Vec3 a, b;
        bool toB = false;
    };

    void add(const Vec3& at, bool patrols, bool brains) {
        SceneObject& o = SceneObject::create("Soldier");
        o.setActive(false);
        o.setTag(game::CharacterDamage::kEnemyTag);
        o.setLayer(10);
        o.transform().setPosition(at);
        NavMeshAgent& agent = o.addComponent<NavMeshAgent>();
        agent.speed = 1.5f;
        addRigidbody(o, {.useGravity = false, .isKinematic = true});
        SceneObject& zone = SceneObject::create("Body");
        zone.transform().setParent(&o.transform(), false);
        zone.transform().setLocalPosition({0, 0.9f, 0});
        zone.setLayer(13);
        addBoxCollider(zone, {.size = {0.5f, 1.8f, 0.4f}});
        zone.addComponent<game::HitZone>();
        const Vec3 beat = at + Vec3(kBeatMetres, 0, 0);
        if (brains) {
            game::AI& ai = o.addComponent<game::AI>();
            ai.factionNum = 2;
            ai.eyeHeight = 1.6f;
            ai.walkSpeed = 1.5f;
            o.addComponent<game::CharacterDamage>();
            o.addComponent<game::AgentWeapon>();
            if (patrols) ai.waypointGroup = &route(at, beat);
            soldiers_.push_back(&ai);
        } else {
            // The crowd settings the soldier would choose, so both crowds cost the same.
            game::chooseCrowdSettings(agent, glm::distance(at, kRoom));
            if (patrols) walkers_.push_back({&agent, at, beat});
        }
        bodies_.push_back(&o.transform());
        o.setActive(true);
    }

    game::WaypointGroup& route(const Vec3& a, const Vec3& b) {
        SceneObject& group = SceneObject::create("Route");
        group.setActive(false);
        for (const Vec3& p : {a, b}) {
            SceneObject& w = SceneObject::create("Waypoint");
            w.transform().setPosition(p);
            w.transform().setParent(&group.transform(), true);
        }
        game::WaypointGroup& g = group.addComponent<game::WaypointGroup>();
        group.setActive(true);
        return g;
    }

    std::unique_ptr<Engine> engine_;
    std::vector<game::AI*> soldiers_;
    std::vector<Walker> walkers_;
    std::vector<Transform*> bodies_;
    std::vector<RaycastHit> hits_;
    Vec3 chest_{0, 0, 0};
    std::size_t rayCursor_ = 0;
};

void perSoldier(benchmark::State& state) {
    state.counters["per_soldier"] = benchmark::Counter(
        kSoldiers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SoldiersFrame(benchmark::State& state) {
    Battlefield field(true);
    for (auto _ : state) field.frame();
    state.counters["targeting_player"] = field.targeting();
    perSoldier(state);
}
BENCHMARK(BM_SoldiersFrame)->Unit(benchmark::kMicrosecond);

void BM_SoldiersBareBodiesFrame(benchmark::State& state) {
    Battlefield field(false);
    const double raysPerFrame = kSoldiers / (kPassSeconds * kFps);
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
BENCHMARK(BM_SoldiersBareBodiesFrame)->Unit(benchmark::kMicrosecond);

// ---- One sight test ----------------------------------------------------------------------------

class SightRange {
public:
    SightRange() {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>(
            EngineSettings{.framesPerSecond = kFps, .contentFolder = testsupport::shippedContent()});
        NavBuildInput nav;
        buildLevel(nav);
        if (!engine_->system<NavWorld>().bake(nav)) std::abort();
        // Between two rows of pillars, the player 20 m down the lane.
        const Vec3 at(-71.5f, 0, -73.5f);
        addPlayer(at + Vec3(0, 0, 20));
        SceneObject& o = SceneObject::create("Watcher");
        o.setActive(false);
        o.transform().setPosition(at);
        ai_ = &o.addComponent<game::AI>();
        ai_->spawned = true;
        ai_->factionNum = 2;
        ai_->eyeHeight = 1.6f;
        o.setActive(true);
        engine_->runFrames(2);
        ai_->spawnTime = -10;
        ai_->target = &SceneObject::find("Player")->transform();
        ai_->targetEyeHeight = 0.45f;
        eye_ = ai_->eyePoint();
        aim_ = ai_->aimPointOfTarget();
    }
    game::AI& ai() { return *ai_; }
    void bareRay() {
        const Vec3 offset = aim_ - eye_;
        const float d = glm::length(offset);
        Physics::raycastAll(eye_, offset / d, hits_, d, game::AI::kSearchMask, QueryTriggers::Ignore);
        benchmark::DoNotOptimize(hits_.data());
    }

private:
    std::unique_ptr<Engine> engine_;
    game::AI* ai_ = nullptr;
    Vec3 eye_{0, 0, 0}, aim_{0, 0, 0};
    std::vector<RaycastHit> hits_;
};

void BM_CanSeeTarget(benchmark::State& state) {
    SightRange range;
    for (auto _ : state) range.ai().CanSeeTarget();
    state.counters["visible"] = range.ai().targetVisible;
}
BENCHMARK(BM_CanSeeTarget);

void BM_CanSeeTargetBareRay(benchmark::State& state) {
    SightRange range;
    for (auto _ : state) range.bareRay();
}
BENCHMARK(BM_CanSeeTargetBareRay);

// ---- The crowd ---------------------------------------------------------------------------------

constexpr int kSquad = 5;
constexpr float kStepSeconds = 1.0f / 60;
constexpr int kCrowdSteps = 600;  // both crowds walk the same ten seconds
const Vec3 kPlayerEnd{0, 0, -70};

class Crowd {
public:
    explicit Crowd(bool byDistance) {
        Log::setStandardErrorEnabled(false);
        engine_ = std::make_unique<Engine>(EngineSettings{.framesPerSecond = kFps});
        NavBuildInput nav;
        nav.settings.tileSizeMetres = 48;
        buildLevel(nav);
        world_ = &engine_->system<NavWorld>();
        if (!world_->bake(nav)) std::abort();
        // Squads of five, a metre apart, on a coarse grid; each walks its beat of 12 m.
        for (int s = 0; s < kSoldiers / kSquad; ++s) {
            const Vec3 base(-66 + 19.0f * float(s % 8), 0, -66 + 27.0f * float(s / 8));
            for (int m = 0; m < kSquad; ++m) {
                SceneObject& o = SceneObject::create("Agent");
                o.transform().setPosition(base + Vec3(float(m), 0, 0.5f * float(m % 2)));
                NavMeshAgent& a = o.addComponent<NavMeshAgent>();
                a.speed = 5;
                a.acceleration = 60;
                if (byDistance)
                    game::chooseCrowdSettings(a, glm::distance(o.transform().position(), kPlayerEnd));
                agents_.push_back({&a, base + Vec3(3.5f, 0, 0), base + Vec3(3.5f, 0, 12), false});
                a.setDestination(agents_.back().b);
            }
        }
    }
    void step() {
        world_->step(kStepSeconds);
        for (Beat& beat : agents_) {
            if (!beat.agent->hasPath()) {
                beat.toA = !beat.toA;
                beat.agent->setDestination(beat.toA ? beat.a : beat.b);
            }
        }
    }

private:
    struct Beat {
        NavMeshAgent* agent;
        Vec3 a, b;
        bool toA;
    };
    std::unique_ptr<Engine> engine_;
    NavWorld* world_ = nullptr;
    std::vector<Beat> agents_;
};

void BM_SoldierCrowdStepDefaults(benchmark::State& state) {
    Crowd crowd(false);
    for (auto _ : state) crowd.step();
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldierCrowdStepDefaults)->Iterations(kCrowdSteps)->Unit(benchmark::kMicrosecond);

void BM_SoldierCrowdStepByDistance(benchmark::State& state) {
    Crowd crowd(true);
    for (auto _ : state) crowd.step();
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldierCrowdStepByDistance)->Iterations(kCrowdSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
