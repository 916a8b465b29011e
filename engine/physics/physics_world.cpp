/*
 * Keeps a Bullet world in step with the engine's transforms, colliders and rigid bodies, and
 * reports new contacts back to components. A solid collider below a body becomes a child of that
 * body's compound shape; other colliders get a collision object of their own. Newcomers wait in
 * queues until flush() makes their records, bodies before colliders. A step has a fixed order:
 * changed fields and transforms go into Bullet, Bullet steps once, body poses return to the
 * transforms, contacts are gathered per collider pair, and events are delivered last. Layer and
 * ignored-pair rules are asked during the step, not when pairs are formed.
 */
#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_internal.h"
#include "engine/services/log.h"

namespace eng {
namespace physics_detail {
namespace {

// Bullet's child-shape callbacks are plain function pointers without user data, so they reach the
// world through this. WorldImpl's constructor sets it and its destructor clears it, which is why
// there can be one world at a time.
WorldImpl* gWorld = nullptr;

// A pair starts touching at this separation or less; once touching it stays so while
// Bullet keeps any contact point for it (up to its breaking threshold), so a resting
// contact that jitters around zero reports once.
constexpr float kTouchSeparation = 0.001f;

bool childShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    // buildShape stores each record as its shape's user pointer. A shape without a record cannot
    // be filtered, so it is let through.
    auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
    auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
    if (!gWorld || !sa || !sb) return true;
    return gWorld->collidersMayTouch(*sa, *sb);
}

// Contacts of a pair the filters now refuse are dropped at once, not left to go stale.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (gWorld && !gWorld->objectsMayTouch(a, b)) {
        // The algorithm holds the pair's contacts. Its memory belongs to the dispatcher, so it is
        // destroyed and given back in two steps, and the pointer must then be cleared: if the pair
        // is allowed again later, Bullet makes a new algorithm only where it finds none.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The facts the broadphase filter needs, in one form for both kinds of tagged object: how it
// moves, whether it is a trigger, and the body it belongs to or follows.
struct PairSide {
    Kind kind = Kind::Static;
    bool trigger = false;
    const BodyState* body = nullptr;
};

// The user index must be read first, as it decides what the user pointer may be cast to. A body's
// object is never a trigger, since its triggers have objects of their own. An object with neither
// tag counts as a static solid.
PairSide sideOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kStandaloneObject) {
        auto* s = static_cast<const ColliderState*>(o->getUserPointer());
        return {s->kind, s->isTrigger, s->body};
    }
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyState*>(o->getUserPointer());
        return {b->kinematic ? Kind::Kinematic : Kind::Dynamic, false, b};
    }
    return {};
}

// Written as !(x > 0) so that NaN also ends in no damping. With drag 1 and dt 0.02 the result is 1
// - 1.02^-50, about 0.63; Bullet then scales velocity by 0.37^0.02, about 0.98, which is 1 / 1.02.
float dampingFor(float drag, float dt) {
    if (!(drag > 0) || !(dt > 0)) return 0;
    // Bullet scales velocity by (1 - d)^dt per step; this makes that 1 / (1 + drag·dt).
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// A root has depth 0 and each parent above adds one, so a parent's depth is always below its
// child's. sortBodies relies on this.
int depthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

// Placements within a body are products of transforms, noisy in the last bits: only a real
// change should wake the body and recompute its mass.
bool nearlySameTransform(const btTransform& a, const btTransform& b) {
    // Compared as squared lengths, per origin and per row of the rotation, to avoid square roots.
    // A shift of 0.000005 counts as the same place, one of 0.00002 does not.
    constexpr btScalar kEpsilon = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEpsilon * kEpsilon) return false;
    for (int i = 0; i < 3; ++i) {
        if ((a.getBasis()[i] - b.getBasis()[i]).length2() > kEpsilon * kEpsilon) return false;
    }
    return true;
}

// Used as weights when updateBodyMass averages the centres of several colliders, so only the
// ratios between volumes matter.
btScalar volumeOf(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        // getHalfHeight covers only the straight part; the two caps together make one sphere.
        // Radius 0.5 with half height 0.5 gives about 0.785 + 0.524 = 1.31.
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            btScalar r = c.getRadius();
            return SIMD_PI * r * r * (2 * c.getHalfHeight()) + 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        // Meshes are weighed by their bounding box. A flat mesh has a box of no volume, so the
        // floor keeps the sum of weights above zero for the division in updateBodyMass.
        default: {
            btVector3 lo, hi;
            shape.getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 d = hi - lo;
            return std::max<btScalar>(d.x() * d.y() * d.z(), 1e-6f);
        }
    }
}

// What a shape is built from that lives on the collider itself (the scale comes from its transform).
ShapeKey fieldKeyOf(const Collider& c) {
    // Slots a kind does not use keep their defaults, so two keys of one collider can be compared
    // whole. A mesh is represented by its version number alone: changed triangles are noticed when
    // that number changes, not by comparing them.
    ShapeKey k;
    k.center = c.center;
    switch (c.shapeKind()) {
        case Collider::Shape::Box: k.dims = static_cast<const BoxCollider&>(c).size; break;
        case Collider::Shape::Sphere: k.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0}; break;
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            k.dims = {cap.radius, cap.height, float(cap.direction)};
            break;
        }
        case Collider::Shape::Mesh: k.meshVersion = static_cast<const MeshCollider&>(c).meshVersion(); break;
        case Collider::Shape::Character: {
            const auto& cc = static_cast<const CharacterController&>(c);
            k.dims = {cc.radius, cc.height, 0};
            break;
        }
    }
    return k;
}

// The full key, compared when a transform has moved. The per-step check in fieldsEdited uses
// fieldKeyOf instead, so it need not read any transform.
ShapeKey keyOf(const Collider& c) {
    ShapeKey k = fieldKeyOf(c);
    if (c.shapeKind() != Collider::Shape::Character) k.scale = c.transform().lossyScale();  // characters are unscaled
    return k;
}

// Where the shape sits in the world: its object's placement moved by the scaled centre.
void worldPlacement(const Collider& c, Vec3& origin, Quat& rotation) {
    const Transform& t = c.transform();
    rotation = t.rotation();
    if (c.shapeKind() == Collider::Shape::Character) {
        // A character's centre offset turns with its object but is not scaled, matching its
        // unscaled capsule, while the capsule itself never tilts.
        origin = t.position() + rotation * c.center;
        rotation = Quat(1, 0, 0, 0);  // always upright
    } else {
        // A mesh has no use for the centre, as its vertices are already relative to the object.
        origin = c.shapeKind() == Collider::Shape::Mesh ? t.position() : t.transformPoint(c.center);
    }
}

btTransform worldPlacement(const Collider& c) {
    Vec3 origin;
    Quat rotation;
    worldPlacement(c, origin, rotation);
    return toBt(origin, rotation);
}

