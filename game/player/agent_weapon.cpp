/*
 * Turns a shot into one or more scattered rays from a common origin and delivers each ray's first
 * valid hit as damage. Fire picks the aim point and leaves the rest to FireAt, which also records
 * the time and starts the flash and the sound. update puts the flash out once its time is over.
 */
#include "game/player/agent_weapon.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/player/agent_registry.h"
#include "game/player/damage.h"

namespace game {

namespace {

constexpr float kEyeHeightWithoutAgent = 1.5f;  // metres, a weapon on a bare object

// A direction within `degrees` of `direction`, uniform over the cone's disc.
eng::Vec3 scatter(const eng::Vec3& direction, float degrees) {
    // Needs a unit direction. With no spread it is returned as it is and no random numbers are
    // drawn.
    if (degrees <= 0) return direction;
    // The cross product with up shrinks to nothing for a nearly vertical direction and could not
    // be normalized, so a fixed side axis is used there.
    const eng::Vec3 side = std::abs(direction.y) < 0.99f
                               ? glm::normalize(glm::cross(direction, eng::math::kUp))
                               : eng::math::kRight;
    const eng::Vec3 up = glm::cross(side, direction);
    const float a = glm::radians(eng::Random::range(0.0f, 360.0f));
    // The square root spreads shots evenly over the disc's area instead of crowding the centre.
    // For 2.5 degrees, a random value of 0.25 gives 1.25: a quarter of the shots fall within half
    // the radius, which is a quarter of the area.
    const float off = degrees * std::sqrt(eng::Random::value());
    return eng::math::angleAxis(off, up * std::cos(a) + side * std::sin(a)) * direction;
}

}  // namespace

void AgentWeapon::awake() {
    agent_ = getComponent<RegisteredAgent>();
}

eng::Vec3 AgentWeapon::muzzlePoint() const {
    if (muzzle) return muzzle->position();
    if (agent_) return agent_->agentEyePoint();
    return transform().position() + eng::math::kUp * kEyeHeightWithoutAgent;
}

void AgentWeapon::Fire() {
    if (!isActiveAndEnabled()) return;
    // Looks again in case the agent was added after awake.
    if (!agent_) agent_ = getComponent<RegisteredAgent>();
    FireAt(agent_ ? agent_->agentAimPoint() : muzzlePoint() + transform().forward() * range);
}

void AgentWeapon::FireAt(const eng::Vec3& target) {
    if (!isActiveAndEnabled()) return;
    const eng::Vec3 origin = muzzlePoint();
    const eng::Vec3 toTarget = target - origin;
    const float length = glm::length(toTarget);
    // A target at the muzzle gives no direction to divide out, so the shot goes straight ahead.
    const eng::Vec3 direction = length > 1e-5f ? toTarget / length : transform().forward();
    // Cleared once per shot, not per ray: with several rays it ends as the last one that hit.
    // lastHitPoint is not cleared, so read it only when this is set.
    lastHitObject = nullptr;
    // A count of zero or less still fires one ray. Each ray scatters separately and carries the
    // full damage.
    for (int i = 0; i < std::max(1, projectileCount); ++i) fireRay(origin, scatter(direction, inaccuracy));
    lastFireTime = static_cast<float>(eng::Time::time());
    if (muzzleFlash) {
        muzzleFlash->setActive(true);
        flashUntil_ = eng::Time::time() + muzzleFlashTime;
    }
    if (fireSound) {
        // The source is made at the first shot that has a sound and reused afterwards.
        if (!audio_) {
            auto& source = gameObject().addComponent<eng::AudioSource>();
            source.playOnAwake = false;
            source.spatialBlend = 1;
            audio_ = &source;
        }
        audio_->playOneShot(fireSound, fireVolume);
    }
}

// The nearest hit outside the agent's own body takes the shot.
void AgentWeapon::fireRay(const eng::Vec3& origin, const eng::Vec3& direction) {
    eng::Physics::raycastAll(origin, direction, hits_, range, hitMask, eng::QueryTriggers::Ignore);
    const eng::Transform& self = transform();
    // Takes the first acceptable entry, so it relies on the hits being ordered nearest first. The
    // return below stops the ray there: it does not pierce.
    for (const eng::RaycastHit& hit : hits_) {
        eng::Transform* struck = hit.transform();
        if (!struck || struck == &self || struck->isChildOf(self)) continue;
        lastHitObject = &struck->gameObject();
        lastHitPoint = hit.point;
        Shot shot;
        shot.damage = damage;
        shot.origin = origin;
        shot.direction = direction;
        shot.attacker = &transform();
        shot.force = force;
        deliverShot(hit, shot);
        return;
    }
}

void AgentWeapon::update() {
    // A negative time means no flash is running, so the flash object is switched off once and not
    // every frame.
    if (flashUntil_ >= 0 && eng::Time::time() >= flashUntil_) {
        flashUntil_ = -1;
        eng::setActive(muzzleFlash, false);
    }
}

// Ends a running flash at once instead of leaving that to update.
void AgentWeapon::onDisable() {
    flashUntil_ = -1;
    eng::setActive(muzzleFlash, false);
}

void AgentWeapon::reflect(eng::Reflection<AgentWeapon>& r) {
    r.field("damage", &AgentWeapon::damage)
        .field("projectileCount", &AgentWeapon::projectileCount)
        .field("inaccuracy", &AgentWeapon::inaccuracy)
        .field("range", &AgentWeapon::range)
        .field("force", &AgentWeapon::force)
        .field("hitMask", &AgentWeapon::hitMask)
        .field("muzzle", &AgentWeapon::muzzle)
        .field("muzzleFlash", &AgentWeapon::muzzleFlash)
        .field("muzzleFlashTime", &AgentWeapon::muzzleFlashTime)
        .field("fireSound", &AgentWeapon::fireSound)
        .field("fireVolume", &AgentWeapon::fireVolume)
        .field("lastFireTime", &AgentWeapon::lastFireTime)
        .method("Fire", &AgentWeapon::Fire);
}

ENGINE_COMPONENT(AgentWeapon);

}  // namespace game
