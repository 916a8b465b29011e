#include "game/player/grenade.h"

#include "engine/core/engine.h"

namespace game {

float explosionDamageAt(const ExplosionDef& def, float distance) {
    if (def.radius <= 0 || distance >= def.radius) return 0;
    return def.damage * (1 - distance / def.radius);
}

int explode(const ExplosionDef&) { return 0; }

void Grenade::Arm() { startRoutine(fuse()); }
void Grenade::Explode() {}
eng::Routine Grenade::fuse() { co_return; }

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