btTransform objectPlacement(const Transform& t) { return toBt(t.position(), t.rotation()); }

// A solid collider's placement in its body's object frame (unscaled).
btTransform placementInBody(const Collider& c, const BodyState& body) {
    const Transform& bodyTransform = body.rigidbody->transform();
    // On the body's own object the rotation cancels out, so the offset is worked out directly and
    // carries no rounding noise. A centre of (0, 1, 0) at scale 2 gives (0, 2, 0). Colliders
    // further down go through world space and back.
    if (&c.transform() == &bodyTransform) {
        Vec3 offset = c.shapeKind() == Collider::Shape::Mesh ? Vec3(0) : c.center * bodyTransform.lossyScale();
        return btTransform(btQuaternion::getIdentity(), toBt(offset));
    }
    return objectPlacement(bodyTransform).inverse() * worldPlacement(c);
}

}  // namespace

// A solid collider on a body has no object of its own and answers with the body's, shared by all
// its solids. The result is null for a collider that was left out for want of a usable shape.
btCollisionObject* objectOf(ColliderState& s) {
    if (s.object) return s.object.get();
    return s.body ? s.body->body.get() : nullptr;
}

// ---- Filters --------------------------------------------------------------------------------

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    return btCollisionDispatcher::needsCollision(a, b) && world_.objectsMayTouch(a, b);
}

bool FilteringDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
    return btCollisionDispatcher::needsResponse(a, b) && world_.objectsMayTouch(a, b);
}

// Which pairs Bullet tracks at all: something must move, and two non-dynamic colliders
// only meet when one is a trigger. A body never meets its own triggers.
bool BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    PairSide a = sideOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    PairSide b = sideOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // This has to come first: a trigger following a dynamic body is itself marked dynamic, so the
    // next line would pair it with its own body.
    if (a.body && a.body == b.body) return false;
    if (a.kind == Kind::Dynamic || b.kind == Kind::Dynamic) return true;
    if (a.kind == Kind::Static && b.kind == Kind::Static) return false;
    // Here neither side is dynamic and at least one is kinematic. A character and a wall are
    // therefore not paired, while a character and a static trigger are.
    return a.trigger || b.trigger;
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ColliderState* s =
        o && o->getUserIndex() == kStandaloneObject ? static_cast<const ColliderState*>(o->getUserPointer()) : nullptr;
    // Only still, solid, standalone colliders take the path below. Triggers, characters and bodies
    // have to stay among the moving proxies to be searched against the still ones.
    if (!s || s->kind != Kind::Static || s->isTrigger) {
        btDbvtBroadphase::setAabb(proxy, lo, hi, dispatcher);
        return;
    }
    // A fresh proxy starts among the moving ones and, as it is not restaged here, joins the
    // still ones when its stage comes round, as a proxy left alone does.
    auto* p = static_cast<btDbvtProxy*>(proxy);
    // A proxy whose stage equals STAGECOUNT sits in the second tree, the one for still proxies.
    // The leaf must be updated in the tree that holds it.
    btDbvt& set = m_sets[p->stage == STAGECOUNT ? 1 : 0];
    btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);  // update() grows it by the margin
    // A leaf a little larger than its box is moved only when the box leaves it, as Bullet
    // does for the proxies it moves itself; one the box has jumped clear of is fitted to it.
    constexpr btScalar kLeafMargin = 0.05f;
    // The first update() returns false when the leaf still contains the box. With a leaf spanning
    // -0.05 to 1.05, a box moving from 0..1 to 0.03..1.03 leaves the tree untouched. The second
    // form returns nothing and always refits, so the comma supplies true.
    const bool moved = Intersect(p->leaf->volume, box) ? set.update(p->leaf, box, btVector3(0, 0, 0), kLeafMargin)
                                                       : (set.update(p->leaf, box), true);
    // The exact bounds are stored even when the leaf did not change, because indexObject and
    // reindex copy them from the proxy into the ray grid.
    p->m_aabbMin = lo;
    p->m_aabbMax = hi;
    // Pairs the collider has left are found and dropped by the step's clean-up pass.
    if (moved) m_needcleanup = true;
}

// Reads only one row of the layer matrix, which works because ignoreLayerCollision keeps the
// matrix symmetric. An ignored pair is listed on both colliders, so if either list is empty the
// hash lookup can be skipped, as it is for colliders that ignore nothing.
bool WorldImpl::collidersMayTouch(const ColliderState& a, const ColliderState& b) const {
    int la = a.owner->layer();
    int lb = b.owner->layer();
    if ((layerMatrix[la] & layerBit(lb)) == 0) return false;
    if (!a.ignoring.empty() && !b.ignoring.empty() && ignoredPairs.count(pairKey(a.id, b.id))) return false;
    return true;
}

// Pairs with a body in them are filtered per collider inside the compound.
bool WorldImpl::objectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
    if (a->getUserIndex() != kStandaloneObject || b->getUserIndex() != kStandaloneObject) return true;
    return collidersMayTouch(*static_cast<const ColliderState*>(a->getUserPointer()),
                             *static_cast<const ColliderState*>(b->getUserPointer()));
}

// Turns an object and a contact's child index into the collider that was touched. It depends on a
// body's solids being in the same order as its compound's children, which placeCollider and detach
// maintain. Null means the object has no record or the body has no solid collider.
ColliderState* WorldImpl::resolve(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kStandaloneObject) return static_cast<ColliderState*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyState*>(object->getUserPointer());
    if (b->solids.empty()) return nullptr;
    // A mesh inside a compound reports its triangle, not its child: fall back to the first.
    if (childIndex < 0 || childIndex >= int(b->solids.size())) childIndex = 0;
    return b->solids[childIndex];
}

// Drops the contacts Bullet holds for the pair but leaves the pair itself listed, so the filters
// are asked about it again in the next step. Objects that are not in the world have no broadphase
// handle and are passed over.
void WorldImpl::cleanPair(btCollisionObject* a, btCollisionObject* b) {
    if (!a || !b || !a->getBroadphaseHandle() || !b->getBroadphaseHandle()) return;
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    if (btBroadphasePair* pair = cache->findPair(a->getBroadphaseHandle(), b->getBroadphaseHandle())) {
        cache->cleanOverlappingPair(*pair, &dispatcher);
    }
}

// Each ignored pair is held in three places: the set and both colliders' lists. All three are
// cleared here, so that no other collider keeps a pointer to a record about to be destroyed.
void WorldImpl::forgetIgnoredPairsOf(ColliderState& s) {
    for (ColliderState* other : s.ignoring) {
        ignoredPairs.erase(pairKey(s.id, other->id));
        std::erase(other->ignoring, &s);
    }
    s.ignoring.clear();
}

// ---- The world ------------------------------------------------------------------------------

