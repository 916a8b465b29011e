/*
 * Turns a scoped shot at a body part into a bullet that visibly flies there. Each frame the
 * shooter reads the input and, on a shot, casts a ray along the main camera's view; a hit on a
 * part with a HitZone, far enough from the spawn point, creates the bullet. Launch gives that
 * bullet its aim and starts its lifetime, after which it moves by itself, records its arrival in
 * isEnemyShot and is finally destroyed. The code here deals no damage.
 */
#include "game/npc/scoped_shot.h"

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/services/services.h"
#include "engine/ui/pointer_events.h"
#include "game/player/first_person_player.h"
#include "game/player/hit_zone.h"
#include "game/player/player_input.h"

namespace game {

namespace {

constexpr int kPrimaryButton = 0;
constexpr int kSecondaryButton = 1;
// Shorter offsets are treated as having no direction, which avoids dividing by a length near zero.
constexpr float kMinDirectionLength = 0.00001f;

bool handheld() {
    return eng::Services::exists() &&
           eng::Services::current().device().deviceType == eng::DeviceType::Handheld;
}

// Searches up through the parents too, so a collider below the object that carries the zone still
// counts.
bool hasHitZone(const eng::Transform& t) {
    return t.gameObject().getComponentInParent<HitZone>() != nullptr;
}

}  // namespace

// ---- LastBulletShoot ---------------------------------------------------------------------

void LastBulletShoot::update() {
    readInput();
    if (isShooting) shoot();
}

void LastBulletShoot::readInput() {
    FirstPersonPlayer* player = FirstPersonPlayer::instance.get();
    // On a handheld the scope follows the player's own zoom and the shot comes from the player's
    // input; without a player both are false. Elsewhere the scope is a toggle kept here.
    if (handheld()) {
        isScopeEnabled = player && player->zoomed;
        const PlayerInput* input = player ? player->input() : nullptr;
        isShooting = isScopeEnabled && input && input->firePress;
        return;
    }
    // Toggled before the shot is read, so if both buttons go down in one frame, the new scope
    // state decides.
    if (eng::Input::getMouseButtonDown(kSecondaryButton)) isScopeEnabled = !isScopeEnabled;
    isShooting = isScopeEnabled && eng::Input::getMouseButtonDown(kPrimaryButton) &&
                 !eng::pointerHeldByWidget(kPrimaryButton);
}

void LastBulletShoot::shoot() {
    const eng::Camera* camera = eng::Camera::main();
    if (!camera || !bulletSpawnTransform) return;
    const eng::Transform& eye = camera->transform();
    // The centre of the screen is straight along the camera's view.
    if (!eng::Physics::raycast(eye.position(), eye.forward(), hit_, eng::kInfiniteDistance,
                               eng::kDefaultRaycastLayers, eng::QueryTriggers::Ignore)) {
        return;
    }
    eng::Transform* part = hit_.transform();
    if (!part || !hasHitZone(*part)) return;
    // Measured from the spawn point, not from the camera that cast the ray. A hit nearer than the
    // minimum gets no bullet.
    if (glm::distance(hit_.point, bulletSpawnTransform->position()) < minDistanceToPlayAnimation) return;
    eng::SceneObject* made = eng::instantiateTemplate(bulletTemplate, bulletSpawnTransform->position(),
                                                      bulletSpawnTransform->rotation());
    if (Bullet* bullet = made ? made->getComponent<Bullet>() : nullptr)
        bullet->Launch(shootingForce, part, hit_.point);
}

void LastBulletShoot::reflect(eng::Reflection<LastBulletShoot>& r) {
    r.field("bulletTemplate", &LastBulletShoot::bulletTemplate)
        .field("bulletSpawnTransform", &LastBulletShoot::bulletSpawnTransform)
        .field("shootingForce", &LastBulletShoot::shootingForce)
        .field("minDistanceToPlayAnimation", &LastBulletShoot::minDistanceToPlayAnimation)
        .field("isScopeEnabled", &LastBulletShoot::isScopeEnabled)
        .field("isShooting", &LastBulletShoot::isShooting);
}

ENGINE_COMPONENT(LastBulletShoot);

// ---- Bullet ------------------------------------------------------------------------------

void Bullet::Launch(float force, eng::Transform* hitPart, const eng::Vec3& point) {
    const eng::Vec3 offset = point - transform().position();
    const float length = glm::length(offset);
    // An offset of (0, 0, 20) gives (0, 0, 1). A bullet already at its point gets a zero direction
    // and stays where it is.
    direction = length < kMinDirectionLength ? eng::Vec3(0) : offset / length;
    hitTransform = hitPart;
    shootingForce = force;
    hitPoint = point;
    isEnemyShot = false;
    // Without this, the timer of an earlier launch would destroy the bullet before its new
    // lifetime is over.
    if (expiry_) stopRoutine(expiry_);
    expiry_ = startRoutine(expire());
}

// Arrival is judged along the whole step of the frame: a fast bullet passes the point
// between two frames.
void Bullet::update() {
    const eng::Vec3 from = transform().position();
    const eng::Vec3 step = direction * (shootingForce * eng::Time::deltaTime());
    transform().setPosition(from + step);
    if (visualTransform) {
        // Multiplied on the right, the turn is about the visual's own forward axis. Only the
        // visual spins; the path depends on direction alone.
        visualTransform->setLocalRotation(
            visualTransform->localRotation() *
            eng::math::angleAxis(kSpinDegreesPerSecond * eng::Time::deltaTime(), eng::math::kForward));
    }
    // Arrival is recorded once. The bullet goes on moving afterwards, until its lifetime ends.
    if (isEnemyShot || !hitTransform || !hasHitZone(*hitTransform)) return;
    // Finds the point of this step nearest to the hit point, as a fraction from 0 to 1. For a step
    // of 6 m and a hit point 4 m ahead, it is 24 / 36, or two thirds: the nearest point is the hit
    // point itself, although the frame ends 2 m past it. A zero step would divide by zero, so it
    // uses the start.
    const float along = glm::dot(step, step) > 0
                            ? glm::clamp(glm::dot(hitPoint - from, step) / glm::dot(step, step), 0.0f, 1.0f)
                            : 0.0f;
    if (glm::distance(from + step * along, hitPoint) <= kArrivalMetres) isEnemyShot = true;
}

eng::Routine Bullet::expire() {
    // Runs from the launch whether or not the bullet arrives, so a bullet that misses its point is
    // removed too.
    co_await eng::seconds(lifeSeconds);
    eng::destroy(&gameObject());
}

void Bullet::reflect(eng::Reflection<Bullet>& r) {
    r.field("visualTransform", &Bullet::visualTransform)
        .field("hitTransform", &Bullet::hitTransform)
        .field("isEnemyShot", &Bullet::isEnemyShot)
        .field("shootingForce", &Bullet::shootingForce)
        .field("direction", &Bullet::direction)
        .field("hitPoint", &Bullet::hitPoint)
        .field("lifeSeconds", &Bullet::lifeSeconds);
}

ENGINE_COMPONENT(Bullet);

}  // namespace game
