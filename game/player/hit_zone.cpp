/*
 * Forwards a hit on a body part to the Damageable above it, then decides whether the hit earns the
 * headshot effect.
 */
#include "game/player/hit_zone.h"

#include "game/player/first_person_player.h"
#include "game/profile/sound_manager.h"

namespace game {

void HitZone::TakeDamage(const DamageInfo& hit) {
    Damageable* owner = findDamageableAbove(gameObject());
    if (!owner) return;
    // Read before the damage goes on, since a killing hit would otherwise look like a hit on a
    // corpse.
    const bool wasAlive = owner->damageableAlive();
    DamageInfo passed = hit;
    passed.damage = hit.damage * damageMultiplier;
    // A zone without a body of its own keeps the hitBody it received.
    if (auto* body = getComponent<eng::Rigidbody>()) passed.hitBody = body;
    passed.bodyForce = bodyForce;
    owner->TakeDamage(passed);
    // The headshot effect belongs to the player's own hits on a living body.
    if (!isHead || !hit.isPlayer || !wasAlive) return;
    FirstPersonPlayer* player = FirstPersonPlayer::instance.get();
    // Slow motion brings its own headshot cue, so the sound is played directly only when none is
    // started.
    if (player && headshotSlowMotion > 0)
        player->StartBulletTime(headshotSlowMotion);
    else if (SoundManager::Instance)
        SoundManager::Instance->HeadShotSound();
}

bool HitZone::damageableAlive() const {
    const Damageable* owner = findDamageableAbove(gameObject());
    return owner && owner->damageableAlive();
}

void HitZone::reflect(eng::Reflection<HitZone>& r) {
    r.field("damageMultiplier", &HitZone::damageMultiplier)
        .field("bodyForce", &HitZone::bodyForce)
        .field("isHead", &HitZone::isHead)
        .field("headshotSlowMotion", &HitZone::headshotSlowMotion);
}

ENGINE_COMPONENT(HitZone);

}  // namespace game