WorldImpl::WorldImpl(PhysicsWorld& owner_)
    : owner(owner_),
      dispatcher(&config, *this),
      world(&dispatcher, &broadphase, &solver, &config) {
    assert(!gWorld && "one physics world at a time");
    gWorld = this;
    gCompoundChildShapePairCallback = childShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = childShapesMayTouch;
    dispatcher.setNearCallback(nearCallback);
    // Set while the world is still empty, so that no pair can be formed before the filter is in
    // place.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&broadphaseFilter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders are few to move: they refresh their bounds themselves when moved.
    world.setForceUpdateAllAabbs(false);
    // New pairs are looked for once a step, tree against tree, not one moved proxy at a time:
    // a crowd of soldiers moves thousands of hit boxes a step, and one at a time grows with
    // the square of how tightly they stand.
    broadphase.m_deferedcollide = true;
    // Bit b of row a says that layers a and b may touch; at first all may.
    for (LayerMask& m : layerMatrix) m = kAllLayers;
    querySphereObject.setCollisionShape(&querySphere);
    Transform::setMoveListener(this);
}

// The records are declared after the Bullet world and so are destroyed before it. Their objects
// have to leave the world here, or Bullet's destructor would walk pointers to freed objects.
// Clearing state_ makes a component that is torn down later find no record, so removeCollider and
// removeBody return at once.
WorldImpl::~WorldImpl() {
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        if (Transform* t = b->watched.get()) t->removeMoveWatch();
        b->rigidbody->state_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->object) world.removeCollisionObject(c->object.get());
        if (Transform* t = c->watched.get()) t->removeMoveWatch();
        c->collider->state_ = nullptr;
    }
    Transform::setMoveListener(nullptr);
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    gWorld = nullptr;
}

// The nearest body at or above the collider owns it. A Rigidbody without a record is passed over,
// so the collider then goes to the next one up, or stands alone. Characters never belong to a
// body.
BodyState* WorldImpl::ownerBodyOf(const Collider& c) const {
    if (c.shapeKind() == Collider::Shape::Character) return nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (Rigidbody* r = t->gameObject().getComponent<Rigidbody>(); r && r->state_) return r->state_;
    }
    return nullptr;
}

// Rebuilds the shape from the collider's current fields and scale, and returns false when a mesh
// has nothing usable. The caller must have detached the collider first, because the old shape is
// destroyed here while an object or compound could still point at it.
bool WorldImpl::buildShape(ColliderState& s) {
    Collider& c = *s.collider;
    s.key = keyOf(c);
    // Released from the outside in: the scaled shape refers to the tree, and the tree to the
    // array.
    s.shape.reset();
    s.meshTree.reset();
    s.meshArray.reset();
    // Mirrored scales are made positive for sizes. The mesh case below uses the signed scale, so a
    // mirrored mesh stays mirrored.
    const Vec3 scale = glm::abs(s.key.scale);
    const float largest = std::max({scale.x, scale.y, scale.z});
    auto positive = [](float v) { return std::max(v, 1e-4f); };
    switch (c.shapeKind()) {
        case Collider::Shape::Box: {
            btVector3 half = toBt(glm::abs(static_cast<BoxCollider&>(c).size) * scale * 0.5f);
            half.setValue(positive(half.x()), positive(half.y()), positive(half.z()));
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet keeps its margin inside the box; thin boxes need a thinner one.
            box->setMargin(std::min<btScalar>(0.04f, half.minAxis() == 0 ? half.x() : half[half.minAxis()] * 0.5f));
            s.shape = std::move(box);
            break;
        }
        // A sphere cannot be stretched, so it takes the largest of the three scales.
        case Collider::Shape::Sphere:
            s.shape = std::make_unique<btSphereShape>(positive(static_cast<SphereCollider&>(c).radius * largest));
            break;
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction, 0, 2);
            float across = 0;
            for (int i = 0; i < 3; ++i) {
                if (i != axis) across = std::max(across, scale[i]);
            }
            // The radius follows the larger scale across the axis and the height follows the scale
            // along it. Radius 0.5, height 2, direction 1 and scale (1, 3, 2) give r = 1 and h =
            // 6, and Bullet is passed 6 - 2 = 4, as it counts the straight part only. A height
            // below the diameter ends as a ball.
            float r = positive(cap.radius * across);
            float h = std::max(cap.height * scale[axis], 2 * r);
            if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, h - 2 * r);
            else if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, h - 2 * r);
            else s.shape = std::make_unique<btCapsuleShapeZ>(r, h - 2 * r);
            break;
        }
        case Collider::Shape::Character: {
            auto& cc = static_cast<CharacterController&>(c);
            float r = positive(cc.radius);
            s.shape = std::make_unique<btCapsuleShape>(r, std::max(cc.height, 2 * r) - 2 * r);
            break;
        }
        case Collider::Shape::Mesh: {
            auto& mesh = static_cast<MeshCollider&>(c);
            // Returning here leaves the shape null. The record stays, but nothing enters the world
            // until an edit lets the shape be built.
            if (mesh.triangles.size() < 3 || mesh.vertices.empty()) return false;
            for (std::uint32_t index : mesh.triangles) {
                if (index >= mesh.vertices.size()) {
                    Log::error("MeshCollider on '" + c.gameObject().path() + "': triangles: index " +
                               std::to_string(index) + " is past the " + std::to_string(mesh.vertices.size()) +
                               " vertices; the collider is left out");
                    return false;
                }
            }
            s.meshVertices.clear();
            for (const Vec3& v : mesh.vertices) s.meshVertices.insert(s.meshVertices.end(), {v.x, v.y, v.z});
            // Indices that do not fill a last triangle are dropped: of 8 indices, 8 % 3 = 2 go and
            // 6 remain.
            s.meshIndices.assign(mesh.triangles.begin(), mesh.triangles.end() - mesh.triangles.size() % 3);
            // Bullet reads the vertices and indices in place, so both vectors must stay unchanged
            // for as long as the array and the tree exist.
            s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                int(s.meshIndices.size() / 3), s.meshIndices.data(), int(3 * sizeof(int)),
                int(mesh.vertices.size()), s.meshVertices.data(), int(3 * sizeof(btScalar)));
            s.meshTree = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
            s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(s.meshTree.get(), toBt(s.key.scale));
            break;
        }
    }
    // childShapesMayTouch finds the collider through this pointer when two compounds, or a
    // compound and a single shape, meet.
    s.shape->setUserPointer(&s);
    s.shapeType = s.shape->getShapeType();
    if (s.shapeType == BOX_SHAPE_PROXYTYPE) {
        s.shapeDims = static_cast<const btBoxShape&>(*s.shape).getHalfExtentsWithMargin();
    } else if (s.shapeType == SPHERE_SHAPE_PROXYTYPE) {
        s.shapeDims.setValue(static_cast<const btSphereShape&>(*s.shape).getRadius(), 0, 0);
    } else if (s.shapeType == CAPSULE_SHAPE_PROXYTYPE) {
        // Bullet gives capsules along X, Y and Z one shape type, so the axis has to be stored with
        // the radius and half length.
        const auto& capsule = static_cast<const btCapsuleShape&>(*s.shape);
        s.shapeDims.setValue(capsule.getRadius(), capsule.getHalfHeight(), btScalar(capsule.getUpAxis()));
    }
    return true;
}

