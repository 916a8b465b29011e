// Physics tuning and a test load: PhysicsControl raises the physics engine's default solver
// iteration counts for every body made after it wakes; PhysicsBall throws its own body
// upward once, on its first frame.
#pragma once

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"

namespace game {

class PhysicsControl : public eng::Component {
public:
    static constexpr int kSolverIterations = 16;
    static constexpr int kSolverVelocityIterations = 16;

    static void reflect(eng::Reflection<PhysicsControl>& r);

protected:
    void awake() override;
};

class PhysicsBall : public eng::Component {
public:
    eng::Ref<eng::Rigidbody> rb;  // its own object's body, found on the first frame
    float speed = 1;              // newton-seconds of the upward impulse

    static void reflect(eng::Reflection<PhysicsBall>& r);

protected:
    void start() override;
};

}  // namespace game
