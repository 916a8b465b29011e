// Inside the physics module: the Bullet world behind PhysicsWorld and the per-collider and
// per-body records it keeps. Included by engine/physics sources, their tests and the
// physics benchmark only; kits/ and game/ use engine/physics/physics.h.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/ray_grid.h"

namespace eng::physics_detail {

enum class Kind : std::uint8_t { Static, Kinematic, Dynamic };

// What a btCollisionObject's user index says its user pointer is.
enum ObjectTag : int { kStandaloneObject = 1, kBodyObject = 2 };

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// The dimensions a shape was built from, to notice edits.
struct ShapeKey {
    Vec3 dims{0, 0, 0};   // box size, (radius, height, direction) for capsules, radius for spheres
    Vec3 scale{1, 1, 1};  // the object's lossy scale
    Vec3 center{0, 0, 0};
    std::uint32_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct BodyState;

struct ColliderState {
    Collider* collider = nullptr;
    const SceneObject* owner = nullptr;  // the collider's object, read by every query's layer test
    std::uint64_t id = 0;  // the collider's instance id
    std::unique_ptr<btCollisionShape> shape;
    // Meshes: the triangles (copied), Bullet's view of them, the tree and its scaled wrapper.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btBvhTriangleMeshShape> meshTree;
    ShapeKey key;
    // The shape as rays meet it, copied when it is built so a ray need not read Bullet's: its
    // Bullet type, and for a box its half extents, a sphere (radius), a capsule (radius, half
    // length, axis).
    int shapeType = 0;
    btVector3 shapeDims{0, 0, 0};
    bool isTrigger = false;
    // Standalone colliders (static, triggers, characters) have their own object.
    std::unique_ptr<btCollisionObject> object;
    Kind kind = Kind::Static;
    // The body it is part of (solid) or follows (trigger).
    BodyState* body = nullptr;
    int childIndex = -1;  // in the body's compound, for solid colliders on a body
    btTransform lastPlacement;  // world (standalone) or in the body's frame (child)
    Vec3 placedOrigin{0, 0, 0};  // what lastPlacement was made from, to skip unmoved ones cheaply
    Quat placedRotation{1, 0, 0, 0};
    std::vector<ColliderState*> ignoring;  // the colliders it has ignored pairs with
    std::size_t slot = 0;  // index in WorldImpl::colliders
    RayGrid::Handle ray = RayGrid::kNone;  // standalone colliders: where the ray grid lists it
    Ref<Transform> watched;  // the collider's transform, which reports its moves
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> solids;  // in compound child order
    std::vector<ColliderState*> triggers;
    // The body's frame (centre of mass) in its object's unscaled frame.
    btTransform principal = btTransform::getIdentity();
    // What the last write-back put on the transform: anything else is a teleport by code.
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};
    bool kinematic = false;
    bool inWorld = false;
    bool massDirty = true;
    // Settings last given to Bullet.
    float mass = -1, drag = -1, angularDrag = -1, dampingStep = -1;
    bool useGravity = true, freezeRotation = false;
    btVector3 velocityBeforeStep{0, 0, 0};
    int depth = 0;
    std::size_t slot = 0;
    RayGrid::Handle ray = RayGrid::kNone;  // while in the world
    Ref<Transform> watched;     // the body's transform, which reports its moves
    bool transformMoved = true;  // since the last sync
};

struct PairKey {
    std::uint64_t a = 0, b = 0;  // instance ids, a < b
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const { return std::size_t(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};
inline PairKey pairKey(std::uint64_t x, std::uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

// A pair touching after this step; a is the collider with the lower id.
struct Touch {
    PairKey key;
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    float minSeparation = 0;
    ContactPoint contacts[Collision::kMaxContacts];  // normals from b toward a
    int contactCount = 0;
    btVector3 impulseOnA{0, 0, 0};
};

// The touches collected in a step, found by pair: open addressing over indices into the
// step's list, so a step with many contacts does not search the list for each point.
class TouchTable {
public:
    // Empties the table for up to `count` touches.
    void reset(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2) size *= 2;
        if (slots_.size() == size) {
            std::fill(slots_.begin(), slots_.end(), 0u);
        } else {
            slots_.assign(size, 0u);
        }
        mask_ = size - 1;
    }
    // The slot of `key`: index + 1 into `touches`, or 0 where it would go.
    std::uint32_t& find(const PairKey& key, const std::vector<Touch>& touches) {
        std::uint64_t h = (key.a * 0x9E3779B97F4A7C15ull) ^ (key.b + 0x7F4A7C159E3779B9ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        for (std::size_t i = std::size_t(h) & mask_;; i = (i + 1) & mask_) {
            std::uint32_t& slot = slots_[i];
            if (slot == 0 || touches[slot - 1].key == key) return slot;
        }
    }

private:
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

// One raw query hit before ordering.
struct QueryHit {
    ColliderState* collider = nullptr;
    btScalar fraction = 0;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

// One collider the capsule may meet during a move, read once per move. Upright boxes and
// vertical capsules and spheres are met in closed form: the capsule's segment is folded into
// the obstacle (a box grows taller by it, a vertical segment longer), leaving a point swept at
// a rounded box or a capsule. Anything else (meshes, tilted shapes) is left to Bullet.
struct CharacterObstacle {
    enum class Form : std::uint8_t { UprightBox, UprightSegment, General };
    Form form = Form::General;
    ColliderState* collider = nullptr;
    btCollisionObject* object = nullptr;
    const btCollisionShape* shape = nullptr;
    btTransform placement;  // world
    btVector3 lo, hi;       // world bounds
    btVector3 half{0, 0, 0};  // the box's half extents inside its margin; the segment's (0, half length, 0)
    float rounding = 0;       // the box's margin, the segment's radius
};

class FilteringDispatcher final : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, WorldImpl& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    WorldImpl& world_;
};

// Bullet's broadphase tree, but a collider without a body that code moves stays among the
// still proxies, its leaf moved in place. Such a collider sleeps, as every static one does, so
// it only ever meets awake things, which the step's search of moving against still proxies
// finds anyway; kept among the moving ones it would be searched against every still prop and
// every other such collider each step: a crowd of soldiers' capsules walking on the floor.
struct Broadphase final : btDbvtBroadphase {
    void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override;
};

struct BroadphaseFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct WorldImpl final : Transform::MoveListener {
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl() override;

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    FilteringDispatcher dispatcher;
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    BroadphaseFilter broadphaseFilter;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    // What each collider's fields were when it was last placed, in the colliders' order: a
    // step compares every collider's fields, and reads only these and the colliders for it.
    struct PlacedFields {
        const Collider* collider = nullptr;
        ShapeKey fields;  // scale left at one: it comes from the transform, which reports its moves
        bool isTrigger = false;
    };
    std::vector<PlacedFields> placedFields;
    std::vector<std::unique_ptr<BodyState>> bodies;  // parents before children after sortBodies
    std::vector<Ref<Collider>> pendingColliders;
    std::vector<Ref<Rigidbody>> pendingBodies;
    struct PendingCollider {
        Collider* collider;
        std::size_t order;
    };
    std::vector<PendingCollider> flushing;  // flush()'s scratch
    std::vector<Ref<Transform>> movedTransforms;  // of colliders, since the last sync
    bool bodiesNeedSorting = false;

    LayerMask layerMatrix[kLayerCount];
    std::unordered_set<PairKey, PairKeyHash> ignoredPairs;

    std::vector<Touch> touching, touchingNext;
    TouchTable touchTable;
    struct Event {
        Ref<Collider> a, b;
        bool trigger = false;
        Collision forA, forB;
    };
    std::vector<Event> events;
    std::vector<Ref<Component>> receivers;

    std::vector<QueryHit> queryHits;
    // Rays and box queries find colliders through one grid of everything in the world, kept up
    // to date in place as things join, move and leave: a ray walks it once, whatever moves.
    RayGrid rayGrid;
    std::vector<ColliderState*> overlapScratch;
    std::vector<CharacterObstacle> characterObstacles;  // of the move being made
    btSphereShape querySphere{0.5f};
    btCollisionObject querySphereObject;
    float lastStepSeconds = 0.02f;

    // Joining and leaving.
    void flush();
    void enqueue(Collider& c) { pendingColliders.emplace_back(&c); }
    void enqueue(Rigidbody& r) { pendingBodies.emplace_back(&r); }
    bool hasPending() const { return !pendingColliders.empty() || !pendingBodies.empty(); }
    void removeCollider(Collider& c);
    void removeBody(Rigidbody& r);
    void placeCollider(Collider& c);
    void detach(ColliderState& s);
    void createBody(Rigidbody& r);
    BodyState* ownerBodyOf(const Collider& c) const;
    bool buildShape(ColliderState& s);
    void addStandalone(ColliderState& s);
    void updateBodyMass(BodyState& b);
    void applyBodySettings(BodyState& b, bool force);
    void setKinematic(BodyState& b, bool kinematic);
    void sortBodies();

    // The step.
    void syncAll();
    bool fieldsEdited(const PlacedFields& placed) const;
    void transformMoved(Transform& t) override;
    void syncMoved();
    void syncCollider(ColliderState& s);
    void syncBody(BodyState& b);
    void syncKinematic(BodyState& b, const btTransform& placement);
    void writeBack();
    void collectTouches();
    void deliverEvents();

    // Filters.
    bool collidersMayTouch(const ColliderState& a, const ColliderState& b) const;
    bool objectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const;
    ColliderState* resolve(const btCollisionObject* object, int childIndex) const;
    bool queryAccepts(const ColliderState& s, LayerMask mask, QueryTriggers triggers) const {
        if (triggers == QueryTriggers::Ignore && s.isTrigger) return false;
        return (mask & layerBit(s.owner->layer())) != 0;
    }
    void forgetIgnoredPairsOf(ColliderState& s);
    void cleanPair(btCollisionObject* a, btCollisionObject* b);

    // The ray grid.
    void indexObject(btCollisionObject& object, RayGrid::Handle& handle);
    void unindex(RayGrid::Handle& handle);
    // The object's bounds changed (Bullet's updateSingleAabb, or a step moved it).
    void reindex(btCollisionObject& object, RayGrid::Handle handle);
    void refreshBounds(btCollisionObject& object, RayGrid::Handle handle) {
        world.updateSingleAabb(&object);
        reindex(object, handle);
    }
    void reindexBodies();

    // Queries.
    float clipToWorld(const btVector3& from, const btVector3& dir, float maxDistance, float inflate = 0) const;
    void fillHits(std::vector<RaycastHit>& out, float length);
    int sweepSphere(const btVector3& from, float radius, const btVector3& dir, float length, LayerMask mask,
                    QueryTriggers triggers, bool all);
};

btCollisionObject* objectOf(ColliderState& s);

}  // namespace eng::physics_detail