// Gives a collider an object of its own and puts it in the world. The shape, the kind and the
// trigger flag must be settled beforehand, as the collision flags, the activation state and the
// broadphase filter all depend on them.
void WorldImpl::addStandalone(ColliderState& s) {
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&s);
    o.setUserIndex(kStandaloneObject);
    // A trigger that follows a dynamic body is kinematic to Bullet as well, since its transform
    // moves it and not the solver.
    int flags = s.kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static objects sleep, as Bullet's own static bodies do: nothing refreshes their bounds
    // each step, and sleeping pairs of them are never tested.
    o.setActivationState(s.kind == Kind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    // The placement is remembered in the form syncCollider compares, so a collider that has not
    // moved is skipped without building a Bullet transform.
    worldPlacement(*s.collider, s.placedOrigin, s.placedRotation);
    s.lastPlacement = toBt(s.placedOrigin, s.placedRotation);
    o.setWorldTransform(s.lastPlacement);
    o.setInterpolationWorldTransform(s.lastPlacement);
    world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Must follow addCollisionObject, which creates the broadphase proxy that the grid's bounds
    // are copied from.
    indexObject(o, s.ray);
}

// Takes the collider out of the world and off its body but keeps its record, shape and ignored
// pairs, so that placeCollider can put it back. Detaching one that is already detached does
// nothing.
void WorldImpl::detach(ColliderState& s) {
    if (s.object) {
        unindex(s.ray);
        world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    if (BodyState* b = s.body) {
        if (s.childIndex >= 0) {
            int i = s.childIndex;
            b->compound->removeChildShapeByIndex(i);  // the last child moves into its place
            // The list repeats the compound's own swap, so child indices keep matching. Removing
            // child 1 of 4 puts the former child 3 at index 1. If the collider is itself the last,
            // its index is reset at the end.
            b->solids[i] = b->solids.back();
            b->solids[i]->childIndex = i;
            b->solids.pop_back();
            b->massDirty = true;
        } else {
            std::erase(b->triggers, &s);
        }
    }
    s.body = nullptr;
    s.childIndex = -1;
}

// Adds a collider to the world or, if it already has a record, rebuilds it in place. The record's
// address, id and slot survive a rebuild, so ignored pairs stay valid and a touch that continues
// is not reported as new.
void WorldImpl::placeCollider(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) {
        colliders.push_back(std::make_unique<ColliderState>());
        s = colliders.back().get();
        s->slot = colliders.size() - 1;
        placedFields.emplace_back();
        s->collider = &c;
        s->owner = &c.gameObject();
        s->id = c.instanceId();
        s->watched = &c.transform();
        c.transform().addMoveWatch();
        c.state_ = s;
    } else {
        detach(*s);
    }
    s->isTrigger = c.isTrigger && c.shapeKind() != Collider::Shape::Character;
    const bool built = buildShape(*s);
    // Stored even when building failed, so a bad mesh is not tried and logged again every step,
    // only after it is edited.
    placedFields[s->slot] = {&c, fieldKeyOf(c), s->isTrigger};
    if (!built) return;  // nothing to collide with: kept, inert
    BodyState* body = ownerBodyOf(c);
    s->body = body;
    if (body && !s->isTrigger) {
        // Kept in the frame of the body's object. updateBodyMass later turns it into the child's
        // place relative to the centre of mass, which is why the mass is marked dirty.
        s->lastPlacement = placementInBody(c, *body);
        s->childIndex = body->compound->getNumChildShapes();
        body->compound->addChildShape(s->lastPlacement, s->shape.get());
        body->solids.push_back(s);
        body->massDirty = true;
        return;
    }
    if (body) {
        body->triggers.push_back(s);
        // The filter then treats the trigger as it treats the body: one on a dynamic body meets
        // everything, one on a kinematic body meets dynamic things and other triggers, for
        // instance.
        s->kind = body->kinematic ? Kind::Kinematic : Kind::Dynamic;
    } else {
        s->kind = c.shapeKind() == Collider::Shape::Character ? Kind::Kinematic : Kind::Static;
    }
    addStandalone(*s);
}

// The record and its placed fields are removed in the same way, by moving the last entry into the
// gap. The two lists must stay parallel, as syncAll uses one index for both.
void WorldImpl::removeCollider(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) return;
    detach(*s);
    forgetIgnoredPairsOf(*s);
    if (Transform* t = s->watched.get()) t->removeMoveWatch();
    std::size_t slot = s->slot;
    colliders[slot] = std::move(colliders.back());
    colliders[slot]->slot = slot;
    colliders.pop_back();
    placedFields[slot] = placedFields.back();
    placedFields.pop_back();
    c.state_ = nullptr;
}

// Makes the record and the Bullet body but does not add it to the world. That happens in
// updateBodyMass at the end of flush(), once the body's colliders are in its compound.
void WorldImpl::createBody(Rigidbody& r) {
    bodies.push_back(std::make_unique<BodyState>());
    BodyState& b = *bodies.back();
    b.slot = bodies.size() - 1;
    b.rigidbody = &r;
    b.id = r.instanceId();
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    // Mass and inertia are placeholders until updateBodyMass. There is no motion state, so poses
    // pass only through the sync and writeBack.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    b.kinematic = r.isKinematic;
    b.depth = depthOf(r.transform());
    b.watched = &r.transform();
    r.transform().addMoveWatch();
    r.state_ = &b;
    bodiesNeedSorting = true;
    // Colliders already in the world below this body now belong to it.
    for (Collider* c : r.gameObject().getComponentsInChildren<Collider>()) {
        // Colliders under a nearer body further down keep that one, and those without a record are
        // not in the world yet.
        if (c->state_ && ownerBodyOf(*c) == &b) enqueue(*c);
    }
}

// The colliders outlive the body: they are queued again, and the next flush gives them to a body
// further up or lets them stand alone. The body pointers are cleared here because the record is
// destroyed below, and detach would otherwise follow them.
void WorldImpl::removeBody(Rigidbody& r) {
    BodyState* b = r.state_;
    if (!b) return;
    if (b->inWorld) {
        unindex(b->ray);
        world.removeRigidBody(b->body.get());
    }
    for (ColliderState* s : b->solids) {
        s->body = nullptr;
        s->childIndex = -1;
        enqueue(*s->collider);
    }
    for (ColliderState* s : b->triggers) {
        if (s->object) {
            unindex(s->ray);
            world.removeCollisionObject(s->object.get());
        }
        s->object.reset();
        s->body = nullptr;
        enqueue(*s->collider);
    }
    if (Transform* t = b->watched.get()) t->removeMoveWatch();
    std::size_t slot = b->slot;
    bodies[slot] = std::move(bodies.back());
    bodies[slot]->slot = slot;
    bodies.pop_back();
    // Moving the last body into the gap can put a child before its parent.
    bodiesNeedSorting = true;
    r.state_ = nullptr;
}

