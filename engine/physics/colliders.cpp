/*
 * Ties collider components to the physics world, answers closest-point queries and names the
 * fields that scenes can set. Enabling a collider queues it with the world and disabling removes
 * it; in between, state_ tells whether it has been placed, and attachedRigidbody answers
 * differently before and after. The closest-point methods work from the transform and the public
 * fields, not from the world's state, so they also answer for a collider not yet placed. The add
 * functions at the end create a component and then copy a definition into it.
 */
#include <algorithm>
#include <string>

#include "engine/core/reflection.h"
#include "engine/physics/physics_internal.h"
#include "engine/services/log.h"

namespace eng {

using namespace physics_detail;

ENGINE_COMPONENT(BoxCollider);
ENGINE_COMPONENT(SphereCollider);
ENGINE_COMPONENT(CapsuleCollider);
ENGINE_COMPONENT(MeshCollider);
ENGINE_COMPONENT(CharacterController);

// ---- Hits and collisions ---------------------------------------------------------------------

SceneObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

SceneObject* Collision::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? &collider->transform() : nullptr; }

// ---- Collider ----------------------------------------------------------------------------------

Collider::~Collider() {
    // A null state_ means the world has not placed this collider, so there is nothing to take out.
    if (state_) PhysicsWorld::get().impl().removeCollider(*this);
}

void Collider::reflect(Reflection<Collider>& r) {
    r.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

void Collider::onEnable() { PhysicsWorld::get().impl().enqueue(*this); }

// Unlike the destructor this does not test state_, so removeCollider has to accept a collider that
// is queued but not yet placed.
void Collider::onDisable() { PhysicsWorld::get().impl().removeCollider(*this); }

Rigidbody* Collider::attachedRigidbody() const {
    if (state_) return state_->body ? state_->body->rigidbody : nullptr;
    if (shape_ == Shape::Character) return nullptr;
    // Not placed yet: the body it would join.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        // The search starts at the collider's own object and goes up. A disabled or inactive body
        // is passed over and the next ancestor is tried, so a collider on a child finds its
        // parent's body.
        if (Rigidbody* r = t->gameObject().getComponent<Rigidbody>(); r && r->isActiveAndEnabled()) return r;
    }
    return nullptr;
}

Vec3 Collider::worldCenter() const {
    const Transform& t = transform();
    // A character's offset is turned with the object but not scaled, matching closestPoint below,
    // which uses its height and radius unscaled. With center (0, 1, 0) and no rotation it lies 1 m
    // up at any scale.
    if (shape_ == Shape::Character) return t.position() + t.rotation() * center;
    return t.transformPoint(center);
}

namespace {

Vec3 closestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// axis must be of unit length, since halfSegment is measured along it. A point inside comes back
// unchanged; one outside is pulled to radius from the nearest point of the segment.
Vec3 closestOnCapsule(const Vec3& centre, const Vec3& axis, float halfSegment, float radius, const Vec3& p) {
    Vec3 onAxis = closestOnSegment(centre - axis * halfSegment, centre + axis * halfSegment, p);
    Vec3 away = p - onAxis;
    float d = glm::length(away);
    return d <= radius ? p : onAxis + away * (radius / d);
}

}  // namespace

Vec3 BoxCollider::closestPoint(const Vec3& worldPoint) const {
    const Transform& t = transform();
    // The scale goes into the half extents because local below has only the rotation undone. A
    // mirrored scale would make them negative and turn the clamp's bounds round, hence abs: size 2
    // at scale -3 gives 3.
    Vec3 half = glm::abs(size * t.lossyScale()) * 0.5f;
    Quat rotation = t.rotation();
    Vec3 c = worldCenter();
    Vec3 local = glm::inverse(rotation) * (worldPoint - c);
    return c + rotation * glm::clamp(local, -half, half);
}

void BoxCollider::reflect(Reflection<BoxCollider>& r) { r.base<Collider>().field("size", &BoxCollider::size); }

Vec3 SphereCollider::closestPoint(const Vec3& worldPoint) const {
    Vec3 s = glm::abs(transform().lossyScale());
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // 3, 2) becomes 1.5.
    float r = radius * std::max({s.x, s.y, s.z});
    Vec3 c = worldCenter();
    Vec3 away = worldPoint - c;
    float d = glm::length(away);
    return d <= r ? worldPoint : c + away * (r / d);
}

void SphereCollider::reflect(Reflection<SphereCollider>& r) {
    r.base<Collider>().field("radius", &SphereCollider::radius);
}

