/*
 * Runs one weapon's attacks: Fire() checks state and timing, spends a round, then casts rays or
 * launches a projectile, while reloads and melee swings run as timed routines. Two kinds of clock
 * gate these steps: absolute scaled times compared with now(), such as lastFireTime, readyAt_ and
 * flashUntil_, and meleeSwingDelay, a countdown that update() lowers. Guns, bows and swings share
 * the busy flags, so a reload blocks a swing and a swing blocks a shot. Equip() starts the ready
 * wait that update() ends, and Holster() cancels whatever is still running.
 */
#include "game/player/weapon_handler.h"

#include <algorithm>
#include <cmath>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/player/arrow_projectile.h"
#include "game/player/first_person_player.h"
#include "game/player/grenade.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_look.h"
#include "game/player/player_walker.h"

namespace game {

namespace {

constexpr float kMeleeRadius = 0.3f;     // metres: a swing's reach is a short sphere sweep
constexpr float kLaunchDistance = 0.6f;  // metres ahead of the eye a projectile appears
constexpr float kThrowLift = 2.5f;       // metres per second upward added to a throw
constexpr float kGrenadeRadius = 0.08f;
constexpr float kGrenadeMass = 0.4f;
constexpr eng::Vec3 kArrowSize{0.03f, 0.03f, 0.7f};
constexpr float kArrowMass = 0.08f;

double now() {
    return eng::Time::time();
}

// A direction within `degrees` of `forward`, uniform over the cone's disc.
eng::Vec3 spreadDirection(const eng::Transform& aim, float degrees) {
    if (degrees <= 0) return aim.forward();
    const float around = eng::Random::range(0.0f, 360.0f);
    // The square root stops shots from bunching at the centre. With 1.5 degrees and a random value
    // of 0.25, off is 0.75: a quarter of the shots land within half the angle, which is a quarter
    // of the disc's area.
    const float off = degrees * std::sqrt(eng::Random::value());
    const float a = glm::radians(around);
    // The axis lies in the plane of up and right, at right angles to forward, so turning about it
    // tilts the shot by exactly `off` degrees, and `around` only picks the side.
    const eng::Vec3 axis = aim.up() * std::cos(a) + aim.right() * std::sin(a);
    return eng::math::angleAxis(off, axis) * aim.forward();
}

// A built projectile must not strike the thrower's own capsule.
void ignorePlayer(eng::Collider& projectile, FirstPersonPlayer* player) {
    if (!player) return;
    if (PlayerWalker* walker = player->walker(); walker && walker->capsule) {
        eng::Physics::ignoreCollision(projectile, *walker->capsule);
    }
}

}  // namespace

// Fills only the references that are still empty, so it is cheap to repeat. Fire(), Melee() and
// Equip() call it again because the player or arsenal may not have been found yet in awake(). The
// arsenal's own player wins over the global instance.
void WeaponHandler::resolve() {
    if (!arsenal_) arsenal_ = gameObject().getComponentInParent<PlayerArsenal>();
    if (!player_) {
        if (arsenal_ && arsenal_->FPSPlayerComponent)
            player_ = arsenal_->FPSPlayerComponent;
        else
            player_ = FirstPersonPlayer::instance;
    }
}

const eng::Transform& WeaponHandler::aim() const {
    if (player_ && player_->cameraTransform) return *player_->cameraTransform;
    return transform();
}

Shot WeaponHandler::shotFrom(const eng::Vec3& origin, const eng::Vec3& direction, float damage) const {
    Shot shot;
    shot.damage = damage;
    shot.origin = origin;
    shot.direction = direction;
    shot.attacker = player_ ? &player_->transform() : nullptr;
    shot.isPlayer = true;
    // Rays and melee blows carry the same force; only the damage differs by caller.
    shot.force = force;
    return shot;
}

bool WeaponHandler::Fire() {
    resolve();
    if (!haveWeapon) return false;
    if (kind == WeaponKind::Melee) {
        // Read before Melee(), because the swing it starts sets meleeSwingDelay and the test would
        // then fail for a swing that has just begun.
        const bool started = meleeSwingDelay <= 0;
        Melee();
        return started;
    }
    // A thrown weapon skips the ready, reload and swing checks, so the offhand grenade can go
    // while another weapon is in hand. Only its count and the fire rate hold it back.
    if (kind != WeaponKind::Thrown && (!ready || reloading || meleeSwingDelay > 0)) return false;
    const double t = now();
    if (t < lastFireTime + fireRate) return false;
    if (kind == WeaponKind::Thrown) {
        if (ammo <= 0) return false;
        --ammo;
        // shootStartTime is left alone here, so a throw does not count as a shot that agents hear.
        // The return below also skips flash, fire sound and recoil.
        lastFireTime = releaseTimer = static_cast<float>(t);
        launchProjectile();
        return true;
    }
    if (bulletsLeft <= 0 && !infiniteAmmo) {
        playCue(emptySound);
        // The empty click uses up a fire interval too, so holding fire on an empty weapon repeats
        // the sound at the fire rate and not on every call.
        lastFireTime = static_cast<float>(t);
        Reload();
        return false;
    }
    if (!infiniteAmmo) --bulletsLeft;
    lastFireTime = shootStartTime = releaseTimer = static_cast<float>(t);
    if (kind == WeaponKind::Gun)
        fireRays();
    else
        launchProjectile();
    showMuzzleFlash();
    playCue(fireSound);
    if (player_ && player_->viewObj) {
        if (auto* look = player_->viewObj->getComponent<PlayerLook>()) {
            look->AddRecoil(recoilUp, eng::Random::range(-recoilSide, recoilSide));
        }
    }
    // Reload() refuses when no reserve is left. The magazine then stays at 0 and the next Fire()
    // takes the empty branch above.
    if (bulletsLeft <= 0) Reload();
    return true;
}

void WeaponHandler::fireRays() {
    const eng::Transform& eye = aim();
    const float cone = player_ && player_->zoomed ? zoomSpread : spread;
    const eng::Vec3 origin = eye.position();
    // A count of zero or less still fires one ray. Each ray gets its own direction and carries the
    // full damageAmt, so 8 rays at 20 can deal 160 in total.
    for (int i = 0; i < std::max(1, projectileCount); ++i) fireRay(origin, spreadDirection(eye, cone));
}

void WeaponHandler::fireRay(const eng::Vec3& origin, const eng::Vec3& direction) {
    if (!eng::Physics::raycast(origin, direction, hit_, range, hitMask, eng::QueryTriggers::Ignore)) return;
    if (!hit_.gameObject()) return;
    // Recorded before the shot is delivered, so code reacting to the damage already sees this hit.
    // When several rays of one shot strike, the last one to hit is kept.
    lastHitPoint = hit_.point;
    lastHitObject = hit_.gameObject();
    deliverShot(hit_, shotFrom(origin, direction, damageAmt));
}

void WeaponHandler::launchProjectile() {
    const eng::Transform& eye = aim();
    // Only the bow takes spread; a grenade leaves exactly along the view.
    const eng::Vec3 forward = kind == WeaponKind::Bow
                                  ? spreadDirection(eye, player_ && player_->zoomed ? zoomSpread : spread)
                                  : eye.forward();
    const eng::Vec3 start = eye.position() + forward * kLaunchDistance;
    const eng::Quat facing = eng::math::lookRotation(forward);
    eng::SceneObject* made = nullptr;
    if (!projectileTemplate.empty()) {
        if (eng::JsonSceneSource* content = eng::JsonSceneSource::installed()) {
            made = content->instantiate(projectileTemplate, start, facing);
        }
    }
    // Reached when no template is named, no content source is installed, or the template yields
    // nothing. The object is then built here with the parts the code below looks for.
    if (!made) {
        made = &eng::SceneObject::create(kind == WeaponKind::Bow ? "Arrow" : "Grenade");
        made->transform().setPositionAndRotation(start, facing);
        if (kind == WeaponKind::Bow) {
            eng::addBoxCollider(*made, {.size = kArrowSize});
            eng::addRigidbody(*made, {.mass = kArrowMass});
            made->addComponent<ArrowProjectile>();
        } else {
            eng::addSphereCollider(*made, {.radius = kGrenadeRadius});
            eng::addRigidbody(*made, {.mass = kGrenadeMass, .drag = 0.1f});
            made->addComponent<Grenade>();
        }
    }
    // Done before any speed is given, since the projectile starts only 0.6 m ahead of the eye.
    // Child colliders are included because a template may keep its colliders below its root.
    for (eng::Collider* c : made->getComponentsInChildren<eng::Collider>()) ignorePlayer(*c, player_.get());
    eng::Transform* thrower = player_ ? &player_->transform() : nullptr;
    // The component found on the root decides the setup, not `kind`. A template with neither
    // component stays where it was placed and gets none of this weapon's values.
    if (auto* arrow = made->getComponent<ArrowProjectile>()) {
        arrow->damage = damageAmt;
        arrow->force = force;
        arrow->isPlayer = true;
        arrow->attacker = thrower;
        arrow->Launch(throwSpeed);
    } else if (auto* grenade = made->getComponent<Grenade>()) {
        grenade->fuseTime = fuseTime;
        grenade->radius = explosionRadius;
        grenade->damage = explosionDamage;
        grenade->force = explosionForce;
        grenade->isPlayer = true;
        grenade->attacker = thrower;
        if (auto* body = made->getComponent<eng::Rigidbody>()) {
            // Looking level at the default 18 m/s, the grenade leaves with 18 forward and 2.5 up,
            // about 8 degrees above the view.
            body->setVelocity(forward * throwSpeed + eng::math::kUp * kThrowLift);
        }
        // Called last, once the fuse, blast values and velocity are in place.
        grenade->Arm();
    }
}

void WeaponHandler::Reload() {
    if (reloading || kind == WeaponKind::Melee || kind == WeaponKind::Thrown) return;
    // These checks let Fire() call Reload() freely: a full magazine, an empty reserve or an
    // inactive weapon simply leaves everything as it was.
    if (bulletsLeft >= bulletsPerClip || (ammo <= 0 && !infiniteAmmo) || !isActiveAndEnabled()) return;
    reload_ = startRoutine(reloadRoutine());
}

eng::Routine WeaponHandler::reloadRoutine() {
    reloading = true;
    playCue(reloadSound);
    co_await eng::seconds(reloadTime);
    // Worked out after the wait, so rounds picked up during the reload count, and a reload stopped
    // midway moves none. With a clip of 30, 12 left and 10 in reserve, wanted is 18 and taken is
    // 10, giving 22 loaded and 0 in reserve.
    const int wanted = bulletsPerClip - bulletsLeft;
    const int taken = infiniteAmmo ? wanted : std::min(wanted, ammo);
    bulletsLeft += taken;
    if (!infiniteAmmo) ammo -= taken;
    reloading = false;
}

void WeaponHandler::Melee() {
    if (meleeSwingDelay > 0 || !isActiveAndEnabled() || reloading) return;
    resolve();
    swing_ = startRoutine(swingRoutine());
}

// The blow lands halfway through the swing; meleeActive marks the frame it is dealt.
eng::Routine WeaponHandler::swingRoutine() {
    // Set before the first wait, so Fire() and Melee() see the weapon as busy at once. From here
    // update() counts it down.
    meleeSwingDelay = meleeSwingTime;
    playCue(meleeSound);
    co_await eng::seconds(meleeSwingTime * 0.5f);
    meleeActive = true;
    strike();
    // Holding the flag across a frame gives other components a chance to read it before it is
    // cleared.
    co_await eng::nextFrame();
    meleeActive = false;
    while (meleeSwingDelay > 0) co_await eng::nextFrame();
}

void WeaponHandler::strike() {
    const eng::Transform& eye = aim();
    const eng::Vec3 origin = eye.position();
    const eng::Vec3 direction = eye.forward();
    // At most one blow is delivered per swing, to the single hit the sweep reports. Unlike
    // fireRay(), this leaves lastHitPoint and lastHitObject unchanged.
    if (eng::Physics::sphereCast(origin, kMeleeRadius, direction, hit_, meleeRange, hitMask,
                                 eng::QueryTriggers::Ignore)) {
        deliverShot(hit_, shotFrom(origin, direction, meleeDamage));
    }
}

// Sets the reserve and does not add to it, so repeated calls cannot exceed maxAmmo. The magazine
// keeps whatever it holds.
void WeaponHandler::GiveWeaponAndAmmo() {
    haveWeapon = true;
    ammo = maxAmmo;
}

void WeaponHandler::Equip(float readySeconds) {
    resolve();
    // Zero or a negative time makes the weapon ready at once; otherwise update() sets the flag
    // when readyAt_ is reached.
    ready = readySeconds <= 0;
    readyAt_ = now() + readySeconds;
}

void WeaponHandler::Holster() {
    if (reload_) stopRoutine(reload_);
    if (swing_) stopRoutine(swing_);
    // A stopped routine never reaches its own closing lines, so its flags must be cleared here. A
    // `reloading` left true would block later shots, swings and reloads.
    reload_ = swing_ = {};
    reloading = meleeActive = ready = false;
    meleeSwingDelay = 0;
    flashUntil_ = -1;
    eng::setActive(muzzleFlash, false);
}

void WeaponHandler::awake() {
    resolve();
}

void WeaponHandler::update() {
    const double t = now();
    if (!ready && t >= readyAt_) ready = true;
    // Clamped so that the countdown ends at exactly 0, the value that means no swing is running.
    if (meleeSwingDelay > 0) meleeSwingDelay = std::max(0.0f, meleeSwingDelay - eng::Time::deltaTime());
    // A negative flashUntil_ means no flash is showing, so the object is switched off once per
    // flash and not every frame.
    if (flashUntil_ >= 0 && t >= flashUntil_) {
        flashUntil_ = -1;
        eng::setActive(muzzleFlash, false);
    }
}

// Clears what update() and the routines would normally clear, so a weapon disabled in mid-swing or
// mid-reload does not look busy when enabled again. `ready` is kept, unlike in Holster().
void WeaponHandler::onDisable() {
    reloading = meleeActive = false;
    meleeSwingDelay = 0;
    flashUntil_ = -1;
    eng::setActive(muzzleFlash, false);
}

void WeaponHandler::showMuzzleFlash() {
    if (!muzzleFlash) return;
    muzzleFlash->setActive(true);
    // A shot fired while the flash is still showing moves its end later. At the default 0.1 s fire
    // rate and 0.05 s flash, it goes dark between shots.
    flashUntil_ = now() + muzzleFlashTime;
}

void WeaponHandler::playCue(const eng::AudioClip* clip) {
    if (!clip) return;
    // The source is looked up on the first cue and added if the object has none, then kept for
    // later cues.
    if (!audio_) {
        audio_ = getComponent<eng::AudioSource>();
        if (!audio_) {
            auto& source = gameObject().addComponent<eng::AudioSource>();
            source.playOnAwake = false;
            audio_ = &source;
        }
    }
    audio_->playOneShot(clip);
}

void WeaponHandler::reflect(eng::Reflection<WeaponHandler>& r) {
    r.field("weaponName", &WeaponHandler::weaponName)
        .field("kind", &WeaponHandler::kind)
        .field("haveWeapon", &WeaponHandler::haveWeapon)
        .field("ammo", &WeaponHandler::ammo)
        .field("maxAmmo", &WeaponHandler::maxAmmo)
        .field("bulletsPerClip", &WeaponHandler::bulletsPerClip)
        .field("bulletsLeft", &WeaponHandler::bulletsLeft)
        .field("infiniteAmmo", &WeaponHandler::infiniteAmmo)
        .field("damageAmt", &WeaponHandler::damageAmt)
        .field("fireRate", &WeaponHandler::fireRate)
        .field("automatic", &WeaponHandler::automatic)
        .field("projectileCount", &WeaponHandler::projectileCount)
        .field("spread", &WeaponHandler::spread)
        .field("zoomSpread", &WeaponHandler::zoomSpread)
        .field("range", &WeaponHandler::range)
        .field("force", &WeaponHandler::force)
        .field("hitMask", &WeaponHandler::hitMask)
        .field("recoilUp", &WeaponHandler::recoilUp)
        .field("recoilSide", &WeaponHandler::recoilSide)
        .field("silentShots", &WeaponHandler::silentShots)
        .field("reloadTime", &WeaponHandler::reloadTime)
        .field("readyTimeAmt", &WeaponHandler::readyTimeAmt)
        .field("canZoom", &WeaponHandler::canZoom)
        .field("fpZoomForTp", &WeaponHandler::fpZoomForTp)
        .field("zoomFov", &WeaponHandler::zoomFov)
        .field("meleeDamage", &WeaponHandler::meleeDamage)
        .field("meleeRange", &WeaponHandler::meleeRange)
        .field("meleeSwingTime", &WeaponHandler::meleeSwingTime)
        .field("projectileTemplate", &WeaponHandler::projectileTemplate)
        .field("throwSpeed", &WeaponHandler::throwSpeed)
        .field("fuseTime", &WeaponHandler::fuseTime)
        .field("explosionRadius", &WeaponHandler::explosionRadius)
        .field("explosionDamage", &WeaponHandler::explosionDamage)
        .field("explosionForce", &WeaponHandler::explosionForce)
        .field("muzzleFlash", &WeaponHandler::muzzleFlash)
        .field("muzzleFlashTime", &WeaponHandler::muzzleFlashTime)
        .field("fireSound", &WeaponHandler::fireSound)
        .field("reloadSound", &WeaponHandler::reloadSound)
        .field("emptySound", &WeaponHandler::emptySound)
        .field("meleeSound", &WeaponHandler::meleeSound)
        .field("shootStartTime", &WeaponHandler::shootStartTime)
        .field("meleeSwingDelay", &WeaponHandler::meleeSwingDelay)
        .field("meleeActive", &WeaponHandler::meleeActive)
        .field("releaseTimer", &WeaponHandler::releaseTimer)
        .field("reloading", &WeaponHandler::reloading)
        .field("ready", &WeaponHandler::ready)
        .field("lastFireTime", &WeaponHandler::lastFireTime)
        .method("Fire", &WeaponHandler::Fire)
        .method("Reload", &WeaponHandler::Reload)
        .method("Melee", &WeaponHandler::Melee)
        .method("GiveWeaponAndAmmo", &WeaponHandler::GiveWeaponAndAmmo);
}

ENGINE_COMPONENT(WeaponHandler);

}  // namespace game
