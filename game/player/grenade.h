// Grenade: a thrown charge that bursts after its fuse: damage falling linearly from its
// full value at the centre to none at the radius, and a push on every body in reach, each
// Damageable taking at most one hit per blast. Also the explosion helper other explosives use.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"
#include "game/player/damage.h"

namespace game {

struct ExplosionDef {
    eng::Vec3 position{0, 0, 0};
    float radius = 7;           // metres
    float damage = 200;         // at the centre
    float force = 14;           // newton-seconds at the centre
    float upwardsModifier = 1;  // metres the push's origin is lowered
    eng::LayerMask mask = eng::kAllLayers;
    eng::Ref<eng::Transform> attacker;
    bool isPlayer = false;
};

// The damage a blast of `def` deals at `distance` metres: full at 0, none at the radius.
float explosionDamageAt(const ExplosionDef& def, float distance);
// Deals the blast now: damage to each Damageable within the radius (measured to its
// nearest collider point), a push on each body. Returns how many took damage.
int explode(const ExplosionDef& def);

class Grenade : public eng::Component {
public:
    float fuseTime = 2.5f;  // seconds after it is armed
    float radius = 7;
    float damage = 200;
    float force = 14;
    bool isPlayer = true;
    eng::Ref<eng::Transform> attacker;
    const eng::AudioClip* explosionSound = nullptr;
    bool exploded = false;

    // Starts the fuse.
    void Arm();
    // Bursts now (once) and removes the grenade.
    void Explode();

    static void reflect(eng::Reflection<Grenade>& r);

private:
    eng::Routine fuse();
};

}  // namespace game
