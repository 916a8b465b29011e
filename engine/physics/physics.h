// Physics: colliders, rigid bodies, a character controller, layers and scene queries over
// a Bullet world that the engine owns (PhysicsWorld). This header is the whole public face:
// no Bullet type appears in it. Not here: joints, cloth, vehicles, continuous collision.
//
// Units: metres, seconds of scaled time, kilograms, newtons; angular velocity in radians
// per second; slope limits in degrees. Layers are 0 to 31 (SceneObject::layer()); a
// LayerMask has bit n set for layer n.
//
// Index: value types (masks, hits, contacts) · Collider and its shapes · Rigidbody ·
// CharacterController · PhysicsWorld (step, layers, ignored pairs, queries) · Physics facade.
//
// When the world sees changes. Colliders and bodies that become enabled join the world
// before the next query or step, with the fields and placement they have then. Moves made
// through transforms, and field edits on colliders already in the world, are read at the
// start of each physics step (or by syncTransforms()); queries in between see the world as
// of the last sync, so a frame's queries agree with each other and cost no sync each.
// Disabled colliders and bodies leave the world at once. A sync places again only the
// colliders whose transforms moved (transforms report their moves); a collider that stays
// put costs a step only the comparison of its fields.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class Reflection;
class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderState;
struct BodyState;
struct WorldImpl;
}  // namespace physics_detail

// ---- Values -----------------------------------------------------------------------------

using LayerMask = std::uint32_t;
constexpr int kLayerCount = 32;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// Layer 2 is left out of queries that take no mask: what a scene puts on it is met only by
// a query that asks for it.
constexpr int kIgnoreRaycastLayer = 2;
constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask(1) << kIgnoreRaycastLayer);
constexpr LayerMask layerBit(int layer) { return LayerMask(1) << layer; }

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// How addForce reads its vector.
enum class ForceMode {
    Force,           // newtons, spread over the next step
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

// What CharacterController::move touched (bits, the engine's values).
enum CollisionFlags : std::uint8_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// One query hit. Hit lists handed back by a query are the caller's buffers, valid until the
// caller refills them; keep a hit across frames only through its Ref.
struct RaycastHit {
    Vec3 point{0, 0, 0};   // world, metres
    Vec3 normal{0, 0, 0};  // world, unit length, facing the query
    float distance = 0;    // metres from the origin along the direction (for sphere casts: how far the sphere moved)
    Ref<Collider> collider;

    SceneObject* gameObject() const;
    Transform* transform() const;
    // The body the collider belongs to (on its object or an ancestor), if any.
    Rigidbody* rigidbody() const;
};

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  // from the other collider toward this one
    float separation = 0;  // metres, negative when overlapping
};

// Handed to onCollisionEnter; valid during that call. "Other" is the collider that was hit.
struct Collision {
    static constexpr int kMaxContacts = 4;
    Ref<Collider> collider;       // the other collider
    Ref<Rigidbody> rigidbody;     // the other collider's body, null when it has none
    Ref<Collider> thisCollider;   // this side's collider
    Vec3 relativeVelocity{0, 0, 0};  // other's velocity minus this one's, just before the step
    Vec3 impulse{0, 0, 0};           // total impulse the step applied on this side, N·s
    ContactPoint contacts[kMaxContacts];
    int contactCount = 0;

    SceneObject* gameObject() const;
    Transform* transform() const;
};

// ---- Colliders --------------------------------------------------------------------------

// Base of every collider. Fields are reflected so scene files can set them. The shape
// follows its object's world position, rotation and scale. A solid collider on an object
// with a Rigidbody, or below one, is part of that body (the nearest enabled one up the
// hierarchy); otherwise it is static. Trigger colliders report onTriggerEnter and never
// push; a trigger below a body moves with it (one step behind).
// Re-parenting under another body takes effect when the collider is next enabled.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0, 0, 0};  // in the object's local space, scaled with it

    Rigidbody* attachedRigidbody() const;
    // The point of this collider nearest to `worldPoint` (the point itself when inside).
    // Mesh colliders answer with their bounds.
    virtual Vec3 closestPoint(const Vec3& worldPoint) const = 0;
    // World-space centre of the shape.
    Vec3 worldCenter() const;

    static void reflect(Reflection<Collider>& r);

    void onEnable() override;
    void onDisable() override;

    enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh, Character };
    Shape shapeKind() const { return shape_; }
    physics_detail::ColliderState* state() const { return state_; }

protected:
    explicit Collider(Shape shape) : shape_(shape) {}

private:
    friend struct physics_detail::WorldImpl;
    Shape shape_;
    physics_detail::ColliderState* state_ = nullptr;  // owned by the world while in it
};

struct BoxColliderDef {
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};
    bool isTrigger = false;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1, 1, 1};  // full extents in local space, metres before scale
    Vec3 closestPoint(const Vec3& worldPoint) const override;
    static void reflect(Reflection<BoxCollider>& r);
};

