// Damage: the one entry every hittable thing shares. A weapon, a grenade, an arrow or an
// agent's shot builds a DamageInfo and hands it to the Damageable found on the collider it
// hit (on that object or an ancestor). Targets, soldiers, breakables, hit zones and the
// player each adapt it to their own ApplyDamage.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace game {

struct DamageInfo {
    float damage = 0;                     // hit points
    eng::Vec3 attackDir{0, 0, 0};         // unit direction of the shot or push (zero when none)
    eng::Vec3 attackerPos{0, 0, 0};       // where the shot came from (muzzle, camera, blast)
    eng::Ref<eng::Transform> attacker{};  // who fired: the player, an agent, a projectile; may be null
    // Only the player's own weapons and projectiles set it; a zone that passes a hit on keeps
    // the flag it received, so an agent's shot never counts as the player's.
    bool isPlayer = false;
    bool isExplosion = false;
    eng::Ref<eng::Rigidbody> hitBody{};  // the body part struck, when there is one
    float bodyForce = 0;                 // push on hitBody, newton-seconds
    eng::Vec3 hitPoint{0, 0, 0};         // world point of the hit
};

// Mixed into a Component that can take hits. A component of any type may be one, so the
// lookup goes through getComponent's dynamic cast.
class Damageable {
public:
    virtual ~Damageable() = default;
    virtual void TakeDamage(const DamageInfo& hit) = 0;
    // Still takes part in the fight: auto-fire stops at a body whose health is gone.
    virtual bool damageableAlive() const { return true; }
};

// A shot along a ray: what it carries to whatever it strikes.
struct Shot {
    float damage = 0;
    eng::Vec3 origin{0, 0, 0};
    eng::Vec3 direction{0, 0, 1};  // unit
    eng::Ref<eng::Transform> attacker{};
    bool isPlayer = false;
    float force = 0;  // newton-seconds on the body struck
};

// Hands `shot` to the Damageable found where `hit` struck, with the hit's body and point;
// when nothing there takes damage, pushes the struck body instead (a dynamic one). Returns
// whether a Damageable took the hit.
bool deliverShot(const eng::RaycastHit& hit, const Shot& shot);

// The Damageable on `object` or its nearest ancestor that has one (enabled or not: the
// receiver decides); null when none.
Damageable* findDamageable(const eng::SceneObject& object);
// The same, above `object` only: what a hit zone hands its hit on to.
Damageable* findDamageableAbove(const eng::SceneObject& object);

}  // namespace game