// The body leaves the world because the broadphase filter judges a pair when it is formed, so the
// pairs made for the old kind have to go. Velocities are cleared so that none carries over into
// the new kind.
void WorldImpl::setKinematic(BodyState& b, bool kinematic) {
    b.kinematic = kinematic;
    btRigidBody& body = *b.body;
    if (b.inWorld) {
        unindex(b.ray);
        world.removeRigidBody(&body);
    }
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    for (ColliderState* s : b.triggers) s->kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    b.massDirty = true;
    b.inWorld = false;  // updateBodyMass adds it back with fresh pairs
}

// Passes on only what differs from the values last given to Bullet, or everything when forced. It
// can take the body out of the world or mark its mass dirty, so syncBody checks both straight
// afterwards.
void WorldImpl::applyBodySettings(BodyState& b, bool force) {
    Rigidbody& r = *b.rigidbody;
    btRigidBody& body = *b.body;
    if (r.isKinematic != b.kinematic) setKinematic(b, r.isKinematic);
    if (force || r.mass != b.mass) {
        b.mass = r.mass;
        b.massDirty = true;
    }
    float step = lastStepSeconds;
    // The damping value depends on the step length as well as the drag, so a changed step also has
    // to refresh it.
    if (force || r.drag != b.drag || r.angularDrag != b.angularDrag || step != b.dampingStep) {
        b.drag = r.drag;
        b.angularDrag = r.angularDrag;
        b.dampingStep = step;
        body.setDamping(dampingFor(r.drag, step), dampingFor(r.angularDrag, step));
    }
    if (force || r.useGravity != b.useGravity) {
        b.useGravity = r.useGravity;
        // The flag keeps Bullet's own gravity updates off this body; the acceleration it already
        // has must be cleared separately.
        int flags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        body.setFlags(r.useGravity ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(r.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    }
    if (force || r.freezeRotation != b.freezeRotation) {
        b.freezeRotation = r.freezeRotation;
        body.setAngularFactor(r.freezeRotation ? 0 : 1);
        if (r.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    }
}

// Centre of mass and inertia from the solid colliders, then the body goes (back) into the
// world where its object stands.
void WorldImpl::updateBodyMass(BodyState& b) {
    // A body about to join the world gets every setting afresh. That marks the mass dirty, so the
    // mark is cleared only afterwards.
    if (!b.inWorld) applyBodySettings(b, true);
    b.massDirty = false;
    btCompoundShape& compound = *b.compound;
    const int n = int(b.solids.size());
    float mass = std::max(b.rigidbody->mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (n == 1) {
        // With one collider the body's frame is the collider's own, where the inertia of a box,
        // sphere or capsule is diagonal as Bullet requires. The child then sits at the identity.
        b.principal = b.solids[0]->lastPlacement;
        compound.updateChildTransform(0, btTransform::getIdentity(), false);
        compound.recalculateLocalAabb();
        b.solids[0]->shape->calculateLocalInertia(mass, inertia);
    } else if (n > 1) {
        btVector3 centroid(0, 0, 0);
        btScalar total = 0;
        for (ColliderState* s : b.solids) {
            btScalar v = volumeOf(*s->shape);
            centroid += s->lastPlacement.getOrigin() * v;
            total += v;
        }
        // The centre is the average of the colliders' origins weighted by volume: volumes 1 and 3
        // at x = 0 and x = 4 give x = 3. The total cannot be zero, as buildShape and volumeOf keep
        // sizes above it.
        b.principal = btTransform(btQuaternion::getIdentity(), centroid / total);
        btTransform toBody = b.principal.inverse();
        for (int i = 0; i < n; ++i) compound.updateChildTransform(i, toBody * b.solids[i]->lastPlacement, false);
        // The children were moved without refreshing the compound's bounds, so this is done once
        // for all. It must come before the inertia, which Bullet takes from those bounds for a
        // compound.
        compound.recalculateLocalAabb();
        compound.calculateLocalInertia(mass, inertia);
    } else {
        b.principal.setIdentity();
        inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a 0.5 m ball's
    }
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
    } else {
        body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    const Transform& t = b.rigidbody->transform();
    // A new centre of mass moves Bullet's frame even though the object stands still, so the world
    // transform is always set again. Setting the interpolation transform as well keeps the jump
    // from being read as motion.
    btTransform placement = objectPlacement(t) * b.principal;
    body.setWorldTransform(placement);
    body.setInterpolationWorldTransform(placement);
    // Recorded so that the next syncBody does not take this pose for a teleport.
    b.writtenPosition = t.position();
    b.writtenRotation = t.rotation();
    if (!b.inWorld) {
        world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        indexObject(body, b.ray);
        // Adding gives the body the world's gravity; keep it off where asked.
        if (!b.useGravity) body.setGravity(btVector3(0, 0, 0));
        // Bullet ignores setActivationState on an object that may not deactivate, so a body that
        // was kinematic needs the forced call to become an ordinary active one.
        if (b.kinematic) body.setActivationState(DISABLE_DEACTIVATION);
        else body.forceActivationState(ACTIVE_TAG);
    } else {
        refreshBounds(body, b.ray);
        body.activate(true);
    }
}

// writeBack needs parents first: writing a parent also carries its children along, and each
// child's own pose must then be written over that. Slots are renumbered because removeBody finds a
// body by its slot.
void WorldImpl::sortBodies() {
    bodiesNeedSorting = false;
    for (auto& b : bodies) b->depth = depthOf(b->rigidbody->transform());
    std::stable_sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) { return x->depth < y->depth; });
    for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
}

// Bodies are made before colliders are placed, so a collider queued together with its body finds
// it in ownerBodyOf. Colliders that createBody queues are handled in the same pass. Entries that
// have since been destroyed or disabled are skipped.
void WorldImpl::flush() {
    while (hasPending()) {
        for (std::size_t i = 0; i < pendingBodies.size(); ++i) {
            Rigidbody* r = pendingBodies[i].get();
            if (r && r->isActiveAndEnabled() && !r->state_) createBody(*r);
        }
        pendingBodies.clear();
        // A collider may be listed twice (enabled again, or taken by a new body): it is placed
        // once, where it was listed last. Sorting finds the repeats in a scene's worth at once.
        flushing.clear();
        for (std::size_t i = 0; i < pendingColliders.size(); ++i) {
            if (Collider* c = pendingColliders[i].get()) flushing.push_back({c, i});
        }
        pendingColliders.clear();
        // For the list A, B, A the orders are 0, 1, 2. Sorting by collider, latest first, puts A2
        // before A0, unique() keeps A2 and B1, and the sort by order below places B, then A.
        std::sort(flushing.begin(), flushing.end(), [](const PendingCollider& x, const PendingCollider& y) {
            return x.collider != y.collider ? x.collider < y.collider : x.order > y.order;
        });
        flushing.erase(std::unique(flushing.begin(), flushing.end(),
                                   [](const PendingCollider& x, const PendingCollider& y) {
                                       return x.collider == y.collider;
                                   }),
                       flushing.end());
        std::sort(flushing.begin(), flushing.end(),
                  [](const PendingCollider& x, const PendingCollider& y) { return x.order < y.order; });
        for (const PendingCollider& p : flushing) {
            if (p.collider->isActiveAndEnabled()) placeCollider(*p.collider);
        }
    }
    // Runs after all colliders are placed, so a body with many of them has its mass worked out
    // once.
    for (auto& b : bodies) {
        if (b->massDirty || !b->inWorld) updateBodyMass(*b);
    }
}

// ---- The ray grids ---------------------------------------------------------------------------

void WorldImpl::indexObject(btCollisionObject& o, RayGrid::Handle& handle) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    // Without a proxy there are no bounds to list, and the handle stays as it was.
    if (!p) return;
    auto* standalone =
        o.getUserIndex() == kStandaloneObject ? static_cast<ColliderState*>(o.getUserPointer()) : nullptr;
    handle = rayGrid.insert(&o, standalone, p->m_aabbMin, p->m_aabbMax);
}

void WorldImpl::unindex(RayGrid::Handle& handle) {
    // Harmless on an object that is not listed. The handle is reset so a second call cannot remove
    // an entry the grid has since given to something else.
    if (handle == RayGrid::kNone) return;
    rayGrid.remove(handle);
    handle = RayGrid::kNone;
}

void WorldImpl::reindex(btCollisionObject& o, RayGrid::Handle handle) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    if (handle != RayGrid::kNone && p) rayGrid.update(handle, p->m_aabbMin, p->m_aabbMax);
}

