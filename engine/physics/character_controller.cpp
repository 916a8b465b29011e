// The character controller's move: push out of anything it overlaps, then three sweeps of
// its capsule (up by the step height, along the ground sliding on walls, down again to
// land), each stopping a small gap short of what it hits. What the move can reach is read
// from the world once; each sweep then tests only that, boxes, spheres and capsules in closed
// form, so a whole move costs about what one sweep through Bullet's world would.
#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/closed_form.h"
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

// Within this of a surface the capsule counts as touching it (Bullet's sweeps stop there too).
constexpr float kTouching = 0.001f;
// Metres beyond the move's reach within which obstacles are gathered; a push out of an
// overlap that goes farther gathers them again.
constexpr float kGatherSlack = 0.1f;

using Obstacle = CharacterObstacle;

// Bullet's single-object sweep for general obstacles, which are known in advance.
struct ObstacleSweep final : btCollisionWorld::ConvexResultCallback {
    explicit ObstacleSweep(const btVector3& direction) : dir(direction) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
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
    btVector3 dir;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    bool hit = false;
};

// The surface straight below a point, for telling a ledge's edge from a steep slope.
struct GroundProbe final : btCollisionWorld::RayResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
    btVector3 normal{0, 0, 0};
};

struct Penetration final : btCollisionWorld::ContactResultCallback {
    Penetration(const WorldImpl& world, const ColliderState& me) : w(world), self(me) {}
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

// The y of a contact between a vertical segment [y - h, y + h] and a vertical extent [-top, top]:
// the middle of where they overlap, or the nearer end.
float contactHeight(float y, float h, float top) {
    float lo = std::max(y - h, -top), hi = std::min(y + h, top);
    if (lo <= hi) return (lo + hi) * 0.5f;
    return y - h > top ? top : -top;
}

class Mover {
public:
    Mover(WorldImpl& w, CharacterController& cc, ColliderState& self)
        : w_(w), cc_(cc), self_(self), shape_(static_cast<btCapsuleShape*>(self.shape.get())),
          halfSegment_(shape_->getHalfHeight()), radius_(shape_->getRadius()),
          cosSlope_(std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * math::kDegToRad)) {}

    void setStart(const btVector3& centre) {
        feetAtStart_ = centre.dot(kUpBt) - std::max(cc_.height, 2 * cc_.radius) * 0.5f;
    }

    // Everything the move can reach from `centre` by `motion` (stepping and snapping included),
    // gathered once: each sweep after this tests only these.
    void gather(const btVector3& centre, const btVector3& motion) {
        float vertical = motion.dot(kUpBt);
        float across = (motion - kUpBt * vertical).length();
        float step = std::max(cc_.stepOffset, 0.0f);
        btVector3 reach(radius_ + across + kGatherSlack, halfSegment_ + radius_, radius_ + across + kGatherSlack);
        btVector3 lo = centre - reach - kUpBt * (std::max(-vertical, 0.0f) + 2 * step + kGatherSlack);
        btVector3 hi = centre + reach + kUpBt * (std::max(vertical, 0.0f) + step + kGatherSlack);
        gatheredAt_ = centre;
        std::vector<Obstacle>& obstacles = w_.characterObstacles;
        obstacles.clear();
        w_.rayGrid.prepare();
        auto consider = [&](btCollisionObject* o, ColliderState* standalone) {
            if (ColliderState* s = standalone) {
                if (blocks(w_, self_, *s)) add(*s, o, o->getCollisionShape(), o->getWorldTransform(), lo, hi);
                return;
            }
            if (o->getUserIndex() != kBodyObject) return;
            auto* b = static_cast<BodyState*>(o->getUserPointer());
            for (int i = 0; i < int(b->solids.size()); ++i) {
                ColliderState* s = b->solids[i];
                if (!blocks(w_, self_, *s)) continue;
                add(*s, o, s->shape.get(), o->getWorldTransform() * b->compound->getChildTransform(i), lo, hi);
            }
        };
        w_.rayGrid.overlap(lo, hi, consider);
    }

