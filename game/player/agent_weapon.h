// AgentWeapon: an NPC's gun. Fire sends one ray (or a few, for a shotgun) from the muzzle
// toward the agent's aim point with an inaccuracy cone, and hands the hit to the
// Damageable struck, as from the agent (never as the player's). On the agent's object.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace game {

class RegisteredAgent;

class AgentWeapon : public eng::Component {
public:
    float damage = 10;  // hit points per ray
    int projectileCount = 1;
    float inaccuracy = 2.5f;  // degrees of cone half-angle
    float range = 200;        // metres
    float force = 1.5f;       // push on a body struck, newton-seconds
    eng::LayerMask hitMask = eng::kDefaultRaycastLayers;
    eng::Ref<eng::Transform> muzzle;         // where rays start; the eye point when unset
    eng::Ref<eng::SceneObject> muzzleFlash;  // a renderer shown for muzzleFlashTime per shot
    float muzzleFlashTime = 0.05f;
    const eng::AudioClip* fireSound = nullptr;
    float fireVolume = 0.9f;
    // The last shot: what it hit (null for nothing) and where.
    eng::Ref<eng::SceneObject> lastHitObject;
    eng::Vec3 lastHitPoint{0, 0, 0};
    float lastFireTime = -1000;

    // One shot at the agent's aim point; nothing while the component is disabled.
    void Fire();
    // One shot at `target` (world).
    void FireAt(const eng::Vec3& target);

    static void reflect(eng::Reflection<AgentWeapon>& r);

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void fireRay(const eng::Vec3& origin, const eng::Vec3& direction);
    eng::Vec3 muzzlePoint() const;

    eng::Ref<RegisteredAgent> agent_;
    eng::Ref<eng::AudioSource> audio_;
    std::vector<eng::RaycastHit> hits_;
    double flashUntil_ = -1;
};

}  // namespace game
