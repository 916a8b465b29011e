/*
 * Finds who takes a hit by climbing from the struck object through its parents, so a hit on a limb
 * can reach a component on the body's root. deliverShot uses that climb and falls back to a
 * physical push.
 */
#include "game/player/damage.h"

namespace game {

Damageable* findDamageable(const eng::SceneObject& object) {
    for (eng::Transform* t = &object.transform(); t; t = t->parent()) {
        if (auto* d = t->gameObject().getComponent<Damageable>()) return d;
    }
    return nullptr;
}

// Starting at the parent keeps a hit zone from finding itself and passing the hit back to itself
// without end.
Damageable* findDamageableAbove(const eng::SceneObject& object) {
    eng::Transform* parent = object.transform().parent();
    return parent ? findDamageable(parent->gameObject()) : nullptr;
}

bool deliverShot(const eng::RaycastHit& hit, const Shot& shot) {
    eng::SceneObject* struck = hit.gameObject();
    if (!struck) return false;
    eng::Rigidbody* body = hit.rigidbody();
    if (Damageable* target = findDamageable(*struck)) {
        DamageInfo info;
        info.damage = shot.damage;
        info.attackDir = shot.direction;
        info.attackerPos = shot.origin;
        info.attacker = shot.attacker;
        info.isPlayer = shot.isPlayer;
        info.hitBody = body;
        info.bodyForce = shot.force;
        info.hitPoint = hit.point;
        target->TakeDamage(info);
        return true;
    }
    // Reached only when nobody took the hit. Otherwise the force travels in the DamageInfo and the
    // receiver decides what to do with it.
    if (body && !body->isKinematic)
        body->addForceAtPosition(shot.direction * shot.force, hit.point, eng::ForceMode::Impulse);
    return false;
}

}  // namespace game
