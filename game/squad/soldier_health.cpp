/*
 * Brings hits from the damage interface, direct calls and the reflected method together in
 * ApplyDamage, which subtracts the damage and calls die when nothing is left. dead_ is the latch
 * they share: it lets death happen once and turns later hits into no-ops.
 */
#include "game/squad/soldier_health.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/profile/selection.h"
#include "game/squad/squad_soldier.h"
#include "game/squad/squad_spawner.h"

namespace game {

void SoldierHealth::start() {
    // Keeps a soldier killed before its first frame from getting its health back through the early
    // mission rule.
    if (dead_) return;
    if (MapManager::Mission_number_DeadZone <= kLastEarlyMission) health = kEarlyMissionHealth;
    startingHealth_ = health;
}

void SoldierHealth::TakeDamage(const DamageInfo& hit) {
    if (const eng::Transform* attacker = hit.attacker.get()) {
        // Only a live attacker can be recognised as a squad mate; a hit whose attacker reads as
        // empty still does harm.
        if (attacker->gameObject().getComponent<SquadSoldier>()) return;
    }
    ApplyDamage(hit.damage, hit.attackerPos);
}

void SoldierHealth::ApplyDamage(float damage, const eng::Vec3& attackerPosition) {
    if (dead_) return;
    health -= damage;
    // From 100 health a hit of 40 leaves 60 and alerts the soldier, while one of 120 gives -20,
    // which is stored as 0.
    if (health > 0) {
        if (SquadSoldier* soldier = getComponent<SquadSoldier>()) soldier->onHurt(attackerPosition);
        return;
    }
    health = 0;
    die();
}

void SoldierHealth::damageFromNowhere(float damage) {
    ApplyDamage(damage, transform().position());
}

// Once: the brain stops, the body no longer walks, blocks or counts as an enemy, the
// spawner hears of it, and the body goes a little later.
void SoldierHealth::die() {
    // Set before the calls below, so any damage they lead to cannot start a second death.
    dead_ = true;
    if (SquadSoldier* soldier = getComponent<SquadSoldier>()) {
        soldier->onKilled();
        soldier->setEnabled(false);
    }
    if (auto* agent = getComponent<eng::NavMeshAgent>()) agent->setEnabled(false);
    for (eng::Collider* collider : gameObject().getComponentsInChildren<eng::Collider>())
        collider->setEnabled(false);
    gameObject().setTag(kCorpseTag);
    // Reported at once, not when the body is removed corpseSeconds later.
    if (SquadSpawner* from = spawner.get()) from->AgentDied();
    eng::destroy(&gameObject(), corpseSeconds);
}

// The name ApplyDamage is bound to damageFromNowhere here, so callers by name pass the damage
// alone.
void SoldierHealth::reflect(eng::Reflection<SoldierHealth>& r) {
    r.field("health", &SoldierHealth::health)
        .field("corpseSeconds", &SoldierHealth::corpseSeconds)
        .field("spawner", &SoldierHealth::spawner)
        .method("ApplyDamage", &SoldierHealth::damageFromNowhere);
}

ENGINE_COMPONENT(SoldierHealth);

}  // namespace game
