// The scoped shot: LastBulletShoot sends a visible spinning Bullet from a spawn point toward
// the body part at the centre of the screen when the player fires through the scope. The
// bullet is for the eye only: it deals no damage, marks its arrival once, and is removed a
// fixed time after its launch.
//
// With a mouse, the secondary button toggles the scope and the primary one fires (a press
// that began on a HUD control is not a shot). On a handheld there is neither: the scope is
// the player's own aim (the kit's `zoomed`) and the shot is the player's own fire press.
#pragma once

#include <string>

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace game {

class LastBulletShoot : public eng::Component {
public:
    std::string bulletTemplate;  // a template carrying a Bullet
    eng::Ref<eng::Transform> bulletSpawnTransform;
    float shootingForce = 0;               // bullet speed, m/s
    float minDistanceToPlayAnimation = 0;  // metres
    bool isScopeEnabled = false;
    bool isShooting = false;

    static void reflect(eng::Reflection<LastBulletShoot>& r);

    void update() override;

private:
    void readInput();
    void shoot();

    eng::RaycastHit hit_;
};

class Bullet : public eng::Component {
public:
    static constexpr float kArrivalMetres = 0.1f;
    static constexpr float kSpinDegreesPerSecond = 1200;

    eng::Ref<eng::Transform> visualTransform;
    eng::Ref<eng::Transform> hitTransform;
    bool isEnemyShot = false;  // it has arrived at a body part
    float shootingForce = 0;   // m/s
    eng::Vec3 direction{0, 0, 0};
    eng::Vec3 hitPoint{0, 0, 0};
    float lifeSeconds = 2;  // scaled seconds from launch to removal

    void Launch(float force, eng::Transform* hitPart, const eng::Vec3& point);
    float GetBulletSpeed() const { return shootingForce; }
    eng::Transform* GetHitEnemyTransform() const { return hitTransform.get(); }

    static void reflect(eng::Reflection<Bullet>& r);

    void update() override;

private:
    eng::Routine expire();

    eng::RoutineHandle expiry_;
};

}  // namespace game
