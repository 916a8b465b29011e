// Ray, sphere-cast and overlap queries. Callbacks write into the world's reused buffers,
// so a query allocates nothing once those and the caller's lists have grown.
#include <algorithm>
#include <cmath>

#include "engine/physics/closed_form.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace physics_detail;

namespace {

// A fraction of the sweep, not a distance: on a 100 m sweep it comes to 0.1 mm.
constexpr btScalar kStartOverlapFraction = 1e-6f;
// Hits closer together than this order by collider instance id.
constexpr float kTieMetres = 1e-4f;

// Standalone colliders are filtered before Bullet looks at their shape; a body's colliders
// one by one as they are hit.
bool proxyAccepted(const WorldImpl& w, const btBroadphaseProxy* proxy, LayerMask mask, QueryTriggers triggers) {
    // The user index tells what the user pointer holds, so it has to be checked before the cast to
    // ColliderState.
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kStandaloneObject) {
        return w.queryAccepts(*static_cast<const ColliderState*>(o->getUserPointer()), mask, triggers);
    }
    // A body passes here whatever the mask, since its colliders can differ in what they accept.
    // Each addSingleResult, and FastRay::test, filters them singly. Objects of other kinds are
    // turned away.
    return o->getUserIndex() == kBodyObject;
}

// Keeps the nearest hit of each collider, or only the nearest of all.
void record(std::vector<QueryHit>& hits, bool all, ColliderState* s, btScalar fraction, const btVector3& point,
            const btVector3& normal) {
    // In nearest mode only slot 0 is ever used. An equal fraction does not replace it, so the
    // first hit recorded wins an exact tie.
    if (!all) {
        if (hits.empty()) hits.push_back({});
        else if (fraction >= hits[0].fraction) return;
        hits[0] = QueryHit{s, fraction, point, normal};
        return;
    }
    // One collider can report many hits, such as several triangles of a mesh, so its entry is
    // looked up and replaced only by a nearer one. The search is linear in the number of colliders
    // hit so far.
    for (QueryHit& h : hits) {
        if (h.collider == s) {
            if (fraction < h.fraction) h = QueryHit{s, fraction, point, normal};
            return;
        }
    }
    hits.push_back(QueryHit{s, fraction, point, normal});
}

