/*
 * Carries the component's settings and calls over to its Bullet body. Enabling queues the
 * component with the world, and disabling removes its body. Methods that need the body get it from
 * live(), which first brings queued bodies and a changed mass or kinematic flag up to date, so
 * even a getter can do work in the world. Those that push, set a velocity, sleep or wake also pass
 * through dynamicBody, and do nothing on a kinematic or disabled body.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace physics_detail;

ENGINE_COMPONENT(Rigidbody);

Rigidbody::Rigidbody() {
    // The world's defaults are copied once, here, so changing them later leaves existing bodies as
    // they were. With no engine the members keep their own initial values.
    if (Engine::exists()) {
        PhysicsWorld& w = PhysicsWorld::get();
        solverIterations = w.defaultSolverIterations();
        solverVelocityIterations = w.defaultSolverVelocityIterations();
    }
}

Rigidbody::~Rigidbody() {
    // The test keeps a component that has no body from reaching for the world as it is destroyed.
    if (state_) PhysicsWorld::get().impl().removeBody(*this);
}

void Rigidbody::reflect(Reflection<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("solverIterations", &Rigidbody::solverIterations)
        .field("solverVelocityIterations", &Rigidbody::solverVelocityIterations);
}

// The solver iteration counts are not part of this copy: they stay as the constructor set them.
void Rigidbody::apply(const RigidBodyDef& def) {
    mass = def.mass;
    drag = def.drag;
    angularDrag = def.angularDrag;
    useGravity = def.useGravity;
    isKinematic = def.isKinematic;
    freezeRotation = def.freezeRotation;
}

Rigidbody& addRigidbody(SceneObject& object, const RigidBodyDef& def) {
    Rigidbody& r = object.addComponent<Rigidbody>();
    r.apply(def);
    return r;
}

void Rigidbody::onEnable() { PhysicsWorld::get().impl().enqueue(*this); }

void Rigidbody::onDisable() { PhysicsWorld::get().impl().removeBody(*this); }

// Null when the component is inactive or disabled, or still has no body after a flush, so callers
// must check.
BodyState* Rigidbody::live() const {
    if (!isActiveAndEnabled()) return nullptr;
    WorldImpl& w = PhysicsWorld::get().impl();
    if (w.hasPending() || !state_) w.flush();
    // Read only after the flush, which may be what creates the body.
    BodyState* b = state_;
    if (!b) return nullptr;
    // Settings changed in code since the last step count from now: a body switched from
    // kinematic takes the push that follows.
    if (b->kinematic != isKinematic || b->mass != mass) w.applyBodySettings(*b, false);
    if (b->massDirty || !b->inWorld) w.updateBodyMass(*b);
    return b;
}

namespace {

// A kinematic switch made in code since the last step is honoured before forces apply.
BodyState* dynamicBody(const Rigidbody& r, BodyState* b) {
    // isKinematic is the setting asked for and b->kinematic the one last applied; either one
    // refuses the push.
    if (!b || r.isKinematic || b->kinematic) return nullptr;
    return b;
}

// Inverts the inverse tensor that Bullet keeps. A determinant below 1e-12 in size gives the zero
// matrix, and so a zero torque in addTorque.
btMatrix3x3 worldInertia(const btRigidBody& body) {
    btMatrix3x3 inverse = body.getInvInertiaTensorWorld();
    if (std::abs(inverse.determinant()) < 1e-12f) return btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    return inverse.inverse();
}

}  // namespace

Vec3 Rigidbody::velocity() const {
    BodyState* b = live();
    return b ? toVec(b->body->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (BodyState* b = dynamicBody(*this, live())) {
        b->body->setLinearVelocity(toBt(v));
        // Bullet does not wake a sleeping body when its velocity is set, so without this it would
        // stay where it is.
        b->body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    BodyState* b = live();
    return b ? toVec(b->body->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (BodyState* b = dynamicBody(*this, live())) {
        // Bullet applies the angular factor to torques but not to a velocity set directly, so a
        // locked axis has to be zeroed here.
        b->body->setAngularVelocity(toBt(w) * b->body->getAngularFactor());
        b->body->activate(true);
    }
}

Vec3 Rigidbody::worldCenterOfMass() const {
    BodyState* b = live();
    if (!b) return transform().position();
    // Starts from the transform, not from the Bullet body, so a move made since the last step
    // already counts.
    return toVec((toBt(transform().position(), transform().rotation()) * b->principal).getOrigin());
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    BodyState* b = dynamicBody(*this, live());
    if (!b) return;
    btRigidBody& body = *b->body;
    // The body's mass, or 0 if Bullet holds it as immovable. Multiplying by it cancels Bullet's
    // own division: at mass 2, a VelocityChange of 3 becomes an impulse of 6 and adds 3 m/s. A
    // Force of 100 over a 0.02 s step adds 100 × 0.02 / 2 = 1 m/s.
    btScalar m = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
    btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force: body.applyCentralForce(f); break;
        case ForceMode::Acceleration: body.applyCentralForce(f * m); break;
        case ForceMode::Impulse: body.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body.applyCentralImpulse(f * m); break;
    }
    body.activate(true);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    BodyState* b = dynamicBody(*this, live());
    if (!b) return;
    btRigidBody& body = *b->body;
    btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force: body.applyTorque(t); break;
        case ForceMode::Acceleration: body.applyTorque(worldInertia(body) * t); break;
        case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: body.applyTorqueImpulse(worldInertia(body) * t); break;
    }
    body.activate(true);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
    BodyState* b = dynamicBody(*this, live());
    if (!b) return;
    btRigidBody& body = *b->body;
    btScalar m = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
    btVector3 f = toBt(force);
    // Bullet takes the point relative to the centre of mass; a force whose line passes through
    // that centre causes no spin.
    btVector3 arm = toBt(worldPosition) - toBt(worldCenterOfMass());
    switch (mode) {
        case ForceMode::Force: body.applyForce(f, arm); break;
        case ForceMode::Acceleration: body.applyForce(f * m, arm); break;
        case ForceMode::Impulse: body.applyImpulse(f, arm); break;
        case ForceMode::VelocityChange: body.applyImpulse(f * m, arm); break;
    }
    body.activate(true);
}

void Rigidbody::addExplosionForce(float force, const Vec3& explosionPosition, float radius, float upwardsModifier,
                                  ForceMode mode) {
    BodyState* b = dynamicBody(*this, live());
    if (!b) return;
    Vec3 centre = worldCenterOfMass();
    float distance = glm::length(centre - explosionPosition);
    // Distance runs to the nearest point of any solid collider, so a large body is hit by its near
    // side. Without solids the distance to the centre stands.
    if (!b->solids.empty()) {
        distance = kInfiniteDistance;
        for (ColliderState* s : b->solids) {
            distance = std::min(distance, glm::length(s->collider->closestPoint(explosionPosition) - explosionPosition));
        }
    }
    if (radius > 0 && distance > radius) return;
    // Linear falloff: force 10 and radius 5 at 2 m give 10 × (1 - 2/5) = 6. A radius of 0 or less
    // means full force at any distance.
    float size = radius > 0 ? force * (1 - distance / radius) : force;
    // The modifier lowers the origin for the direction only, not for the distance. With the blast
    // at the origin, a centre at (3, 0, 0) and a modifier of 3, the push rises at 45 degrees.
    Vec3 away = centre - (explosionPosition - math::kUp * upwardsModifier);
    float len = glm::length(away);
    // A centre on the lowered origin has no direction to normalise, so it is thrown straight up.
    Vec3 direction = len > 1e-6f ? away / len : math::kUp;
    addForce(direction * size, mode);
}

// Writes the transform at once, kinematic or not, and needs no live body.
void Rigidbody::movePosition(const Vec3& position) { transform().setPosition(position); }

void Rigidbody::moveRotation(const Quat& rotation) { transform().setRotation(rotation); }

bool Rigidbody::isSleeping() const {
    BodyState* b = live();
    // A kinematic body never counts as asleep, nor does a component without a body.
    return b && !b->kinematic && !b->body->isActive();
}

void Rigidbody::sleep() {
    if (BodyState* b = dynamicBody(*this, live())) {
        // Velocities are cleared first, or the old motion would resume on waking.
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::wakeUp() {
    if (BodyState* b = dynamicBody(*this, live())) b->body->activate(true);
}

}  // namespace eng