// Bullet's step moves bodies; everything else moves in the sync or a character's move.
void WorldImpl::reindexBodies() {
    for (auto& b : bodies) {
        // Sleeping bodies have not moved, so their entries are still right.
        if (b->inWorld && b->body->isActive()) reindex(*b->body, b->ray);
    }
}

// ---- The step -------------------------------------------------------------------------------

bool WorldImpl::fieldsEdited(const PlacedFields& placed) const {
    // The trigger test has to match the one in placeCollider, where characters never count as
    // triggers. If the two differed, such a collider would be rebuilt every step.
    const Collider& c = *placed.collider;
    bool trigger = c.isTrigger && c.shapeKind() != Collider::Shape::Character;
    return trigger != placed.isTrigger || !(fieldKeyOf(c) == placed.fields);
}

void WorldImpl::transformMoved(Transform& t) { movedTransforms.emplace_back(&t); }

void WorldImpl::syncMoved() {
    // Syncing moves no transform, but re-placing a collider may; those join this same pass.
    for (std::size_t i = 0; i < movedTransforms.size(); ++i) {
        Transform* t = movedTransforms[i].get();
        if (!t) continue;
        t->moveHeard();
        const auto& components = t->gameObject().components();
        for (std::size_t k = 0; k < components.size(); ++k) {
            Component* component = components[k].get();
            if (auto* c = detail::componentAs<Collider>(component)) {
                if (c->state_) syncCollider(*c->state_);
            } else if (auto* r = detail::componentAs<Rigidbody>(component); r && r->state_) {
                // A body is only marked here. syncBody acts on the mark after all colliders are
                // synced, so it sees their final placements.
                r->state_->transformMoved = true;
            }
        }
    }
    movedTransforms.clear();
}

void WorldImpl::syncCollider(ColliderState& s) {
    Collider& c = *s.collider;
    bool trigger = c.isTrigger && c.shapeKind() != Collider::Shape::Character;
    // Changes of scale are noticed here, since the per-step field check leaves scale out. They
    // need a new shape, not just a new placement.
    if (trigger != s.isTrigger || !(keyOf(c) == s.key)) {
        placeCollider(c);
        return;
    }
    if (!s.shape) return;
    if (s.object) {
        Vec3 origin;
        Quat rotation;
        worldPlacement(c, origin, rotation);
        // An exact comparison is enough, because both sides come from the same calculation and an
        // unmoved transform gives identical values.
        if (origin != s.placedOrigin || rotation != s.placedRotation) {
            s.placedOrigin = origin;
            s.placedRotation = rotation;
            btTransform w = toBt(origin, rotation);
            s.lastPlacement = w;
            s.object->setWorldTransform(w);
            world.updateSingleAabb(s.object.get());
            reindex(*s.object, s.ray);
        }
    } else if (s.body) {
        btTransform p = placementInBody(c, *s.body);
        if (!nearlySameTransform(p, s.lastPlacement)) {
            s.lastPlacement = p;
            // The compound is not touched yet; updateBodyMass moves the child along with the
            // centre of mass.
            s.body->massDirty = true;
        }
    }
}

// Bullet turns the change since the last step into the velocity that pushes others. A kinematic
// body that has stood still for a whole step (so Bullet already sees it at rest) sleeps: the step
// then skips it, which is most of what an idle soldier's hit boxes would cost. Moving wakes it.
void WorldImpl::syncKinematic(BodyState& b, const btTransform& placement) {
    btRigidBody& body = *b.body;
    // The interpolation transform is deliberately left at the old pose: the difference between the
    // two is where Bullet gets the velocity from. Compare the teleport in syncBody, which sets
    // both.
    if (!(placement == body.getWorldTransform())) {
        body.setWorldTransform(placement);
        if (body.getActivationState() == ISLAND_SLEEPING) body.forceActivationState(DISABLE_DEACTIVATION);
        return;
    }
    if (body.getActivationState() == ISLAND_SLEEPING || !(body.getInterpolationWorldTransform() == placement)) return;
    // At rest but for rounding in Bullet's velocity from two equal placements.
    constexpr btScalar kAtRest = 1e-6f;
    if (body.getLinearVelocity().length2() > kAtRest * kAtRest || body.getAngularVelocity().length2() > kAtRest) return;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
}

