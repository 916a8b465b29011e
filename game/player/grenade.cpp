/*
 * Turns an explosion's definition into damage and pushes, and gives the grenade its fuse. Arm
 * starts the fuse routine, which ends in Explode; that fills an ExplosionDef from the grenade's
 * fields and hands it to explode. The blast first gathers targets and bodies, then pushes the
 * bodies, then deals the damage.
 */
#include "game/player/grenade.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "game/player/positional_audio.h"

namespace game {

// With damage 200 and radius 7, a distance of 3.5 gives 200 * (1 - 0.5) = 100. The radius test
// comes first and keeps the division away from zero; a negative distance counts as the centre.
float explosionDamageAt(const ExplosionDef& def, float distance) {
    if (def.radius <= 0 || distance >= def.radius) return 0;
    return def.damage * (1 - std::max(0.0f, distance) / def.radius);
}

int explode(const ExplosionDef& def) {
    // Reused between blasts; a blast never starts another inside itself.
    static std::vector<eng::Collider*> colliders;
    struct Reach {
        Damageable* target;
        eng::Collider* nearest;
        float distance;
    };
    static std::vector<Reach> reached;
    static std::vector<eng::Rigidbody*> bodies;
    reached.clear();
    bodies.clear();

    eng::Physics::overlapSphere(def.position, def.radius, colliders, def.mask, eng::QueryTriggers::Ignore);
    for (eng::Collider* collider : colliders) {
        const float distance = glm::length(collider->closestPoint(def.position) - def.position);
        if (Damageable* target = findDamageable(collider->gameObject())) {
            // Several colliders can lead to one target. Only the nearest is kept: found at 4 m and
            // then at 2 m, the target is hit once, for 2 m.
            auto it = std::find_if(reached.begin(), reached.end(),
                                   [&](const Reach& r) { return r.target == target; });
            if (it == reached.end())
                reached.push_back({target, collider, distance});
            else if (distance < it->distance)
                *it = {target, collider, distance};
        }
        eng::Rigidbody* body = collider->attachedRigidbody();
        // A body with several colliders is listed once, or it would be pushed once per collider.
        if (body && !body->isKinematic && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) {
            bodies.push_back(body);
        }
    }
    // Bodies first, so a body part that dies of the blast already carries its push.
    for (eng::Rigidbody* body : bodies) {
        body->addExplosionForce(def.force, def.position, def.radius, def.upwardsModifier,
                                eng::ForceMode::Impulse);
    }
    int damaged = 0;
    for (const Reach& r : reached) {
        const float damage = explosionDamageAt(def, r.distance);
        // Going on from here means the radius is positive and the distance below it, so the force
        // factor further down lies above 0 and at most 1.
        if (damage <= 0) continue;
        DamageInfo hit;
        hit.damage = damage;
        const eng::Vec3 toTarget = r.nearest->worldCenter() - def.position;
        const float length = glm::length(toTarget);
        // A collider centred on the blast has no direction to normalise, so it is thrown straight
        // up.
        hit.attackDir = length > 1e-5f ? toTarget / length : eng::math::kUp;
        hit.attackerPos = def.position;
        hit.attacker = def.attacker;
        hit.isPlayer = def.isPlayer;
        hit.isExplosion = true;
        hit.hitBody = r.nearest->attachedRigidbody();
        hit.bodyForce = def.force * (1 - r.distance / def.radius);
        hit.hitPoint = r.nearest->closestPoint(def.position);
        r.target->TakeDamage(hit);
        ++damaged;
    }
    return damaged;
}

void Grenade::Arm() {
    startRoutine(fuse());
}

eng::Routine Grenade::fuse() {
    co_await eng::seconds(fuseTime);
    Explode();
}

void Grenade::Explode() {
    if (exploded) return;
    // Set before the blast, so a second call, from the fuse or from damage coming back, returns at
    // once.
    exploded = true;
    ExplosionDef def;
    def.position = transform().position();
    def.radius = radius;
    def.damage = damage;
    def.force = force;
    def.attacker = attacker;
    def.isPlayer = isPlayer;
    // The grenade's own collider is no target.
    for (eng::Collider* c : gameObject().getComponents<eng::Collider>()) c->setEnabled(false);
    explode(def);
    // Played at a position rather than from the grenade, which is removed next.
    PositionalAudio::PlayClipAt(explosionSound, def.position);
    eng::destroy(&gameObject());
}

void Grenade::reflect(eng::Reflection<Grenade>& r) {
    r.field("fuseTime", &Grenade::fuseTime)
        .field("radius", &Grenade::radius)
        .field("damage", &Grenade::damage)
        .field("force", &Grenade::force)
        .field("isPlayer", &Grenade::isPlayer)
        .field("attacker", &Grenade::attacker)
        .field("explosionSound", &Grenade::explosionSound)
        .field("exploded", &Grenade::exploded)
        .method("Arm", &Grenade::Arm)
        .method("Explode", &Grenade::Explode);
}

ENGINE_COMPONENT(Grenade);

}  // namespace game
