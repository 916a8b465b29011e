/*
 * Places enemies built from JSON templates, through two components that share only the instantiate
 * helper. EnemySpawner checks every frame and, once its list is empty and no group is in progress,
 * clears scenery ahead of the player and starts a routine that places up to four enemies. Kills
 * have to be reported through OnEnemyKilled, or the list stays filled and no further group comes.
 * RandomEnemySpawner runs one endless routine from start that adds an enemy whenever its count is
 * below the limit; UpdateCounter brings that count down after a delay.
 */
#include "game/mission/enemy_spawners.h"

#include <algorithm>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav.h"
#include "engine/services/log.h"

namespace game {
namespace {

// Gives null when no scene source is installed; both spawners take null as nothing placed.
eng::SceneObject* instantiate(const std::string& templateName, const eng::Vec3& position, const eng::Quat& rotation) {
    eng::JsonSceneSource* source = eng::JsonSceneSource::installed();
    return source ? source->instantiate(templateName, position, rotation) : nullptr;
}

}  // namespace

// ---- EnemySpawner ---------------------------------------------------------------------------

void EnemySpawner::update() {
    if (spawning_ || !spawnedEnemies.empty() || !player) return;
    // Clearing comes first because groundPointOf tests the same objectLayer, and scenery left
    // active there could block the candidates. If all four are blocked, the list stays empty and
    // the next update tries again.
    clearSpawnArea();
    startRoutine(spawnGroup());
}

void EnemySpawner::clearSpawnArea() {
    const eng::Vec3 centre = player->position() + player->forward() * spawnDistance;
    eng::Physics::overlapSphere(centre, spawnRadius, overlaps_, objectLayer);
    for (eng::Collider* collider : overlaps_) {
        eng::SceneObject& object = collider->gameObject();
        if (object.compareTag("Props") || object.compareTag("House")) object.setActive(false);
    }
}

std::vector<eng::Vec3> EnemySpawner::candidates() const {
    const eng::Vec3 ahead = player->position() + player->forward() * spawnDistance;
    const eng::Vec3 right = player->right();
    // With the player at the origin, forward +z, right +x and spawnDistance 5, this gives (0,0,5),
    // (4,0,5), (-4,0,5) and (8,0,5).
    return {ahead, ahead + right * kSideStep, ahead - right * kSideStep, ahead + right * (2 * kSideStep)};
}

std::optional<eng::Vec3> EnemySpawner::groundPointOf(const eng::Vec3& candidate) const {
    if (eng::Physics::checkSphere(candidate, kClearanceRadius, objectLayer)) return std::nullopt;
    eng::RaycastHit hit;
    // The ray starts above the candidate so that rising ground is found too: for a candidate at
    // height 0 and ground at 3, it starts at 10 and hits after 7.
    if (eng::Physics::raycast(candidate + eng::math::kUp * kGroundRayHeight, -eng::math::kUp, hit,
                              eng::kInfiniteDistance, groundLayer)) {
        return hit.point;
    }
    return candidate;
}

// A candidate at the world origin is a place like any other: it is the blocked ones that are
// skipped.
eng::Routine EnemySpawner::spawnGroup() {
    spawning_ = true;
    // The places are worked out once, so a player who walks on during the waits still gets the
    // group around the first spot, though each enemy faces where the player is by then.
    for (const eng::Vec3& candidate : candidates()) {
        // The player may have gone during the wait below. Leaving by break, not return, still
        // clears spawning_.
        if (!player) break;
        const std::optional<eng::Vec3> ground = groundPointOf(candidate);
        if (!ground) continue;
        eng::Vec3 toPlayer = player->position() - *ground;
        // Dropping the height difference keeps the enemy upright when the player stands higher or
        // lower.
        toPlayer.y = 0;
        const eng::Quat facing = glm::length(toPlayer) > 1e-4f ? eng::math::lookRotation(toPlayer) : eng::math::kIdentity;
        eng::SceneObject* enemy = instantiate(enemyTemplate, *ground, facing);
        if (!enemy) break;
        spawnedEnemies.emplace_back(enemy);
        // The wait also follows the last enemy, so a full group holds spawning_ for about four
        // seconds; blocked candidates cost no time.
        co_await eng::seconds(kBetweenSpawnsSeconds);
    }
    spawning_ = false;
}

void EnemySpawner::OnEnemyKilled(eng::SceneObject* enemy) {
    std::erase_if(spawnedEnemies, [enemy](const eng::Ref<eng::SceneObject>& listed) { return listed.get() == enemy; });
}

void EnemySpawner::reflect(eng::Reflection<EnemySpawner>& r) {
    r.field("enemyTemplate", &EnemySpawner::enemyTemplate)
        .field("player", &EnemySpawner::player)
        .field("spawnDistance", &EnemySpawner::spawnDistance)
        .field("spawnRadius", &EnemySpawner::spawnRadius)
        .field("groundLayer", &EnemySpawner::groundLayer)
        .field("objectLayer", &EnemySpawner::objectLayer)
        .field("spawnedEnemies", &EnemySpawner::spawnedEnemies)
        .method("OnEnemyKilled", &EnemySpawner::kill);
}

ENGINE_COMPONENT(EnemySpawner);

// ---- RandomEnemySpawner ----------------------------------------------------------------------

void RandomEnemySpawner::start() {
    _ins = this;
    startRoutine(spawnLoop());
}

eng::Routine RandomEnemySpawner::spawnLoop() {
    co_await eng::seconds(0.5);
    for (;;) {
        // A try is followed by about 1.1 s of waiting whether or not it placed an enemy; at the
        // limit the count is looked at every 0.1 s.
        if (currentEnemyCount < enemyCounter) {
            spawnOne();
            co_await eng::seconds(1);
        }
        co_await eng::seconds(0.1);
    }
}

void RandomEnemySpawner::spawnOne() {
    if (EnemyContainer.empty()) {
        if (!warnedEmpty_) {
            eng::Log::error("RandomEnemySpawner '" + gameObject().path() + "': EnemyContainer is empty; it spawns nothing");
            warnedEmpty_ = true;
        }
        return;
    }
    const eng::Vec3 centre = EnvCenterPoint ? EnvCenterPoint->position() : transform().position();
    const std::optional<eng::Vec3> point = RandomPoint(centre, MaxRange);
    if (!point) return;
    res = *point;
    eng::Log::info("Done: (" + std::to_string(res.x) + ", " + std::to_string(res.y) + ", " + std::to_string(res.z) + ")");
    const std::string& chosen =
        EnemyContainer[static_cast<std::size_t>(eng::Random::range(0, static_cast<int>(EnemyContainer.size())))];
    if (instantiate(chosen, res, eng::math::kIdentity)) currentEnemyCount += 1;
}

std::optional<eng::Vec3> RandomEnemySpawner::RandomPoint(const eng::Vec3& center, float range) {
    const eng::NavWorld& nav = eng::Engine::current().system<eng::NavWorld>();
    for (int i = 0; i < kPointTries; ++i) {
        eng::Vec3 offset;
        // Draws from a cube and redraws whatever falls outside the unit sphere, which keeps the
        // points even over the ball: (0.9, 0.9, 0) has squared length 1.62 and is redrawn, (0.5,
        // 0.5, 0.5) has 0.75 and is kept.
        do {
            offset = {eng::Random::range(-1.0f, 1.0f), eng::Random::range(-1.0f, 1.0f), eng::Random::range(-1.0f, 1.0f)};
        } while (glm::dot(offset, offset) > 1);
        eng::NavHit hit;
        if (nav.samplePosition(center + offset * range, kMeshSearch, eng::kAllNavAreas, hit)) return hit.position;
    }
    return std::nullopt;
}

void RandomEnemySpawner::UpdateCounter() {
    // The name has to match the one registered in reflect.
    invoke("DecrementCount", kDecrementDelay);
}

void RandomEnemySpawner::reflect(eng::Reflection<RandomEnemySpawner>& r) {
    r.field("currentEnemyCount", &RandomEnemySpawner::currentEnemyCount)
        .field("enemyCounter", &RandomEnemySpawner::enemyCounter)
        .field("EnemyContainer", &RandomEnemySpawner::EnemyContainer)
        .field("Minrange", &RandomEnemySpawner::Minrange)
        .field("MaxRange", &RandomEnemySpawner::MaxRange)
        .field("EnvCenterPoint", &RandomEnemySpawner::EnvCenterPoint)
        .field("res", &RandomEnemySpawner::res)
        .method("UpdateCounter", &RandomEnemySpawner::UpdateCounter)
        .method("DecrementCount", &RandomEnemySpawner::DecrementCount);
}

ENGINE_COMPONENT(RandomEnemySpawner);

}  // namespace game