// Brings one body up to date before Bullet steps. Settings come first, since they can take the
// body out of the world, and mass second, since it changes the frame that the placement below is
// built with.
void WorldImpl::syncBody(BodyState& b) {
    applyBodySettings(b, false);
    if (b.massDirty || !b.inWorld) updateBodyMass(b);
    btRigidBody& body = *b.body;
    const Transform& t = b.rigidbody->transform();
    const bool moved = b.transformMoved;
    b.transformMoved = false;
    if (b.kinematic) {
        // Asleep where its transform last put it: nothing to compare.
        if (moved || body.getActivationState() != ISLAND_SLEEPING) syncKinematic(b, objectPlacement(t) * b.principal);
    } else {
        Vec3 p = t.position();
        Quat q = t.rotation();
        // Compared with what writeBack last read from the transform, so the physics' own moves do
        // not count. Velocity is kept, as only the pose is replaced.
        if (p != b.writtenPosition || q != b.writtenRotation) {  // moved by code: a teleport
            btTransform placement = toBt(p, q) * b.principal;
            body.setWorldTransform(placement);
            body.setInterpolationWorldTransform(placement);
            body.activate(true);
            refreshBounds(body, b.ray);
            b.writtenPosition = p;
            b.writtenRotation = q;
        }
    }
    // collectTouches reports the speed at which things met, and after the step the solver has
    // already changed it.
    b.velocityBeforeStep = body.getLinearVelocity();
}

// Only colliders whose transforms moved are placed again; the rest only have their fields
// compared, which is what a collider that never moves costs a step. The comparing is a few
// instructions; waiting for each collider's memory is the rest, so colliders a few places
// ahead are asked for early.
void WorldImpl::syncAll() {
    flush();
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < placedFields.size(); ++i) {
        if (i + kAhead < placedFields.size()) __builtin_prefetch(placedFields[i + kAhead].collider);
        // Re-placing reuses the existing record, so neither list changes length and the index
        // stays good for both.
        if (fieldsEdited(placedFields[i])) placeCollider(*colliders[i]->collider);
    }
    syncMoved();
    flush();  // colliders re-placed for changed fields
    // Bodies come last because the passes above can mark a body's mass dirty or change its
    // colliders' placements.
    for (auto& b : bodies) syncBody(*b);
}

void WorldImpl::writeBack() {
    if (bodiesNeedSorting) sortBodies();
    for (auto& b : bodies) {
        btRigidBody& body = *b->body;
        if (b->kinematic || !b->inWorld || !body.isActive()) continue;
        // Undoes the offset that updateBodyMass applied. With the centre of mass at (0, 1, 0) in
        // the object's frame, an unrotated body at height 3 puts its object at height 2.
        btTransform placement = body.getWorldTransform() * b->principal.inverse();
        Transform& t = b->rigidbody->transform();
        t.setPositionAndRotation(toVec(placement.getOrigin()), toQuat(placement.getRotation()));
        // Read back what the transform holds so that only code's own moves look like teleports.
        b->writtenPosition = t.position();
        b->writtenRotation = t.rotation();
    }
}

namespace {

// The body's linear velocity from before the step. Colliders without a body, characters included,
// count as still.
Vec3 velocityOf(const ColliderState& s) {
    return s.body ? toVec(s.body->velocityBeforeStep) : Vec3(0);
}

Ref<Rigidbody> bodyOf(const ColliderState& s) { return s.body ? Ref<Rigidbody>(s.body->rigidbody) : nullptr; }

}  // namespace

// Merges Bullet's contact points into one touch per collider pair, then queues an event for each
// pair that was not touching after the previous step. Two bodies can yield several pairs, since
// each contact is resolved to the colliders inside them.
void WorldImpl::collectTouches() {
    touchingNext.clear();
    const int manifolds = dispatcher.getNumManifolds();
    std::size_t points = 0;
    // There cannot be more pairs than contact points, so this count sizes the table with at least
    // half its slots free. That guarantees find() ends; 20 points give 64 slots.
    for (int m = 0; m < manifolds; ++m) points += std::size_t(dispatcher.getManifoldByIndexInternal(m)->getNumContacts());
    touchTable.reset(points);
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            ColliderState* s0 = resolve(manifold->getBody0(), pt.m_index0);
            ColliderState* s1 = resolve(manifold->getBody1(), pt.m_index1);
            if (!s0 || !s1 || s0 == s1) continue;
            PairKey key = pairKey(s0->id, s1->id);
            bool aIsFirst = s0->id == key.a;
            std::uint32_t& slot = touchTable.find(key, touchingNext);
            // Zero marks a free slot, so the stored number is the index plus one. The reference
            // stays good while the list grows, because the table itself does not.
            if (slot == 0) {
                Touch fresh;
                fresh.key = key;
                fresh.a = aIsFirst ? s0 : s1;
                fresh.b = aIsFirst ? s1 : s0;
                fresh.minSeparation = pt.getDistance();
                touchingNext.push_back(fresh);
                slot = std::uint32_t(touchingNext.size());
            }
            Touch* touch = &touchingNext[slot - 1];
            touch->minSeparation = std::min(touch->minSeparation, pt.getDistance());
            // The manifold's normal points from body 1 toward body 0.
            btVector3 towardA = aIsFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            // The impulse adds up every point of the pair, including those past kMaxContacts, for
            // which no contact is stored.
            touch->impulseOnA += towardA * pt.getAppliedImpulse();
            if (touch->contactCount < Collision::kMaxContacts) {
                touch->contacts[touch->contactCount++] = ContactPoint{
                    toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), toVec(towardA),
                    pt.getDistance()};
            }
        }
    }
    // Sorting by id lets the next step search this list and makes the order of events independent
    // of Bullet's order of manifolds.
    std::sort(touchingNext.begin(), touchingNext.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

    events.clear();
    std::size_t kept = 0;
    for (Touch& t : touchingNext) {
        // Only the keys of the earlier list are read. Its collider pointers may belong to records
        // removed since, so they must not be followed.
        bool was = std::binary_search(touching.begin(), touching.end(), t,
                                      [](const Touch& x, const Touch& y) { return x.key < y.key; });
        // A pair first seen 0.02 apart is dropped and, not being kept, is judged afresh next step.
        // One that was already touching stays at that distance.
        if (!was && t.minSeparation > kTouchSeparation) continue;
        // Kept touches move down within the list. The write position never passes the read
        // position, so nothing unread is overwritten.
        touchingNext[kept++] = t;
        if (was) continue;
        Event e;
        e.a = t.a->collider;
        e.b = t.b->collider;
        e.trigger = t.a->isTrigger || t.b->isTrigger;
        if (!e.trigger) {
            Collision& forA = e.forA;
            forA.collider = e.b;
            forA.rigidbody = bodyOf(*t.b);
            forA.thisCollider = e.a;
            // The other side's velocity as seen from this one: if a falls at -5 onto a still b,
            // forA gets +5 upward and forB gets -5.
            forA.relativeVelocity = velocityOf(*t.b) - velocityOf(*t.a);
            forA.impulse = toVec(t.impulseOnA);
            forA.contactCount = t.contactCount;
            for (int i = 0; i < t.contactCount; ++i) forA.contacts[i] = t.contacts[i];
            Collision& forB = e.forB;
            forB = forA;
            forB.collider = e.a;
            forB.rigidbody = bodyOf(*t.a);
            forB.thisCollider = e.b;
            forB.relativeVelocity = -forA.relativeVelocity;
            forB.impulse = -forA.impulse;
            for (int i = 0; i < t.contactCount; ++i) forB.contacts[i].normal = -forB.contacts[i].normal;
        }
        events.push_back(e);
    }
    touchingNext.resize(kept);
    std::swap(touching, touchingNext);
}

