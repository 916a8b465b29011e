// ArrowProjectile: an arrow loosed by the bow. It flies as a rigid body whose box collider
// is a trigger, and tests its path with a ray every physics step, so a fast arrow cannot
// pass through a thin body. On striking it sticks where it hit (parented to it, its body
// kinematic) and deals its damage to a Damageable. A body that leaves its arrows behind
// calls Release: the arrow falls free as a solid body and is tagged "Usable".
#pragma once

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace game {

class ArrowProjectile : public eng::Component {
public:
    float damage = 80;
    float force = 3;      // push on the body struck, newton-seconds
    float lifeTime = 20;  // seconds before an arrow that stuck nowhere is removed
    bool isPlayer = true;
    eng::Ref<eng::Transform> attacker;
    eng::Ref<eng::Rigidbody> arrowBody;
    eng::Ref<eng::BoxCollider> arrowCollider;
    bool stuck = false;
    bool falling = false;  // released from a body

    // Sets the arrow flying from where it is, along its forward direction.
    void Launch(float speedMetresPerSecond);
    // Detaches from what it is stuck in and falls as a loose body.
    void Release();

    static void reflect(eng::Reflection<ArrowProjectile>& r);

    eng::LayerMask hitMask = eng::kDefaultRaycastLayers;

    void awake() override;
    void fixedUpdate() override;

private:
    void strike(const eng::RaycastHit& hit, const eng::Vec3& direction);
    void stickInto(eng::SceneObject& object, const eng::Vec3& point, const eng::Vec3& direction);
    eng::Routine expire();

    eng::Vec3 lastPosition_{0, 0, 0};
    bool flying_ = false;
    bool inBody_ = false;
};

}  // namespace game
