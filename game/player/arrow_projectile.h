// ArrowProjectile: an arrow loosed by the bow. It flies as a rigid body, and on striking
// a Damageable deals its damage and sticks in the body (parented to what it hit, its body
// kinematic, its box collider a trigger). A body that leaves its arrows behind calls
// Release: the arrow falls free and is tagged "Usable".
#pragma once

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace game {

class ArrowProjectile : public eng::Component {
public:
    float damage = 80;
    float force = 3;             // push on the body struck, newton-seconds
    float lifeTime = 20;         // seconds before an arrow that stuck nowhere is removed
    bool isPlayer = true;
    eng::Ref<eng::Transform> attacker;
    eng::Ref<eng::Rigidbody> arrowBody;
    eng::Ref<eng::BoxCollider> arrowCollider;
    bool stuck = false;
    bool falling = false;        // released from a body

    // Sets the arrow flying from where it is, along its forward direction.
    void Launch(float speedMetresPerSecond);
    // Detaches from what it is stuck in and falls as a loose body.
    void Release();

    static void reflect(eng::Reflection<ArrowProjectile>& r);

    void awake() override;
    void onCollisionEnter(const eng::Collision& collision) override;

private:
    void stickInto(eng::SceneObject& object, const eng::Vec3& point, const eng::Vec3& direction);
    eng::Routine expire();
};

}  // namespace game