struct SphereColliderDef {
    float radius = 0.5f;
    Vec3 center{0, 0, 0};
    bool isTrigger = false;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    Vec3 closestPoint(const Vec3& worldPoint) const override;
    static void reflect(Reflection<SphereCollider>& r);
};

// Axis of a capsule: 0 = X, 1 = Y, 2 = Z (the engine's numbering).
struct CapsuleColliderDef {
    float radius = 0.5f;
    float height = 2;  // end to end, caps included
    int direction = 1;
    Vec3 center{0, 0, 0};
    bool isTrigger = false;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    Vec3 closestPoint(const Vec3& worldPoint) const override;
    static void reflect(Reflection<CapsuleCollider>& r);
};

// A triangle mesh for static level geometry (on a kinematic body it also works; on a
// dynamic body it only meets convex shapes). Back faces are not hit by rays.
struct MeshColliderDef {
    std::vector<Vec3> vertices;           // local space
    std::vector<std::uint32_t> triangles;  // three vertex indices per triangle
    bool isTrigger = false;
};

class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(Shape::Mesh) {}
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> triangles;
    // Replaces the mesh; takes effect at the next sync. Indices past the vertices are
    // refused with a logged error naming the object.
    void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> triangles);
    std::uint32_t meshVersion() const { return meshVersion_; }
    Vec3 closestPoint(const Vec3& worldPoint) const override;
    static void reflect(Reflection<MeshCollider>& r);

private:
    std::uint32_t meshVersion_ = 0;
};

// Adding with a definition: the fields are set before the collider joins the world.
BoxCollider& addBoxCollider(SceneObject& object, const BoxColliderDef& def = {});
SphereCollider& addSphereCollider(SceneObject& object, const SphereColliderDef& def = {});
CapsuleCollider& addCapsuleCollider(SceneObject& object, const CapsuleColliderDef& def = {});
MeshCollider& addMeshCollider(SceneObject& object, MeshColliderDef def);

// ---- Rigid bodies -----------------------------------------------------------------------

struct RigidBodyDef {
    float mass = 1;            // kilograms
    float drag = 0;            // per second: v shrinks by 1 / (1 + drag · dt) each step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
};

// A body simulated by the world. Dynamic bodies write their placement back to their object
// after every step; kinematic bodies follow their object and push dynamic ones. The body's
// shape is the union of its solid colliders; its centre of mass is their volume-weighted
// centre. A body with no solid collider still falls but touches nothing.
class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // Taken from the world's defaults when the body is made. The world solves each step
    // with the largest counts among its awake bodies.
    int solverIterations = 6;
    int solverVelocityIterations = 1;

    Vec3 velocity() const;              // metres per second
    void setVelocity(const Vec3& metresPerSecond);
    Vec3 angularVelocity() const;       // radians per second, world axes
    void setAngularVelocity(const Vec3& radiansPerSecond);
    Vec3 worldCenterOfMass() const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
    // A push away from `explosionPosition`: none beyond `radius` (measured to the body's
    // nearest collider point), falling linearly to none at the edge; radius 0 means full
    // force at any distance. The direction runs from the explosion point, lowered by
    // `upwardsModifier` metres, to the centre of mass. Applied at the centre of mass.
    void addExplosionForce(float force, const Vec3& explosionPosition, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies: where to be by the end of the next step (moves the object now).
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void apply(const RigidBodyDef& def);
    static void reflect(Reflection<Rigidbody>& r);

    void onEnable() override;
    void onDisable() override;

    physics_detail::BodyState* state() const { return state_; }

private:
    friend struct physics_detail::WorldImpl;
    physics_detail::BodyState* live() const;  // joins the world first when enabled
    physics_detail::BodyState* state_ = nullptr;
};

Rigidbody& addRigidbody(SceneObject& object, const RigidBodyDef& def = {});

// ---- Character controller ---------------------------------------------------------------

struct CharacterControllerDef {
    float height = 2;        // end to end, metres
    float radius = 0.5f;
    Vec3 center{0, 0, 0};    // offset from the object's position (rotated with it, not scaled)
    float slopeLimit = 45;   // degrees: steeper ground is a wall
    float stepOffset = 0.3f; // metres: ledges up to this height are stepped onto
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;
};

// An upright capsule moved by code: move() sweeps it through the world, sliding along walls,
// climbing steps up to stepOffset, standing on ground no steeper than slopeLimit and staying
// on the ground when walking down steps and slopes it stood on. It is a collider: queries
// hit it, triggers report it, ignoreCollision applies to it, dynamic bodies bounce off it;
// it never collides with triggers itself. Scale is ignored.
class CharacterController final : public Collider {
public:
    CharacterController() : Collider(Shape::Character) {}

    float height = 2;
    float radius = 0.5f;
    float slopeLimit = 45;
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;