// Takes Bullet's ray hits for shapes that have no closed form. FastRay keeps one for the whole
// query, so in nearest mode a hit on one mesh also shortens the test of the next.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(WorldImpl& world, const btVector3& from, const btVector3& to, LayerMask mask, QueryTriggers triggers,
                bool all)
        : w(world), from_(from), to_(to), mask_(mask), triggers_(triggers), all_(all) {
        // Triangles facing away from the ray are not reported, so a ray that starts inside a
        // closed mesh does not hit its far wall from within.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxyAccepted(w, proxy, mask_, triggers_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // When FastRay hands over a single child shape, any index Bullet reports counts triangles
        // of that shape, not colliders of the body, so forcedChild takes precedence.
        int child = forcedChild >= 0 ? forcedChild : r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = w.resolve(r.m_collisionObject, child);
        // Returning the fraction unchanged rejects the hit without shortening the ray, so accepted
        // colliders behind this one can still be found.
        if (!s || !w.queryAccepts(*s, mask_, triggers_)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        record(w.queryHits, all_, s, r.m_hitFraction, from_.lerp(to_, r.m_hitFraction), normal);
        m_collisionObject = r.m_collisionObject;
        // In all-hits mode the fraction stays at its starting 1, otherwise Bullet would drop
        // whatever lies behind the first hit.
        if (!all_) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
    WorldImpl& w;
    btVector3 from_, to_;
    LayerMask mask_;
    QueryTriggers triggers_;
    bool all_;
    int forcedChild = -1;  // the body's collider being tested, when the engine walks the body
};

// Collects the hits of a moving sphere. Unlike the ray path, Bullet walks a body's compound itself
// here, so the child index comes from the shape info.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(WorldImpl& world, LayerMask mask, QueryTriggers triggers, bool all)
        : w(world), mask_(mask), triggers_(triggers), all_(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxyAccepted(w, proxy, mask_, triggers_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = w.resolve(r.m_hitCollisionObject, child);
        // Overlapping at the start is not a hit: a sweep from inside a collider finds what
        // lies ahead, not what it already touches.
        if (r.m_hitFraction <= kStartOverlapFraction) return m_closestHitFraction;
        if (!s || !w.queryAccepts(*s, mask_, triggers_)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, Bullet gives this point in world space, so unlike the normal it is
        // passed on without a rotation.
        record(w.queryHits, all_, s, r.m_hitFraction, r.m_hitPointLocal, normal);
        if (!all_) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
    WorldImpl& w;
    LayerMask mask_;
    QueryTriggers triggers_;
    bool all_;
};

// Gathers the distinct colliders touching the query sphere into overlapScratch. Bullet calls it
// once per contact point, not once per collider.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(WorldImpl& world, LayerMask mask, QueryTriggers triggers)
        : w(world), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxyAccepted(w, proxy, mask_, triggers_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // Bullet also reports pairs that are close but still apart, with a positive distance.
        // Exactly touching, at distance 0, counts as an overlap. The return value carries no
        // meaning for contactTest.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the pair in either order, so the query's own object is recognised by
        // address and the other side, with its own index, is resolved.
        bool queryIsA = a->getCollisionObject() == &w.querySphereObject;
        ColliderState* s = queryIsA ? w.resolve(b->getCollisionObject(), indexB)
                                    : w.resolve(a->getCollisionObject(), indexA);
        if (!s || !w.queryAccepts(*s, mask_, triggers_)) return 0;
        if (std::find(w.overlapScratch.begin(), w.overlapScratch.end(), s) == w.overlapScratch.end()) {
            w.overlapScratch.push_back(s);
        }
        return 0;
    }
    WorldImpl& w;
    LayerMask mask_;
    QueryTriggers triggers_;
};

// Exact distance to a primitive's surface in world space; false when the shape is not one
// of the three (the caller falls back on Bullet).
bool rayPrimitive(const ColliderState& s, const btTransform& w, const btVector3& from, const btVector3& dir,
                  float length, bool& solved, float& t, btVector3& normal) {
    // Two answers come back: `solved` says the shape is one handled here, the return value says it
    // was hit. A clean miss is solved with a false return; t and normal only matter on a hit.
    const int type = s.shapeType;
    solved = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
    if (!solved) return false;
    // The ray is moved into the shape's frame instead of the shape into the world. The transposed
    // basis undoes a pure rotation and keeps lengths, so t found locally is also the distance in
    // world space.
    btVector3 o = w.invXform(from);
    btVector3 d = w.getBasis().transpose() * dir;
    btVector3 localNormal;
    bool hit = false;
    if (type == BOX_SHAPE_PROXYTYPE) {
        hit = rayBox(o, d, length, s.shapeDims, t, localNormal);
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
        hit = raySphere(o, d, length, s.shapeDims.x(), t, localNormal);
    } else {
        btVector3 axis(0, 0, 0);
        // For a capsule, shapeDims holds the radius, the half length of the inner segment and the
        // index of its axis. With (0.5, 2, 1) the segment runs from (0, -2, 0) to (0, 2, 0) and
        // the radius is 0.5.
        axis[int(s.shapeDims.z())] = s.shapeDims.y();
        hit = rayCapsule(o, d, length, -axis, axis, s.shapeDims.x(), t, localNormal);
    }
    if (hit) normal = w.getBasis() * localNormal;
    return hit;
}

// Tests one object against the ray: primitives in closed form, meshes by Bullet through the
// fallback callback.
struct FastRay {
    // Divides by length, which must be positive and equal the distance between the two points;
    // both callers return early when clipping yields 0 or less.
    FastRay(WorldImpl& world, const btVector3& from, const btVector3& to, float length, LayerMask mask,
            QueryTriggers triggers, bool all)
        : w(world), from_(from), to_(to), dir_((to - from) / length), length_(length), mask_(mask),
          triggers_(triggers), all_(all), fallback(world, from, to, mask, triggers, all) {
        fromTransform_.setIdentity();
        fromTransform_.setOrigin(from);
        toTransform_.setIdentity();
        toTransform_.setOrigin(to);
    }
    // `standalone` is the collider a standalone object is, null for a body.
    void test(btCollisionObject* o, ColliderState* standalone) {
        if (ColliderState* s = standalone) {
            if (!w.queryAccepts(*s, mask_, triggers_)) return;
            // A standalone collider's placement is its object's; the state keeps a copy at hand.
            testShape(o, s, s->shape.get(), s->lastPlacement, -1);
            return;
        }
        if (o->getUserIndex() != kBodyObject) return;
        // A body's colliders one by one: Bullet's own walk of a compound allocates each time.
        auto* b = static_cast<BodyState*>(o->getUserPointer());
        const btTransform& bodyPlacement = o->getWorldTransform();
        // solids[i] and child i of the compound must describe the same collider, as the one index
        // picks both the shape and its local transform.
        for (int i = 0; i < int(b->solids.size()); ++i) {
            ColliderState* s = b->solids[i];
            if (!w.queryAccepts(*s, mask_, triggers_)) continue;
            testShape(o, s, s->shape.get(), bodyPlacement * b->compound->getChildTransform(i), i);
        }
    }
    void testShape(btCollisionObject* o, ColliderState* s, const btCollisionShape* shape, const btTransform& placement,
                   int child) {
        bool solved = false;
        float t = 0;
        btVector3 normal;
        if (rayPrimitive(*s, placement, from_, dir_, length_, solved, t, normal)) {
            // Distances become fractions of the clipped ray, the unit Bullet's hits use, so both
            // kinds compare directly: t = 5 on a 20 m ray gives 0.25.
            float fraction = t / length_;
            if (all_ || w.queryHits.empty() || fraction < w.queryHits[0].fraction) {
                record(w.queryHits, all_, s, fraction, from_ + dir_ * t, normal);
            }
        }
        // A primitive that was missed must stop here too, or Bullet would test it a second time.
        if (solved) return;
        // Set only around this call, so the callback can name the body's collider; -1 for a
        // standalone one leaves Bullet's own index in use.
        fallback.forcedChild = child;
        btCollisionWorld::rayTestSingle(fromTransform_, toTransform_, o, shape, placement, fallback);
        fallback.forcedChild = -1;
    }
    // Metres along the ray of the nearest hit so far (nearest-hit queries stop past it).
    float bestDistance() const {
        // With no hit yet, or when all hits are wanted, the huge value keeps the grid walk from
        // stopping early.
        return all_ || w.queryHits.empty() ? BT_LARGE_FLOAT : w.queryHits[0].fraction * length_;
    }
    WorldImpl& w;
    btVector3 from_, to_, dir_;
    float length_;
    LayerMask mask_;
    QueryTriggers triggers_;
    bool all_;
    btTransform fromTransform_, toTransform_;
    RayCallback fallback;
};

void castThroughGrid(WorldImpl& w, FastRay& ray) {
    w.rayGrid.prepare();
    auto visit = [&](btCollisionObject* o, ColliderState* standalone) { ray.test(o, standalone); };
    // The last lambda reads the best distance afresh at each call, so a hit recorded by visit can
    // cut the rest of the walk short.
    w.rayGrid.cast(ray.from_, ray.dir_, ray.length_, visit, [&] { return ray.bestDistance(); });
}

// A query direction made unit length; false for zero, tiny or broken input.
bool unitDirection(const Vec3& direction, btVector3& out) {
    float len = glm::length(direction);
    // Written as a negated comparison so that NaN fails it as well; infinite lengths are caught by
    // the second test.
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    out = toBt(direction / len);
    return true;
}

}  // namespace

namespace physics_detail {

// How far a query need look: infinite rays stop past the world's bounds, so that hit
// fractions keep their precision. 0 when the ray misses the world.
float WorldImpl::clipToWorld(const btVector3& from, const btVector3& dir, float maxDistance, float inflate) const {
    // Clips the ray against the three pairs of bounding planes. Only the far end is trimmed, so
    // distances still count from the origin. From x = -5 along +x with bounds 0 to 10, tNear is 5
    // and the result 15.01.
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    // A sphere can touch the world while its centre is still outside, so sphere casts widen the
    // bounds by their radius.
    lo -= btVector3(inflate, inflate, inflate);
    hi += btVector3(inflate, inflate, inflate);
    float tNear = 0, tFar = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these planes would divide by nearly zero. It either lies between them,
        // and this axis sets no limit, or misses altogether.
        if (std::abs(dir[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return 0;
            continue;
        }
        float t1 = (lo[i] - from[i]) / dir[i];
        float t2 = (hi[i] - from[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        // The extra centimetre keeps a surface lying right on the bounds from being lost to
        // rounding. Bounds wholly behind the origin make tFar negative and end in the return of 0.
        tFar = std::min(tFar, t2 + 0.01f);
        if (tFar < tNear) return 0;
    }
    return std::min(tFar, maxDistance);
}

void WorldImpl::fillHits(std::vector<RaycastHit>& out, float length) {
    // Distances a float's noise apart are ties: rounded to kTieMetres before ordering.
    const float steps = length / kTieMetres;
    // Rounding to whole steps keeps the ordering consistent, which a plain "closer than" test
    // would not, and std::sort needs that. At length 10, fractions 0.5 and 0.500001 both round to
    // step 50000 and fall back on the id. Doubles are used because a float cannot hold every whole
    // step beyond 2^24, about 1678 m.
    std::sort(queryHits.begin(), queryHits.end(), [steps](const QueryHit& x, const QueryHit& y) {
        double qx = std::floor(double(x.fraction) * steps + 0.5), qy = std::floor(double(y.fraction) * steps + 0.5);
        return qx != qy ? qx < qy : x.collider->id < y.collider->id;
    });
    out.clear();
    for (const QueryHit& h : queryHits) {
        btVector3 n = h.normal;
        // A zero normal is passed on as it is, since normalizing would divide by zero.
        if (n.length2() > 0) n.normalize();
        out.push_back(RaycastHit{toVec(h.point), toVec(n), h.fraction * length, h.collider->collider});
    }
}

// Leaves its hits in queryHits, unsorted, and returns their number, at most 1 when `all` is false.
// The world's one query sphere is resized here, so no radius carries over from an earlier query.
int WorldImpl::sweepSphere(const btVector3& from, float radius, const btVector3& dir, float length, LayerMask mask,
                           QueryTriggers triggers, bool all) {
    queryHits.clear();
    querySphere.setUnscaledRadius(radius);
    SweepCallback callback(*this, mask, triggers, all);
    btTransform start(btQuaternion::getIdentity(), from);
    btTransform end(btQuaternion::getIdentity(), from + dir * length);
    world.convexSweepTest(&querySphere, start, end, callback, 0);
    return int(queryHits.size());
}

}  // namespace physics_detail

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    WorldImpl& w = *impl_;
    // Pending changes go in before anything is read, as the clipping bounds and the grid both
    // depend on them.
    if (w.hasPending()) w.flush();
    btVector3 dir;
    // An infinite maxDistance is allowed and gets clipped below; NaN fails the comparison. On
    // every false return `hit` is left untouched.
    if (mask == 0 || !(maxDistance > 0) || !unitDirection(direction, dir)) return false;
    btVector3 from = toBt(origin);
    float length = w.clipToWorld(from, dir, maxDistance);
    if (length <= 0) return false;
    btVector3 to = from + dir * length;
    // The buffer belongs to the world, so queries on one world must not overlap in time, and `h`
    // below holds only until the next query.
    w.queryHits.clear();
    FastRay ray(w, from, to, length, mask, triggers, false);
    castThroughGrid(w, ray);
    if (w.queryHits.empty()) return false;
    const QueryHit& h = w.queryHits[0];
    btVector3 n = h.normal.length2() > 0 ? h.normal.normalized() : h.normal;
    // The fraction is of the clipped length, not of maxDistance: 0.25 on a ray clipped to 40 m is
    // 10 m.
    hit = RaycastHit{toVec(h.point), toVec(n), h.fraction * length, h.collider->collider};
    return true;
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // Cleared before the early returns, so a rejected or missing ray leaves an empty list and not
    // the previous results.
    hits.clear();
    WorldImpl& w = *impl_;
    if (w.hasPending()) w.flush();
    btVector3 dir;
    if (mask == 0 || !(maxDistance > 0) || !unitDirection(direction, dir)) return 0;
    btVector3 from = toBt(origin);
    float length = w.clipToWorld(from, dir, maxDistance);
    if (length <= 0) return 0;
    btVector3 to = from + dir * length;
    w.queryHits.clear();
    FastRay ray(w, from, to, length, mask, triggers, true);
    castThroughGrid(w, ray);
    w.fillHits(hits, length);
    return int(hits.size());
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // A zero radius takes the ray path with its closed forms; negative and NaN radii are rejected
    // further down.
    if (radius == 0) return raycast(origin, direction, hit, maxDistance, mask, triggers);
    WorldImpl& w = *impl_;
    if (w.hasPending()) w.flush();
    btVector3 dir;
    if (mask == 0 || !(radius > 0) || !(maxDistance > 0) || !unitDirection(direction, dir)) return false;
    btVector3 from = toBt(origin);
    float length = w.clipToWorld(from, dir, maxDistance, radius);
    if (length <= 0) return false;
    if (w.sweepSphere(from, radius, dir, length, mask, triggers, false) == 0) return false;
    const QueryHit& h = w.queryHits[0];
    btVector3 n = h.normal.length2() > 0 ? h.normal.normalized() : h.normal;
    hit = RaycastHit{toVec(h.point), toVec(n), h.fraction * length, h.collider->collider};
    return true;
}

int PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                std::vector<RaycastHit>& hits, float maxDistance, LayerMask mask,
                                QueryTriggers triggers) {
    if (radius == 0) return raycastAll(origin, direction, hits, maxDistance, mask, triggers);
    hits.clear();
    WorldImpl& w = *impl_;
    if (w.hasPending()) w.flush();
    btVector3 dir;
    if (mask == 0 || !(radius > 0) || !(maxDistance > 0) || !unitDirection(direction, dir)) return 0;
    btVector3 from = toBt(origin);
    float length = w.clipToWorld(from, dir, maxDistance, radius);
    if (length <= 0) return 0;
    // The count is not needed here: fillHits copies one entry per recorded collider, sorted, and
    // gives an empty list when there are none.
    w.sweepSphere(from, radius, dir, length, mask, triggers, true);
    w.fillHits(hits, length);
    return int(hits.size());
}

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders,
                                LayerMask mask, QueryTriggers triggers) {
    colliders.clear();
    WorldImpl& w = *impl_;
    if (w.hasPending()) w.flush();
    // Zero is a valid radius here, unlike in the sphere casts, while negative, NaN and infinite
    // ones find nothing.
    if (mask == 0 || !(radius >= 0) || !std::isfinite(radius)) return 0;
    w.overlapScratch.clear();
    // A zero radius becomes a 0.1 mm sphere, which makes the call act as a point test.
    w.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    w.querySphereObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback callback(w, mask, triggers);
    w.world.contactTest(&w.querySphereObject, callback);
    // Sorting by id makes the result independent of the order in which Bullet visits the pairs.
    std::sort(w.overlapScratch.begin(), w.overlapScratch.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    for (ColliderState* s : w.overlapScratch) colliders.push_back(s->collider);
    return int(colliders.size());
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    // Keeps its capacity between calls on a thread, so repeated checks stop allocating.
    // overlapSphere clears it first, so old pointers are not read.
    thread_local std::vector<Collider*> found;
    return overlapSphere(center, radius, found, mask, triggers) > 0;
}

}  // namespace eng
