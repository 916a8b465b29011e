// Inside the physics module: rays and swept capsules against primitives, solved in closed
// form. Bullet answers these by iteration; boxes, spheres and capsules have exact answers
// that cost a fraction of that. Every function takes its query in the shape's frame with a
// unit direction and reports the entry distance (metres) within `length`; a query starting
// inside reports nothing, as Bullet's own casts do.
#pragma once

#include <LinearMath/btVector3.h>

namespace eng::physics_detail {

// A box of half extents `half` about the origin; the normal is the face's.
bool rayBox(const btVector3& o, const btVector3& d, float length, const btVector3& half, float& t, btVector3& normal);
// A sphere of radius `r` about the origin.
bool raySphere(const btVector3& o, const btVector3& d, float length, float r, float& t, btVector3& normal);
// A capsule whose segment runs from a to b.
bool rayCapsule(const btVector3& o, const btVector3& d, float length, const btVector3& a, const btVector3& b, float r,
                float& t, btVector3& normal);
// The box of half extents `half` grown by `radius` all round, its edges and corners rounded
// (what a sphere of that radius swept at the box meets). The normal is found from the hit
// point with roundedBoxDistance. A start inside is the caller's to rule out first.
bool rayRoundedBox(const btVector3& o, const btVector3& d, float length, const btVector3& half, float radius,
                   float& t);
// Signed distance from `p` to that rounded box (negative inside) and the direction that
// leaves it fastest.
float roundedBoxDistance(const btVector3& p, const btVector3& half, float radius, btVector3& normal);

}  // namespace eng::physics_detail