    // Moves by `motion` metres (world); returns what it touched. Motion shorter than
    // minMoveDistance is ignored.
    CollisionFlags move(const Vec3& motion);
    // Walks at `speed` metres per second (vertical part ignored) with gravity applied;
    // returns isGrounded().
    bool simpleMove(const Vec3& speed);
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    CollisionFlags collisionFlags() const { return flags_; }
    // Of the last move: metres per second.
    Vec3 velocity() const { return velocity_; }

    Vec3 closestPoint(const Vec3& worldPoint) const override;
    void apply(const CharacterControllerDef& def);
    static void reflect(Reflection<CharacterController>& r);

private:
    CollisionFlags flags_ = kCollidedNone;
    Vec3 velocity_{0, 0, 0};
    float fallSpeed_ = 0;  // simpleMove's gravity
};

CharacterController& addCharacterController(SceneObject& object, const CharacterControllerDef& def = {});

// ---- The world --------------------------------------------------------------------------

// The engine's physics system: Engine::current().system<PhysicsWorld>() (or get()).
// Queries never fail: a zero-length ray, a zero direction, a negative radius or an empty
// mask find nothing. Per-frame queries do not allocate once their buffers have grown.
// Rays find colliders through grids kept up to date as colliders join, move and leave, so
// a ray's cost follows what lies near its path, not how many colliders the world holds.
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running engine's world (made on first use).
    static PhysicsWorld& get();

    // One fixed step: transforms to bodies, exactly one Bullet step of `fixedDeltaSeconds`,
    // bodies back to transforms, then onTriggerEnter / onCollisionEnter once per pair that
    // started touching, to every running component of both colliders' objects (and of
    // their bodies' objects when those differ), in pair order.
    void physicsStep(float fixedDeltaSeconds) override;
    // Reads moved transforms and edited fields now, as a step would.
    void syncTransforms();

    Vec3 gravity() const;
    void setGravity(const Vec3& metresPerSecondSquared);
    // Defaults for bodies made from now on (the engine's 6 and 1 at start).
    int defaultSolverIterations() const { return defaultSolverIterations_; }
    void setDefaultSolverIterations(int count);
    int defaultSolverVelocityIterations() const { return defaultSolverVelocityIterations_; }
    void setDefaultSolverVelocityIterations(int count);

    // The layer collision matrix: whether colliders on layers a and b touch (symmetric).
    // Applies to contacts and character moves, not to queries (they take masks).
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool getIgnoreLayerCollision(int layerA, int layerB) const;
    // Switches contacts between two colliders off (or on again). Forgotten when either
    // leaves the world (disabled or destroyed): a collider that comes back starts clean.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool getIgnoreCollision(const Collider& a, const Collider& b) const;

    // ---- Queries. `direction` need not be unit length. Distances in metres; an infinite
    // maxDistance reaches the far side of the world. Each collider is reported at most once.

    // Nearest hit along the ray.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfiniteDistance,
                 LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider along the ray into `hits` (cleared first), in ascending distance;
    // distances that round to the same tenth of a millimetre are ties, ordered by collider instance
    // id. A ray starting inside a convex collider does not hit it. Returns the count.
    int raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::Collide);
    // A sphere of `radius` swept along the ray; colliders it overlaps at the start are not
    // reported. Same order as raycastAll.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Collide);
    int sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, std::vector<RaycastHit>& hits,
                      float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders touching or inside the sphere into `colliders` (cleared first), in ascending
    // instance id; the pointers are valid for this frame. Returns the count.
    int overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders,
                      LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    bool checkSphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::Collide);

    // Inside the engine: the Bullet side (engine/physics/physics_internal.h).
    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
    int defaultSolverIterations_ = 6;
    int defaultSolverVelocityIterations_ = 1;
};

// The engine's static physics functions, forwarding to the running world.
struct Physics {
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Collide) {
        return PhysicsWorld::get().raycast(origin, direction, hit, maxDistance, mask, triggers);
    }
    static int raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                          float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::Collide) {
        return PhysicsWorld::get().raycastAll(origin, direction, hits, maxDistance, mask, triggers);
    }
    static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Collide) {
        return PhysicsWorld::get().sphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
    }
    static int sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                             QueryTriggers triggers = QueryTriggers::Collide) {
        return PhysicsWorld::get().sphereCastAll(origin, radius, direction, hits, maxDistance, mask, triggers);
    }
    static int overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders,
                             LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide) {
        return PhysicsWorld::get().overlapSphere(center, radius, colliders, mask, triggers);
    }
    static bool checkSphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                            QueryTriggers triggers = QueryTriggers::Collide) {
        return PhysicsWorld::get().checkSphere(center, radius, mask, triggers);
    }
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true) {
        PhysicsWorld::get().ignoreCollision(a, b, ignore);
    }
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true) {
        PhysicsWorld::get().ignoreLayerCollision(layerA, layerB, ignore);
    }
    static void syncTransforms() { PhysicsWorld::get().syncTransforms(); }
};

}  // namespace eng