Vec3 CapsuleCollider::closestPoint(const Vec3& worldPoint) const {
    const Transform& t = transform();
    Vec3 s = glm::abs(t.lossyScale());
    int axis = std::clamp(direction, 0, 2);
    float across = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) across = std::max(across, s[i]);
    }
    float r = radius * across;
    // height includes both caps, so the radius comes off each half: height 2 and radius 0.3 leave
    // 0.7. A capsule shorter than its own width becomes a sphere.
    float half = std::max(height * s[axis] * 0.5f - r, 0.0f);
    Vec3 localAxis(0);
    localAxis[axis] = 1;
    return closestOnCapsule(worldCenter(), t.rotation() * localAxis, half, r, worldPoint);
}

void CapsuleCollider::reflect(Reflection<CapsuleCollider>& r) {
    r.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<std::uint32_t> newTriangles) {
    // All indices are checked before anything is stored, so a rejected mesh leaves the old
    // vertices, triangles and version as they were.
    for (std::uint32_t index : newTriangles) {
        if (index >= newVertices.size()) {
            Log::error("MeshCollider on '" + gameObject().path() + "': triangles: index " + std::to_string(index) +
                       " is past the " + std::to_string(newVertices.size()) + " vertices");
            return;
        }
    }
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    ++meshVersion_;
}

// Answers from the world-aligned box round the vertices, not from the triangles: a point within
// that box comes back unchanged even when it is off the surface. Each call transforms every
// vertex.
Vec3 MeshCollider::closestPoint(const Vec3& worldPoint) const {
    if (vertices.empty()) return transform().position();
    const Transform& t = transform();
    Vec3 lo = t.transformPoint(vertices[0]), hi = lo;
    for (const Vec3& v : vertices) {
        Vec3 w = t.transformPoint(v);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return glm::clamp(worldPoint, lo, hi);
}

void MeshCollider::reflect(Reflection<MeshCollider>& r) {
    r.base<Collider>().field("vertices", &MeshCollider::vertices).field("triangles", &MeshCollider::triangles);
}

Vec3 CharacterController::closestPoint(const Vec3& worldPoint) const {
    // The capsule stands along world up however the object is turned.
    return closestOnCapsule(worldCenter(), math::kUp, std::max(height * 0.5f - radius, 0.0f), radius, worldPoint);
}

void CharacterController::apply(const CharacterControllerDef& def) {
    height = def.height;
    radius = def.radius;
    center = def.center;
    slopeLimit = def.slopeLimit;
    stepOffset = def.stepOffset;
    skinWidth = def.skinWidth;
    minMoveDistance = def.minMoveDistance;
}

// The base Collider's fields are not taken over here: center is listed again and isTrigger is left
// out.
void CharacterController::reflect(Reflection<CharacterController>& r) {
    r.field("center", &CharacterController::center)
        .field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance);
}

// ---- Adding with definitions -------------------------------------------------------------------

BoxCollider& addBoxCollider(SceneObject& object, const BoxColliderDef& def) {
    // The definition is written after addComponent returns, so whatever runs inside that call sees
    // the class's defaults.
    BoxCollider& c = object.addComponent<BoxCollider>();
    c.size = def.size;
    c.center = def.center;
    c.isTrigger = def.isTrigger;
    return c;
}

SphereCollider& addSphereCollider(SceneObject& object, const SphereColliderDef& def) {
    SphereCollider& c = object.addComponent<SphereCollider>();
    c.radius = def.radius;
    c.center = def.center;
    c.isTrigger = def.isTrigger;
    return c;
}

CapsuleCollider& addCapsuleCollider(SceneObject& object, const CapsuleColliderDef& def) {
    CapsuleCollider& c = object.addComponent<CapsuleCollider>();
    c.radius = def.radius;
    c.height = def.height;
    c.direction = def.direction;
    c.center = def.center;
    c.isTrigger = def.isTrigger;
    return c;
}

MeshCollider& addMeshCollider(SceneObject& object, MeshColliderDef def) {
    MeshCollider& c = object.addComponent<MeshCollider>();
    c.isTrigger = def.isTrigger;
    // def is taken by value so that its arrays can be moved on. If setMesh rejects them, the
    // component stays on the object without the new mesh.
    c.setMesh(std::move(def.vertices), std::move(def.triangles));
    return c;
}

CharacterController& addCharacterController(SceneObject& object, const CharacterControllerDef& def) {
    CharacterController& c = object.addComponent<CharacterController>();
    c.apply(def);
    return c;
}

}  // namespace eng
