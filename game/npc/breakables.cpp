/*
 * Replaces an object with its broken version when it is struck, bumped or pressed, and throws the
 * pieces apart. Each trigger ends in Breakable::Break, which creates the template in the same
 * place, hands its own blast settings to the ExplodeBarrel on it, sets off the throw and removes
 * the whole object. The settings have to be copied before the throw, because Explode reads them
 * from the broken version. That version later removes itself when autoDestroy is set.
 */
#include "game/npc/breakables.h"

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/services/services.h"
#include "engine/ui/pointer_events.h"

namespace game {

namespace {

constexpr int kPrimaryButton = 0;

eng::Vec2 screenSize() {
    // With no services there is no screen to ask; 1 by 1 keeps the size passed to the camera from
    // being zero.
    if (!eng::Services::exists()) return {1, 1};
    const eng::Screen& screen = eng::Services::current().screen();
    return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

}  // namespace

// ---- The blast ---------------------------------------------------------------------------

void BlastSettings::copyBlastTo(BlastSettings& other) const {
    // Copied field by field: a setting added to the class must be added here too, or the broken
    // version keeps its own value for it.
    other.explosionForce = explosionForce;
    other.explosionRadius = explosionRadius;
    other.upForceMin = upForceMin;
    other.upForceMax = upForceMax;
    other.autoDestroy = autoDestroy;
    other.lifeTime = lifeTime;
}

void BlastSettings::reflect(eng::Reflection<BlastSettings>& r) {
    r.field("explosionForce", &BlastSettings::explosionForce)
        .field("explosionRadius", &BlastSettings::explosionRadius)
        .field("upForceMin", &BlastSettings::upForceMin)
        .field("upForceMax", &BlastSettings::upForceMax)
        .field("autoDestroy", &BlastSettings::autoDestroy)
        .field("lifeTime", &BlastSettings::lifeTime);
}

void ExplodeBarrel::Explode() {
    const eng::Vec3 centre = transform().position();
    for (eng::Transform* child : transform().children()) {
        eng::Rigidbody* piece = child->gameObject().getComponent<eng::Rigidbody>();
        if (!piece) continue;
        // Each piece draws its own lift, so the pieces do not all rise alike. An impulse acts in
        // full at once, so one call is enough.
        piece->addExplosionForce(explosionForce, centre, explosionRadius,
                                 eng::Random::range(upForceMin, upForceMax), eng::ForceMode::Impulse);
    }
}

void ExplodeBarrel::start() {
    if (autoDestroy) eng::destroy(&gameObject(), lifeTime);
}

void ExplodeBarrel::reflect(eng::Reflection<ExplodeBarrel>& r) {
    r.base<BlastSettings>().method("Explode", &ExplodeBarrel::Explode);
}

ENGINE_COMPONENT(ExplodeBarrel);

// ---- Breaking ----------------------------------------------------------------------------

void Breakable::Break() {
    if (broken_) return;
    // Raised before the pieces appear, so a contact or hit that arrives during the swap finds the
    // object already broken.
    broken_ = true;
    eng::SceneObject* pieces =
        eng::instantiateTemplate(explodedTemplate, transform().position(), transform().rotation());
    // The blast is optional: without a broken version, or without an ExplodeBarrel on it, the
    // object is still removed below.
    if (ExplodeBarrel* blast = pieces ? pieces->getComponent<ExplodeBarrel>() : nullptr) {
        copyBlastTo(*blast);
        blast->Explode();
    }
    eng::destroy(&gameObject());
}

void Breakable::reflect(eng::Reflection<Breakable>& r) {
    r.field("explodedTemplate", &Breakable::explodedTemplate).base<BlastSettings>();
}

// Every weapon's hit is damage (the player's shots are rays, not bodies), and so is a blast.
void DestroyOnHit::TakeDamage(const DamageInfo& /*hit*/) {
    Break();
}

void DestroyOnHit::onCollisionEnter(const eng::Collision& collision) {
    // Contact with something that has no rigid body, such as plain level geometry, does not break
    // it.
    if (collision.rigidbody && !collision.rigidbody->isKinematic) Break();
}

void DestroyOnHit::reflect(eng::Reflection<DestroyOnHit>& r) {
    r.base<Breakable>().method("Break", &DestroyOnHit::Break);
}

ENGINE_COMPONENT(DestroyOnHit);

void DestroyOnClick::update() {
    if (broken()) return;
    // A press that began on a HUD control (the fire button over a crate) belongs to the HUD.
    if (eng::Input::getMouseButtonDown(kPrimaryButton) && !eng::pointerHeldByWidget(kPrimaryButton) &&
        pressedOnThis(eng::Input::mousePosition())) {
        Break();
        return;
    }
    // Only the start of a touch counts, so a finger sliding across the object leaves it whole. The
    // HUD test is made per finger: one held on a control does not block another.
    for (const eng::Touch& touch : eng::Input::touches()) {
        if (touch.phase == eng::TouchPhase::Began && !eng::pointerHeldByWidget(touch.fingerId) &&
            pressedOnThis(touch.position)) {
            Break();
            return;
        }
    }
}

bool DestroyOnClick::pressedOnThis(const eng::Vec2& screenPoint) {
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return false;
    const eng::Ray ray = camera->screenPointToRay(screenPoint, screenSize());
    if (!eng::Physics::raycast(ray.origin, ray.direction, hit_, kReachMetres)) return false;
    // The ray reports its hit, and if that is another object standing in front, the press does not
    // count.
    return hit_.gameObject() == &gameObject();
}

void DestroyOnClick::reflect(eng::Reflection<DestroyOnClick>& r) {
    r.base<Breakable>().method("Break", &DestroyOnClick::Break);
}

ENGINE_COMPONENT(DestroyOnClick);

}  // namespace game
