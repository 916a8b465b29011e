/*
 * Solves for the distance at which a ray enters a box, sphere, capsule or rounded box, and
 * measures how far a point lies from a rounded box. The harder shapes lean on the easier:
 * rayRoundedBox clips against a grown box with slab, then accepts that face or asks rayCapsule
 * about nearby edges, and rayCapsule hands its caps to raySphere. A failed call may already have
 * written its outputs, so read them only after true.
 */
#include "engine/physics/closed_form.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ray_grid.h"

namespace eng::physics_detail {

bool rayBox(const btVector3& o, const btVector3& d, float length, const btVector3& half, float& t,
            btVector3& normal) {
    float enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int enterAxis = -1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (o[i] < -half[i] || o[i] > half[i]) inside = false;
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        float inv = 1 / d[i];
        float t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
        }
        exit = std::min(exit, t2);
    }
    // The hit is the latest entry over the axes, provided it precedes the earliest exit. From (0,
    // 0, -5) along +z at half extents of 1, enter is 4 and exit is 6. A start on the surface
    // counts as inside.
    if (inside || enterAxis < 0 || enter > exit || enter < 0 || enter > length) return false;
    t = enter;
    normal.setZero();
    normal[enterAxis] = d[enterAxis] > 0 ? -1 : 1;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, float length, float r, float& t, btVector3& normal) {
    // With a unit d the hit solves t*t + 2*b*t + c = 0. Aimed at the centre from 5 m away with r =
    // 1: c = 24, b = -5, h = 1, t = 4.
    float c = o.dot(o) - r * r;
    if (c <= 0) return false;
    float b = o.dot(d);
    float h = b * b - c;
    if (b >= 0 || h < 0) return false;
    t = -b - std::sqrt(h);
    if (t > length) return false;
    normal = (o + d * t) / r;
    return true;
}

// A capsule whose segment runs from a to b.
bool rayCapsule(const btVector3& o, const btVector3& d, float length, const btVector3& a, const btVector3& b, float r,
                float& t, btVector3& normal) {
    btVector3 ba = b - a, oa = o - a;
    float baba = ba.dot(ba), bard = ba.dot(d), baoa = ba.dot(oa);
    // Starting inside: no hit.
    float along = baba > 0 ? std::clamp(baoa / baba, 0.0f, 1.0f) : 0.0f;
    if ((oa - ba * along).length2() <= r * r) return false;
    // k falls to zero as the ray turns parallel to the axis, where the side has no single
    // crossing. A segment of no length gives zero too and ends as a sphere test.
    float k = baba - bard * bard;
    if (k > 1e-9f) {
        float q = baba * d.dot(oa) - baoa * bard;
        float c = baba * oa.dot(oa) - baoa * baoa - r * r * baba;
        float h = q * q - k * c;
        if (h < 0) return false;
        float tb = (-q - std::sqrt(h)) / k;
        float y = baoa + tb * bard;
        if (y > 0 && y < baba) {
            if (tb < 0 || tb > length) return false;
            t = tb;
            normal = (oa + d * tb - ba * (y / baba)) / r;
            return true;
        }
        // Past an end of the body: the cap on that side.
        btVector3 centre = y <= 0 ? a : b;
        return raySphere(o - centre, d, length, r, t, normal);
    }
    // Along the axis: the cap met first.
    return raySphere(o - (bard > 0 ? a : b), d, length, r, t, normal);
}

bool rayRoundedBox(const btVector3& o, const btVector3& d, float length, const btVector3& half, float radius,
                   float& t) {
    // The grown box first; where it is entered says which part of the rounded one can be met
    // (Ericson, Real-Time Collision Detection, 5.5.7): a face there, or else the capsules round
    // the edges that meet there.
    btVector3 grown = half + btVector3(radius, radius, radius);
    float enter, exit;
    if (!slab(o, d, length, -grown, grown, enter, exit)) return false;
    btVector3 p = o + d * enter;
    int low = 0, high = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -half[i]) low |= 1 << i;
        if (p[i] > half[i]) high |= 1 << i;
    }
    const int outside = low | high;
    // Clearing the lowest set bit leaves zero when at most one axis is outside the core box. The
    // entry is then on a flat face, where the grown box's distance is exact.
    if ((outside & (outside - 1)) == 0) {
        t = enter;
        return true;
    }
    auto corner = [&](int maxBits) {
        return btVector3(maxBits & 1 ? half.x() : -half.x(), maxBits & 2 ? half.y() : -half.y(),
                         maxBits & 4 ? half.z() : -half.z());
    };
    btVector3 normal;
    if (outside == 7) {
        float best = BT_LARGE_FLOAT;
        // Any of the three edges leaving this corner may be met first, so the nearest hit wins.
        // Flipping one bit of high gives the far end of an edge.
        for (int i = 0; i < 3; ++i) {
            float ti;
            if (rayCapsule(o, d, length, corner(high), corner(high ^ (1 << i)), radius, ti, normal)) {
                best = std::min(best, ti);
            }
        }
        if (best == BT_LARGE_FLOAT) return false;
        t = best;
        return true;
    }
    // The two corners differ only in the axis that is not outside. With low = 1 and high = 2 they
    // are 6 and 2: the edge along z at -x, +y.
    return rayCapsule(o, d, length, corner(low ^ 7), corner(high), radius, t, normal);
}

float roundedBoxDistance(const btVector3& p, const btVector3& half, float radius, btVector3& normal) {
    btVector3 q(std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
                std::clamp(p.z(), -half.z(), half.z()));
    btVector3 away = p - q;
    float d2 = away.length2();
    if (d2 > 1e-14f) {
        float d = std::sqrt(d2);
        normal = away / d;
        return d - radius;
    }
    // Inside the box itself: out through the nearest face.
    int axis = 0;
    float depth = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        float di = half[i] - std::abs(p[i]);
        if (di < depth) {
            depth = di;
            axis = i;
        }
    }
    normal.setZero();
    normal[axis] = p[axis] < 0 ? -1 : 1;
    // For half extents of 1 and radius 0.5, the point (0.8, 0, 0) has depth 0.2, so the result is
    // -0.7 with normal +x.
    return -(depth + radius);
}

}  // namespace eng::physics_detail