// Events hold references rather than pointers, because a handler may destroy either collider. Both
// are checked again before each side is told.
void WorldImpl::deliverEvents() {
    auto deliver = [&](Collider& self, auto&& moment) {
        SceneObject* objects[2] = {&self.gameObject(), nullptr};
        // The object carrying the body hears of contacts on colliders below it, once only when the
        // collider sits on that same object.
        if (Rigidbody* r = self.attachedRigidbody(); r && &r->gameObject() != objects[0]) objects[1] = &r->gameObject();
        for (SceneObject* o : objects) {
            if (!o) continue;
            receivers.clear();
            // The components are listed first, since a handler may add or remove some while the
            // loop runs. Those gone or disabled by their turn are skipped.
            for (const auto& c : o->components()) receivers.emplace_back(c.get());
            for (const Ref<Component>& c : receivers) {
                if (Component* live = c.get(); live && live->isActiveAndEnabled()) moment(*live);
            }
        }
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event& e = events[i];
        if (e.trigger) {
            if (e.a && e.b) deliver(*e.a, [&](Component& c) { if (e.b) c.onTriggerEnter(*e.b); });
            if (e.a && e.b) deliver(*e.b, [&](Component& c) { if (e.a) c.onTriggerEnter(*e.a); });
        } else {
            if (e.a && e.b) deliver(*e.a, [&](Component& c) { c.onCollisionEnter(e.forA); });
            if (e.a && e.b) deliver(*e.b, [&](Component& c) { c.onCollisionEnter(e.forB); });
        }
    }
    events.clear();
    receivers.clear();
}

}  // namespace physics_detail

// ---- PhysicsWorld ------------------------------------------------------------------------------

using namespace physics_detail;

namespace {
PhysicsWorld* gPhysicsWorld = nullptr;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) { gPhysicsWorld = this; }

PhysicsWorld::~PhysicsWorld() {
    impl_.reset();
    if (gPhysicsWorld == this) gPhysicsWorld = nullptr;
}

PhysicsWorld& PhysicsWorld::get() {
    // The fallback asks the current engine for its physics system when no world has registered
    // itself yet.
    if (gPhysicsWorld) return *gPhysicsWorld;
    return Engine::current().system<PhysicsWorld>();
}

void PhysicsWorld::physicsStep(float fixedDeltaSeconds) {
    // Turns away zero and negative steps, and NaN too, before anything is synced.
    if (!(fixedDeltaSeconds > 0)) return;
    WorldImpl& w = *impl_;
    // Set before the sync, which works out damping from it.
    w.lastStepSeconds = fixedDeltaSeconds;
    w.syncAll();
    // The whole world gets the highest counts asked for by any awake dynamic body. Against
    // defaults of 6 and 1, a single body asking for 20 raises everyone to 20 + 1 = 21 passes.
    int iterations = defaultSolverIterations_, velocityIterations = defaultSolverVelocityIterations_;
    for (const auto& b : w.bodies) {
        if (b->kinematic || !b->body->isActive()) continue;
        iterations = std::max(iterations, b->rigidbody->solverIterations);
        velocityIterations = std::max(velocityIterations, b->rigidbody->solverVelocityIterations);
    }
    // Bullet's solver has one count; it does both kinds of work in each pass.
    w.world.getSolverInfo().m_numIterations = std::max(1, iterations + velocityIterations);
    // With zero substeps Bullet takes exactly one step of the given length and keeps no leftover
    // time.
    w.world.stepSimulation(fixedDeltaSeconds, 0);
    w.reindexBodies();
    w.writeBack();
    w.collectTouches();
    // Handlers run last, so they find the transforms and the ray grid as the step left them.
    w.deliverEvents();
}

void PhysicsWorld::syncTransforms() { impl_->syncAll(); }

Vec3 PhysicsWorld::gravity() const { return toVec(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->world.setGravity(toBt(g));
    // Sleeping bodies are given the new gravity and woken too, as they might otherwise go on
    // resting where it no longer holds them.
    for (auto& b : impl_->bodies) {
        if (b->useGravity) b->body->setGravity(toBt(g));
        b->body->activate(true);
    }
}

void PhysicsWorld::setDefaultSolverIterations(int count) { defaultSolverIterations_ = std::max(1, count); }

void PhysicsWorld::setDefaultSolverVelocityIterations(int count) {
    defaultSolverVelocityIterations_ = std::max(1, count);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::error("ignoreLayerCollision: layers must be 0 to 31, got " + std::to_string(a) + " and " +
                   std::to_string(b));
        return;
    }
    WorldImpl& w = *impl_;
    if (ignore) {
        // Both rows are changed together, since collidersMayTouch reads only one of them.
        w.layerMatrix[a] &= ~layerBit(b);
        w.layerMatrix[b] &= ~layerBit(a);
        btOverlappingPairCache* cache = w.broadphase.getOverlappingPairCache();
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        // Every pair loses its contacts, whatever its layers. Pairs still allowed get theirs back
        // in the next step and, if still touching, raise no new event.
        for (int i = 0; i < pairs.size(); ++i) cache->cleanOverlappingPair(pairs[i], &w.dispatcher);
    } else {
        // Nothing else is needed: the broadphase filter does not look at layers, so overlapping
        // pairs were never unlisted and are simply let through again.
        w.layerMatrix[a] |= layerBit(b);
        w.layerMatrix[b] |= layerBit(a);
    }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (impl_->layerMatrix[a] & layerBit(b)) == 0;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    WorldImpl& w = *impl_;
    // Colliders enabled a moment ago are still queued without a record, and the request would
    // otherwise be lost.
    if (w.hasPending()) w.flush();
    ColliderState* sa = a.state();
    ColliderState* sb = b.state();
    if (!sa || !sb || sa == sb) return;  // only colliders in the world, as they forget on leaving
    PairKey key = pairKey(sa->id, sb->id);
    if (ignore) {
        // Ignoring the same pair twice must not list it twice, so the lists grow only when the set
        // did.
        if (w.ignoredPairs.insert(key).second) {
            sa->ignoring.push_back(sb);
            sb->ignoring.push_back(sa);
        }
        // For colliders on bodies this drops all contacts between the two objects; the next step
        // rebuilds those of the other colliders.
        w.cleanPair(objectOf(*sa), objectOf(*sb));
    } else if (w.ignoredPairs.erase(key)) {
        std::erase(sa->ignoring, sb);
        std::erase(sb->ignoring, sa);
    }
}

bool PhysicsWorld::getIgnoreCollision(const Collider& a, const Collider& b) const {
    return impl_->ignoredPairs.count(pairKey(a.instanceId(), b.instanceId())) > 0;
}

}  // namespace eng