    btVector3 recover(btVector3 pos, const btVector3& motion) {
        for (int i = 0; i < kRecoverIterations; ++i) {
            if ((pos - gatheredAt_).length2() > kGatherSlack * kGatherSlack * 0.25f) gather(pos, motion);
            float deepest = 0;
            btVector3 push(0, 0, 0);
            deepestOverlap(pos, deepest, push);
            if (deepest >= 0) break;
            pos += push * (-deepest + kGap * 0.5f);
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
    void add(ColliderState& s, btCollisionObject* o, const btCollisionShape* shape, const btTransform& placement,
             const btVector3& lo, const btVector3& hi) {
        Obstacle ob;
        ob.collider = &s;
        ob.object = o;
        ob.shape = shape;
        ob.placement = placement;
        shape->getAabb(placement, ob.lo, ob.hi);
        if (!boxesOverlap(lo, hi, ob.lo, ob.hi)) return;
        const btMatrix3x3& basis = placement.getBasis();
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                // Upright: its own up axis is the world's (either way round).
                if (std::abs(basis[1][1]) > 1 - 1e-6f) {
                    const auto* box = static_cast<const btBoxShape*>(shape);
                    ob.form = Obstacle::Form::UprightBox;
                    ob.half = box->getHalfExtentsWithoutMargin();
                    ob.rounding = box->getMargin();
                }
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                ob.form = Obstacle::Form::UprightSegment;
                ob.rounding = static_cast<const btSphereShape*>(shape)->getRadius();
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                int axis = capsule->getUpAxis();
                if (std::abs(basis[1][axis]) > 1 - 1e-6f) {
                    ob.form = Obstacle::Form::UprightSegment;
                    ob.half.setValue(0, capsule->getHalfHeight(), 0);
                    ob.rounding = capsule->getRadius();
                }
                break;
            }
            default: break;
        }
        w_.characterObstacles.push_back(ob);
    }

    // The capsule's bounds at `centre`, grown by `margin`.
    void bounds(const btVector3& centre, float margin, btVector3& lo, btVector3& hi) const {
        btVector3 extent(radius_ + margin, halfSegment_ + radius_ + margin, radius_ + margin);
        lo = centre - extent;
        hi = centre + extent;
    }

    // The capsule at `centre` against one obstacle, as the obstacle's local problem: a point
    // `o` and the shape it must keep out of (half extents `half`, rounded by `rounding`).
    struct Local {
        btVector3 o, half;
        float rounding;
    };
    Local local(const Obstacle& ob, const btVector3& centre) const {
        if (ob.form == Obstacle::Form::UprightBox) {
            btVector3 o = ob.placement.invXform(centre);
            return {o, ob.half + btVector3(0, halfSegment_, 0), ob.rounding + radius_};
        }
        return {centre - ob.placement.getOrigin(), btVector3(0, ob.half.y() + halfSegment_, 0), ob.rounding + radius_};
    }
    btVector3 toWorldDirection(const Obstacle& ob, const btVector3& v) const {
        return ob.form == Obstacle::Form::UprightBox ? ob.placement.getBasis() * v : v;
    }
    btVector3 toLocalDirection(const Obstacle& ob, const btVector3& v) const {
        return ob.form == Obstacle::Form::UprightBox ? ob.placement.getBasis().transpose() * v : v;
    }
    // Where the capsule, its centre at local `p`, touches the obstacle, back in world space.
    btVector3 contactPoint(const Obstacle& ob, const btVector3& p, const btVector3& localNormal) const {
        btVector3 surface;
        if (ob.form == Obstacle::Form::UprightBox) {
            surface.setValue(std::clamp(p.x(), -ob.half.x(), ob.half.x()),
                             contactHeight(p.y(), halfSegment_, ob.half.y()),
                             std::clamp(p.z(), -ob.half.z(), ob.half.z()));
        } else {
            surface.setValue(0, contactHeight(p.y(), halfSegment_, ob.half.y()), 0);
        }
        surface += localNormal * ob.rounding;
        return ob.form == Obstacle::Form::UprightBox ? ob.placement(surface) : surface + ob.placement.getOrigin();
    }

