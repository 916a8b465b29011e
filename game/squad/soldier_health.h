// SoldierHealth: the health of one of the squad kit's soldiers. On its first frame an early
// story mission gives every soldier the same sturdy health; later missions keep the health
// the scene gave it. The hit that brings it to 0 kills the soldier once: it stops fighting,
// leaves the enemies a mission counts, reports to the spawner that brought it, and its
// body is removed a little later.
#pragma once

#include <cstdint>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "game/player/damage.h"

namespace game {

class SquadSpawner;
class SquadSoldier;

class SoldierHealth : public eng::Component, public Damageable {
public:
    float health = 100;
    // Scaled seconds the body stays after death.
    float corpseSeconds = 3;
    // The spawner that brought it; none for a soldier placed in the scene.
    eng::Ref<SquadSpawner> spawner;

    // A hit of `damage` points from `attackerPosition` (world). Hits on a dead soldier are
    // ignored; a hit that does not kill makes the soldier aware of where it came from.
    void ApplyDamage(float damage, const eng::Vec3& attackerPosition);
    // The kit's damage entry. A squad mate's stray shot does no harm.
    void TakeDamage(const DamageInfo& hit) override;
    bool dead() const { return dead_; }
    // `health` as it stood after the first frame's rule.
    float startingHealth() const { return startingHealth_; }

    static constexpr float kEarlyMissionHealth = 350;
    // Missions up to this number (of the first story mode's count) are early.
    static constexpr std::int32_t kLastEarlyMission = 3;
    // The tag a body gets: it is no enemy any more.
    static constexpr const char* kCorpseTag = "Untagged";

    static void reflect(eng::Reflection<SoldierHealth>& r);

protected:
    void start() override;

private:
    void die();
    // The runner's and the scenes' way to hurt it: from where it stands.
    void damageFromNowhere(float damage);
    bool dead_ = false;
    float startingHealth_ = 100;
};

}  // namespace game
