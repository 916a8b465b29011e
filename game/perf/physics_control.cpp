/*
 * Sets the physics world's default solver iterations as one component wakes, and throws a ball
 * with a single impulse as the other starts.
 */
#include "game/perf/physics_control.h"

#include "engine/services/log.h"

namespace game {

void PhysicsControl::awake() {
    eng::PhysicsWorld& world = eng::PhysicsWorld::get();
    world.setDefaultSolverIterations(kSolverIterations);
    world.setDefaultSolverVelocityIterations(kSolverVelocityIterations);
}

void PhysicsControl::reflect(eng::Reflection<PhysicsControl>&) {}

// Replaces any value already in rb with the object's own body. The impulse changes velocity by
// speed / mass, so heavier balls rise more slowly.
void PhysicsBall::start() {
    rb = getComponent<eng::Rigidbody>();
    if (!rb) {
        eng::Log::error("PhysicsBall: " + gameObject().path() + " has no Rigidbody to throw");
        return;
    }
    rb->addForce({0, speed, 0}, eng::ForceMode::Impulse);
}

void PhysicsBall::reflect(eng::Reflection<PhysicsBall>& r) {
    r.field("rb", &PhysicsBall::rb).field("speed", &PhysicsBall::speed);
}

ENGINE_COMPONENT(PhysicsControl);
ENGINE_COMPONENT(PhysicsBall);

}  // namespace game
