#include "game/player/agent_weapon.h"

#include "game/player/agent_registry.h"

namespace game {

void AgentWeapon::Fire() {}
void AgentWeapon::FireAt(const eng::Vec3&) {}
void AgentWeapon::awake() {}
eng::Routine AgentWeapon::flashRoutine() { co_return; }

void AgentWeapon::reflect(eng::Reflection<AgentWeapon>& r) {
    r.field("damage", &AgentWeapon::damage)
        .field("projectileCount", &AgentWeapon::projectileCount)
        .field("inaccuracy", &AgentWeapon::inaccuracy)
        .field("range", &AgentWeapon::range)
        .field("force", &AgentWeapon::force)
        .field("hitMask", &AgentWeapon::hitMask)
        .field("muzzle", &AgentWeapon::muzzle)
        .field("muzzleFlash", &AgentWeapon::muzzleFlash)
        .field("muzzleFlashTime", &AgentWeapon::muzzleFlashTime)
        .field("fireSound", &AgentWeapon::fireSound)
        .field("fireVolume", &AgentWeapon::fireVolume)
        .field("lastFireTime", &AgentWeapon::lastFireTime)
        .method("Fire", &AgentWeapon::Fire);
}

ENGINE_COMPONENT(AgentWeapon);

}  // namespace game
