// HitZone: a body part's collider of an NPC or the player. A hit on it is passed to the
// Damageable above it, scaled by the zone's multiplier, with the zone's body as hitBody and
// its push as bodyForce; the attacker and the player flag go on as received. A head zone
// adds the headshot cue and slow motion, only for the player's own hits.
#pragma once

#include "engine/core/reflection.h"
#include "game/player/damage.h"

namespace game {

class HitZone : public eng::Component, public Damageable {
public:
    float damageMultiplier = 1;
    float bodyForce = 2;  // newton-seconds on the zone's body
    bool isHead = false;
    float headshotSlowMotion = 0.9f;  // seconds of slow motion on a player's headshot; 0 none

    void TakeDamage(const DamageInfo& hit) override;
    bool damageableAlive() const override;

    static void reflect(eng::Reflection<HitZone>& r);
};

}  // namespace game
