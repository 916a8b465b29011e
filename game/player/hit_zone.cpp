#include "game/player/hit_zone.h"

namespace game {

void HitZone::TakeDamage(const DamageInfo& hit) {
    if (Damageable* owner = findDamageableAbove(gameObject())) owner->TakeDamage(hit);
}

void HitZone::reflect(eng::Reflection<HitZone>& r) {
    r.field("damageMultiplier", &HitZone::damageMultiplier)
        .field("bodyForce", &HitZone::bodyForce)
        .field("isHead", &HitZone::isHead)
        .field("headshotSlowMotion", &HitZone::headshotSlowMotion);
}

ENGINE_COMPONENT(HitZone);

}  // namespace game
