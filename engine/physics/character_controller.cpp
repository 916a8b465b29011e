// The character controller's move: push out of anything it overlaps, then three sweeps of
// its capsule (up by the step height, along the ground sliding on walls, down again to
// land), each stopping a small gap short of what it hits.
#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics_internal.h"
#include "engine/services/log.h"

namespace eng {

using namespace physics_detail;

namespace {

constexpr float kGap = 0.005f;  // metres kept between the capsule and what it touches
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
constexpr float kProbeInset = 0.02f;   // metres past a contact, away from the capsule's axis
constexpr float kProbeHeight = 0.05f;
const btVector3 kUpBt(0, 1, 0);

struct SweepHit {
    bool hit = false;
    float distance = 0;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

// What the character bumps into: solid colliders that the layer matrix and ignored pairs
// let it touch, never itself.
bool blocks(const WorldImpl& w, const ColliderState& self, const ColliderState& other) {
    return &other != &self && !other.isTrigger && w.collidersMayTouch(self, other);
}

bool proxyBlocks(const WorldImpl& w, const ColliderState& self, const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kStandaloneObject) return blocks(w, self, *static_cast<const ColliderState*>(o->getUserPointer()));
    return o->getUserIndex() == kBodyObject;
}

struct CapsuleSweep final : btCollisionWorld::ConvexResultCallback {
    CapsuleSweep(const WorldImpl& world, const ColliderState& me, const btVector3& direction)
        : w(world), self(me), dir(direction) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxyBlocks(w, self, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = w.resolve(r.m_hitCollisionObject, child);
        if (!s || !blocks(w, self, *s)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        // Surfaces it is leaving or sliding along do not stop it.
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            normal = n;
            point = r.m_hitPointLocal;
            hit = true;
        }
        return m_closestHitFraction;
    }
    const WorldImpl& w;
    const ColliderState& self;
    btVector3 dir;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    bool hit = false;
};

// The surface straight below a point, for telling a ledge's edge from a steep slope.
struct GroundProbe final : btCollisionWorld::RayResultCallback {
    GroundProbe(const WorldImpl& world, const ColliderState& me) : w(world), self(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxyBlocks(w, self, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = w.resolve(r.m_collisionObject, child);
        if (!s || !blocks(w, self, *s)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
    const WorldImpl& w;
    const ColliderState& self;
    btVector3 normal{0, 0, 0};
};

struct Penetration final : btCollisionWorld::ContactResultCallback {
    Penetration(const WorldImpl& world, const ColliderState& me) : w(world), self(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxyBlocks(w, self, proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        float d = cp.getDistance();
        if (d >= -1e-4f || d >= deepest) return 0;
        bool selfIsA = a->getCollisionObject() == self.object.get();
        ColliderState* other = selfIsA ? w.resolve(b->getCollisionObject(), indexB)
                                       : w.resolve(a->getCollisionObject(), indexA);
        if (!other || !blocks(w, self, *other)) return 0;
        deepest = d;
        // The manifold normal points from b toward a.
        push = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
    const WorldImpl& w;
    const ColliderState& self;
    float deepest = 0;
    btVector3 push{0, 0, 0};
};

class Mover {
public:
    Mover(WorldImpl& w, CharacterController& cc, ColliderState& self)
        : w_(w), cc_(cc), self_(self), shape_(static_cast<btConvexShape*>(self.shape.get())),
          cosSlope_(std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * math::kDegToRad)) {}

    void setStart(const btVector3& centre) {
        feetAtStart_ = centre.dot(kUpBt) - std::max(cc_.height, 2 * cc_.radius) * 0.5f;
    }

    btVector3 recover(btVector3 pos) {
        for (int i = 0; i < kRecoverIterations; ++i) {
            place(pos);
            Penetration p(w_, self_);
            w_.world.contactTest(self_.object.get(), p);
            if (p.deepest >= 0) break;
            pos += p.push * (-p.deepest + kGap * 0.5f);
        }
        return pos;
    }

    // One try at the move; with the step, the capsule first rises by stepOffset.
    btVector3 attempt(btVector3 pos, const btVector3& motion, bool wasGrounded, bool useStep, std::uint8_t& flags) {
        flags = kCollidedNone;
        float vertical = motion.dot(kUpBt);
        btVector3 horizontal = motion - kUpBt * vertical;
        bool walking = horizontal.length2() > 1e-12f;
        float step = useStep && walking && vertical <= 0 ? std::max(cc_.stepOffset, 0.0f) : 0.0f;

        float rise = std::max(vertical, 0.0f) + step;
        float risen = 0;
        if (rise > 0) {
            SweepHit h = sweep(pos, kUpBt * rise);
            risen = h.hit ? std::max(0.0f, h.distance - backOff(h, kUpBt)) : rise;
            if (h.hit && vertical > 0) flags |= kCollidedAbove;
            pos += kUpBt * risen;
        }
        slide(pos, horizontal, flags);

        float fall = std::min(risen, step) + std::max(-vertical, 0.0f);
        float snap = wasGrounded && vertical <= 0 && !(flags & kCollidedAbove) ? std::max(cc_.stepOffset, 0.0f) : 0;
        return land(pos, fall, snap, flags);
    }

    // Down by `fall`, or by up to `fall + snap` when that finds ground: slanted surfaces
    // met on the way (a ledge's edge, a steep slope) are slid down, not stood on.
    btVector3 land(const btVector3& pos, float fall, float snap, std::uint8_t& flags) {
        float budget = fall + snap;
        if (budget <= 0) return pos;
        btVector3 p = pos, dir = -kUpBt;
        bool landed = false, slid = false;
        for (int i = 0; i < kSlideIterations && budget > 1e-6f; ++i) {
            SweepHit h = sweep(p, dir * budget);
            if (!h.hit) {
                p += dir * budget;
                break;
            }
            float moved = std::max(0.0f, h.distance - backOff(h, dir));
            p += dir * moved;
            budget -= moved;
            if (standable(h, p)) {
                landed = true;
                break;
            }
            slid = true;
            btVector3 along = -kUpBt - h.normal * (-kUpBt).dot(h.normal);
            if (along.length2() < 1e-8f) break;
            dir = along.normalized();
        }
        float dropped = (pos - p).dot(kUpBt);
        if (landed || dropped <= fall + 1e-5f) {
            flags |= landed ? kCollidedBelow : slid ? kCollidedSides : kCollidedNone;
            return p;
        }
        // Nothing to stand on within reach of the snap: only the fall itself.
        SweepHit h = sweep(pos, -kUpBt * fall);
        btVector3 out = pos - kUpBt * (h.hit ? std::max(0.0f, h.distance - backOff(h, -kUpBt)) : fall);
        if (h.hit) flags |= standable(h, out) ? kCollidedBelow : kCollidedSides;
        return out;
    }

    void place(const btVector3& pos) {
        btTransform t(btQuaternion::getIdentity(), pos);
        self_.object->setWorldTransform(t);
        self_.lastPlacement = t;
        self_.placedOrigin = toVec(pos);
        self_.placedRotation = Quat(1, 0, 0, 0);
        w_.refreshBounds(*self_.object, self_.ray);
    }

    bool walkable(const btVector3& n) const { return n.dot(kUpBt) >= cosSlope_ - 1e-4f; }

private:
    SweepHit sweep(const btVector3& from, const btVector3& delta) {
        SweepHit out;
        float len = delta.length();
        if (len < 1e-7f) return out;
        btVector3 dir = delta / len;
        CapsuleSweep cb(w_, self_, dir);
        w_.world.convexSweepTest(shape_, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), from + delta), cb, 0);
        if (!cb.hit) return out;
        out.hit = true;
        out.distance = cb.m_closestHitFraction * len;
        out.normal = cb.normal;
        out.point = cb.point;
        return out;
    }

    // Ground to stand on: a walkable surface, or the edge of one (the rounded bottom meets
    // a ledge's edge at a slant, but the top beyond the edge is flat). So a character walking
    // off a ledge stays on its edge until its axis is a radius past it, then steps down.
    bool standable(const SweepHit& h, const btVector3& pos) {
        if (walkable(h.normal)) return true;
        // An edge higher than a step above where the move began is a wall's top, not ground.
        if (h.point.dot(kUpBt) > feetAtStart_ + cc_.stepOffset + kGap) return false;
        // The flat top of a ledge lies beyond the contact, seen from the capsule's axis.
        btVector3 outward = h.point - pos;
        outward -= kUpBt * outward.dot(kUpBt);
        if (outward.length2() < 1e-10f) return false;
        btVector3 from = h.point + outward.normalized() * kProbeInset + kUpBt * kProbeHeight;
        btVector3 to = from - kUpBt * (2 * kProbeHeight);
        GroundProbe probe(w_, self_);
        w_.world.rayTest(from, to, probe);
        return probe.hasHit() && walkable(probe.normal.normalized());
    }

    // How far short of a hit to stop so that the gap holds along the surface normal.
    static float backOff(const SweepHit& h, const btVector3& dir) {
        return kGap / std::max(-h.normal.dot(dir), 0.2f);
    }

    // Along `motion`, sliding along what it hits; walls (too steep to walk) are met as
    // upright, so sliding never climbs them.
    void slide(btVector3& pos, const btVector3& motion, std::uint8_t& flags) {
        btVector3 remaining = motion;
        for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i) {
            SweepHit h = sweep(pos, remaining);
            if (!h.hit) {
                pos += remaining;
                return;
            }
            float len = remaining.length();
            btVector3 dir = remaining / len;
            float moved = std::max(0.0f, h.distance - backOff(h, dir));
            pos += dir * moved;
            btVector3 n = h.normal;
            if (!walkable(n)) {
                flags |= kCollidedSides;
                btVector3 flat = n - kUpBt * n.dot(kUpBt);
                if (flat.length2() > 1e-6f) n = flat.normalized();
            }
            btVector3 rest = dir * std::max(len - moved, 0.0f);
            remaining = rest - n * rest.dot(n);
            if (remaining.dot(motion) <= 0) return;  // into a corner: stop rather than bounce back
        }
    }

    WorldImpl& w_;
    CharacterController& cc_;
    ColliderState& self_;
    btConvexShape* shape_;
    float cosSlope_;
    float feetAtStart_ = 0;
};

}  // namespace

CollisionFlags CharacterController::move(const Vec3& motion) {
    WorldImpl& w = PhysicsWorld::get().impl();
    if (w.hasPending()) w.flush();
    ColliderState* self = state();
    if (!isActiveAndEnabled() || !self || !self->object) {
        Log::warning("CharacterController.move called on an inactive controller ('" + gameObject().path() + "')");
        return kCollidedNone;
    }
    if (!(glm::length(motion) >= minMoveDistance) || !std::isfinite(glm::length(motion))) {
        velocity_ = Vec3(0);
        return flags_;
    }
    Transform& t = transform();
    Vec3 offset = t.rotation() * center;
    btVector3 start = toBt(t.position() + offset);
    Mover mover(w, *this, *self);
    btVector3 from = mover.recover(start);
    mover.setStart(from);
    btVector3 motionBt = toBt(motion);
    bool wasGrounded = isGrounded();
    std::uint8_t flags = 0;
    btVector3 end = mover.attempt(from, motionBt, wasGrounded, true, flags);
    // A step that ends higher but not on walkable ground would let it climb steep slopes.
    if (!(flags & kCollidedBelow) && (end - from).dot(kUpBt) > std::max(motionBt.dot(kUpBt), 0.0f) + 1e-4f) {
        end = mover.attempt(from, motionBt, wasGrounded, false, flags);
    }
    mover.place(end);
    t.setPosition(toVec(end) - offset);
    flags_ = CollisionFlags(flags);
    float dt = Time::deltaTime();
    velocity_ = dt > 0 ? toVec(end - start) / dt : Vec3(0);
    return flags_;
}

bool CharacterController::simpleMove(const Vec3& speed) {
    float dt = Time::deltaTime();
    float g = PhysicsWorld::get().gravity().y;
    fallSpeed_ = isGrounded() ? 0 : fallSpeed_ + g * dt;
    move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return isGrounded();
}

}  // namespace eng