    // How far the capsule at `centre` is from the shape (negative: overlapping) and which way is out.
    float distance(const Obstacle& ob, const btVector3& centre, btVector3& normal) const {
        Local l = local(ob, centre);
        btVector3 localNormal;
        float d = roundedBoxDistance(l.o, l.half, l.rounding, localNormal);
        normal = toWorldDirection(ob, localNormal);
        return d;
    }

    void deepestOverlap(const btVector3& pos, float& deepest, btVector3& push) {
        btVector3 lo, hi;
        bounds(pos, kTouching, lo, hi);
        bool placed = false;
        for (Obstacle& ob : w_.characterObstacles) {
            if (!boxesOverlap(lo, hi, ob.lo, ob.hi)) continue;
            if (ob.form == Obstacle::Form::General) {
                if (!placed) place(pos);
                placed = true;
                Penetration p(w_, self_);
                w_.world.contactPairTest(self_.object.get(), ob.object, p);
                if (p.deepest < deepest) {
                    deepest = p.deepest;
                    push = p.push;
                }
                continue;
            }
            btVector3 n;
            float d = distance(ob, pos, n);
            if (d < -1e-4f && d < deepest) {
                deepest = d;
                push = n;
            }
        }
    }

    // The first obstacle the capsule meets moving from `from` by `delta`, stopping at whatever
    // it moves into (not at what it leaves or slides along).
    SweepHit sweep(const btVector3& from, const btVector3& delta) {
        SweepHit out;
        float len = delta.length();
        if (len < 1e-7f) return out;
        btVector3 dir = delta / len;
        btVector3 lo, hi, lo2, hi2;
        bounds(from, kTouching, lo, hi);
        bounds(from + delta, kTouching, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        float best = len;
        for (Obstacle& ob : w_.characterObstacles) {
            if (!boxesOverlap(lo, hi, ob.lo, ob.hi)) continue;
            if (ob.form == Obstacle::Form::General) {
                sweepGeneral(ob, from, delta, len, best, out);
                continue;
            }
            Local l = local(ob, from);
            btVector3 d = toLocalDirection(ob, dir);
            btVector3 localNormal;
            float t = 0;
            if (roundedBoxDistance(l.o, l.half, l.rounding, localNormal) > kTouching) {
                if (!rayRoundedBox(l.o, d, best, l.half, l.rounding, t)) continue;
                roundedBoxDistance(l.o + d * t, l.half, l.rounding, localNormal);
            }
            if (t >= best && out.hit) continue;
            if (localNormal.dot(d) > -1e-3f) continue;
            best = t;
            out.hit = true;
            out.distance = t;
            out.normal = toWorldDirection(ob, localNormal);
            out.point = contactPoint(ob, l.o + d * t, localNormal);
        }
        return out;
    }

    void sweepGeneral(const Obstacle& ob, const btVector3& from, const btVector3& delta, float len, float& best,
                      SweepHit& out) {
        ObstacleSweep cb(delta / len);
        cb.m_closestHitFraction = best / len;
        btCollisionWorld::objectQuerySingle(shape_, btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), from + delta), ob.object,
                                            ob.shape, ob.placement, cb, 0);
        if (!cb.hit) return;
        best = cb.m_closestHitFraction * len;
        out.hit = true;
        out.distance = best;
        out.normal = cb.normal;
        out.point = cb.point;
    }

    // Whether a short ray straight down from `from` meets walkable ground among the obstacles.
    bool probeWalkable(const btVector3& from, const btVector3& to) {
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        GroundProbe probe;
        btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
        for (Obstacle& ob : w_.characterObstacles) {
            if (boxesOverlap(lo, hi, ob.lo, ob.hi)) {
                btCollisionWorld::rayTestSingle(fromT, toT, ob.object, ob.shape, ob.placement, probe);
            }
        }
        return probe.hasHit() && walkable(probe.normal.normalized());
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
        return probeWalkable(from, from - kUpBt * (2 * kProbeHeight));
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
    btCapsuleShape* shape_;
    float halfSegment_, radius_;
    float cosSlope_;
    float feetAtStart_ = 0;
    btVector3 gatheredAt_{0, 0, 0};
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
    btVector3 motionBt = toBt(motion);
    mover.gather(start, motionBt);
    btVector3 from = mover.recover(start, motionBt);
    mover.setStart(from);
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
