/*
 * Launch starts both the flight and the expiry timer. Each physics step then casts a ray over the
 * stretch covered since the last one, until strike fixes the arrow in place and delivers the
 * damage; from then on flying_ keeps fixedUpdate idle. Release undoes the sticking and hands the
 * arrow back to physics.
 */
#include "game/player/arrow_projectile.h"

#include "engine/core/engine.h"
#include "game/player/damage.h"
#include "game/player/first_person_player.h"

namespace game {

namespace {
// Taken out of hitMask for every arrow, so arrows pass objects on the player's layer whoever shot
// them.
constexpr eng::LayerMask kNotPlayer = ~eng::layerBit(kPlayerLayer);
}

void ArrowProjectile::awake() {
    if (!arrowBody) arrowBody = getComponent<eng::Rigidbody>();
    if (!arrowCollider) arrowCollider = getComponent<eng::BoxCollider>();
}

void ArrowProjectile::Launch(float speedMetresPerSecond) {
    // As a trigger the collider does not bounce off things; the ray alone decides what is struck.
    if (arrowCollider) arrowCollider->isTrigger = true;
    if (arrowBody) {
        arrowBody->isKinematic = false;
        arrowBody->setVelocity(transform().forward() * speedMetresPerSecond);
    }
    // The first ray starts here. Without this it would run from a stale position and could hit
    // things the arrow never passed.
    lastPosition_ = transform().position();
    flying_ = true;
    startRoutine(expire());
}

void ArrowProjectile::fixedUpdate() {
    if (!flying_) return;
    const eng::Vec3 position = transform().position();
    const eng::Vec3 path = position - lastPosition_;
    const float length = glm::length(path);
    // At 50 m/s and 50 steps a second the ray is 1 m long. An arrow that has hardly moved has no
    // direction to normalize, so the cast is skipped.
    if (length > 1e-5f) {
        const eng::Vec3 direction = path / length;
        eng::RaycastHit hit;
        if (eng::Physics::raycast(lastPosition_, direction, hit, length, hitMask & kNotPlayer,
                                  eng::QueryTriggers::Ignore)) {
            strike(hit, direction);
            return;
        }
        // Keeps the arrow pointing along its path as the path bends.
        transform().setRotation(eng::math::lookRotation(direction));
    }
    lastPosition_ = position;
}

void ArrowProjectile::strike(const eng::RaycastHit& hit, const eng::Vec3& direction) {
    eng::SceneObject* struck = hit.gameObject();
    if (!struck) return;
    // Sticks first, so the arrow is already at rest and parented when the damage is delivered.
    stickInto(*struck, hit.point, direction);
    Shot shot;
    shot.damage = damage;
    // Without an attacker the origin is put one metre back along the path from the hit.
    shot.origin = attacker ? attacker->position() : hit.point - direction;
    shot.direction = direction;
    shot.attacker = attacker;
    shot.isPlayer = isPlayer;
    shot.force = force;
    // Decides whether expire later spares the arrow.
    inBody_ = deliverShot(hit, shot);
}

void ArrowProjectile::stickInto(eng::SceneObject& object, const eng::Vec3& point,
                                const eng::Vec3& direction) {
    flying_ = false;
    stuck = true;
    if (arrowBody) {
        arrowBody->setVelocity({0, 0, 0});
        arrowBody->isKinematic = true;
    }
    // Placed in world space before parenting, and the parenting keeps that pose.
    transform().setPositionAndRotation(point, eng::math::lookRotation(direction));
    transform().setParent(&object.transform(), true);
}

void ArrowProjectile::Release() {
    transform().setParent(nullptr, true);
    if (arrowBody) arrowBody->isKinematic = false;
    if (arrowCollider) arrowCollider->isTrigger = false;
    gameObject().setTag("Usable");
    // Clearing inBody_ lets a timer still waiting remove the arrow. Release starts no new timer.
    flying_ = stuck = inBody_ = false;
    falling = true;
}

// An arrow that stuck in a body goes with the body; any other one goes after its time.
eng::Routine ArrowProjectile::expire() {
    // Counts from Launch, not from the hit: with 20 seconds, an arrow that hits a wall after 3
    // stays there for 17.
    co_await eng::seconds(lifeTime);
    if (!inBody_) eng::destroy(&gameObject());
}

void ArrowProjectile::reflect(eng::Reflection<ArrowProjectile>& r) {
    r.field("damage", &ArrowProjectile::damage)
        .field("force", &ArrowProjectile::force)
        .field("lifeTime", &ArrowProjectile::lifeTime)
        .field("isPlayer", &ArrowProjectile::isPlayer)
        .field("attacker", &ArrowProjectile::attacker)
        .field("arrowBody", &ArrowProjectile::arrowBody)
        .field("arrowCollider", &ArrowProjectile::arrowCollider)
        .field("stuck", &ArrowProjectile::stuck)
        .field("falling", &ArrowProjectile::falling)
        .field("hitMask", &ArrowProjectile::hitMask)
        .method("Release", &ArrowProjectile::Release);
}

ENGINE_COMPONENT(ArrowProjectile);

}  // namespace game
