/*
 * Searches around the player at a fixed interval and logs one line: the first tagged collider
 * found at or beyond the minimum range, or why there is none to report. The component publishes
 * itself as the shared instance on waking, looks up the player on starting if none was set, and
 * then lets its update decide when the next search is due. The outcome also stays in
 * isEnemyInRange between searches.
 */
#include "game/npc/enemy_distance_checker.h"

#include <cstdio>
#include <string>

#include "engine/core/time.h"
#include "engine/services/log.h"

namespace game {

namespace {

constexpr const char* kFleshTag = "Flesh";

// "Enemy '{0}' is within range (10+ units): {1:F2} units away."
std::string inRangeLine(const std::string& name, float distance) {
    // A distance of 12.5 becomes "12.50"; snprintf cuts off text that would overrun the buffer.
    char metres[32];
    std::snprintf(metres, sizeof metres, "%.2f", static_cast<double>(distance));
    return "Enemy '" + name + "' is within range (10+ units): " + metres + " units away.";
}

}  // namespace

void EnemyDistanceChecker::awake() {
    instance = this;
}

void EnemyDistanceChecker::onDestroy() {
    // A later component may have taken over the instance, and destroying this one must not clear
    // that.
    if (instance == this) instance = nullptr;
}

void EnemyDistanceChecker::start() {
    if (player) return;
    if (eng::SceneObject* tagged = eng::SceneObject::findWithTag("Player")) {
        player = &tagged->transform();
    } else {
        eng::Log::error("EnemyDistanceChecker: No player found with the tag \"Player\".");
    }
}

void EnemyDistanceChecker::update() {
    const float now = static_cast<float>(eng::Time::time());
    if (now < nextCheckTime) return;
    check();
    // Counted from this check, not from the time it was due, so a long frame causes no burst of
    // catch-up checks.
    nextCheckTime = now + checkInterval;
}

void EnemyDistanceChecker::check() {
    if (!player) {
        eng::Log::warning("EnemyDistanceChecker: Player Transform is not assigned.");
        return;
    }
    // Cleared before the search, so that both ways of finding nothing leave it false.
    isEnemyInRange = false;
    const eng::Vec3 centre = player->position();
    if (eng::Physics::overlapSphere(centre, detectionRadius, found_, enemyLayerMask) == 0) {
        eng::Log::info("EnemyDistanceChecker: No enemies found within the detection radius.");
        return;
    }
    for (const eng::Collider* collider : found_) {
        if (!collider->gameObject().compareTag(kFleshTag)) continue;
        const float distance = glm::distance(centre, collider->transform().position());
        // With a minRange of 10, a collider at 9.9 is passed over and one at exactly 10 is
        // reported. The first match ends the search, so it need not be the nearest.
        if (distance < minRange) continue;
        isEnemyInRange = true;
        eng::Log::info(inRangeLine(collider->gameObject().name(), distance));
        return;
    }
    eng::Log::info("No enemies within the 10+ unit range.");
}

void EnemyDistanceChecker::reflect(eng::Reflection<EnemyDistanceChecker>& r) {
    r.field("player", &EnemyDistanceChecker::player)
        .field("detectionRadius", &EnemyDistanceChecker::detectionRadius)
        .field("minRange", &EnemyDistanceChecker::minRange)
        .field("checkInterval", &EnemyDistanceChecker::checkInterval)
        .field("enemyLayerMask", &EnemyDistanceChecker::enemyLayerMask)
        .field("nextCheckTime", &EnemyDistanceChecker::nextCheckTime)
        .field("isEnemyInRange", &EnemyDistanceChecker::isEnemyInRange);
}

ENGINE_COMPONENT(EnemyDistanceChecker);

}  // namespace game
