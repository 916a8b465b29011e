/*
 * Holds the player's health, the slow-motion state and the flag that tells whether auto-fire
 * should hold the trigger. awake publishes the player as the shared instance and fills in
 * references that were not set beforehand; onDestroy withdraws it. Slow motion is split in two: a
 * routine keeps bulletTimeActive raised for a while, and the per-frame update picks its target
 * time scale from that flag. The same update then works out the auto-fire flag afresh from what
 * the camera is looking at.
 */
#include "game/player/first_person_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_input.h"
#include "game/player/player_walker.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"

namespace game {

namespace {
constexpr const char* kEnemyTag = "Flesh/BadNPC";
constexpr float kTimeScaleRate = 3;      // time-scale units per scaled second
constexpr float kTimeScaleSnap = 0.05f;  // within this of 1, the scale is set to 1
// Bullet time can end late by up to about this much, since its end is only noticed at a test.
constexpr double kBulletTimePoll = 0.1;  // seconds between tests of the bullet-time end

// The first object tagged `tag` in the hierarchy under `from` (itself included), depth first.
eng::Transform* findTagged(eng::Transform& from, std::string_view tag) {
    if (from.gameObject().compareTag(tag)) return &from;
    for (eng::Transform* child : from.children()) {
        if (eng::Transform* found = findTagged(*child, tag)) return found;
    }
    return nullptr;
}
}  // namespace

void FirstPersonPlayer::HealPlayer(float amount, bool /*playSound*/) {
    // Below 1 hit point healing does nothing, so a dead player is not brought back. Above that the
    // sum is capped: 95 + 20 with a maximum of 100 gives 100.
    if (hitPoints < 1) return;
    hitPoints = std::min(hitPoints + amount, maximumHitPoints);
}

void FirstPersonPlayer::ApplyDamage(float damage) {
    if (invulnerable || hitPoints <= 0) return;
    // Health stops at zero: 10 hit points less 25 damage leaves 0, not -15.
    hitPoints = std::max(0.0f, hitPoints - damage);
    lastDamageTime = static_cast<float>(eng::Time::time());
}

void FirstPersonPlayer::TakeDamage(const DamageInfo& hit) {
    // The same test as in ApplyDamage, repeated here so that a hit that does no damage leaves
    // lastAttackerPos unchanged.
    if (invulnerable || hitPoints <= 0) return;
    lastAttackerPos = hit.attackerPos;
    ApplyDamage(hit.damage);
}

eng::Routine FirstPersonPlayer::ActivateBulletTime(float duration) {
    // A call while bullet time is running ends at once. It neither extends the time nor plays the
    // sound again.
    if (bulletTimeActive) co_return;
    bulletTimeActive = true;
    eng::setActive(headshotText, true);
    if (SoundManager::Instance) SoundManager::Instance->HeadShotSound();
    // The end is set in scaled time, so slow motion stretches it: at a time scale of 0.5, one
    // second of duration takes two real seconds.
    const double end = eng::Time::time() + duration;
    while (eng::Time::time() < end) co_await eng::seconds(kBulletTimePoll);
    bulletTimeActive = false;
    eng::setActive(headshotText, false);
}

void FirstPersonPlayer::StartBulletTime(float duration) {
    startRoutine(ActivateBulletTime(duration));
}

// Places the player directly, clears the walker's fall so that it does not carry over to the new
// place, and notes the time of the jump.
void FirstPersonPlayer::MovePlayer(const eng::Vec3& position) {
    transform().setPosition(position);
    if (walker_) walker_->resetFall();
    teleportTime = static_cast<float>(eng::Time::time());
}

void FirstPersonPlayer::awake() {
    instance = this;
    walker_ = getComponent<PlayerWalker>();
    input_ = getComponent<PlayerInput>();
    // The search starts at the root because the weapons need not be below the player's own object,
    // and it includes inactive objects.
    if (!weaponObj) {
        if (auto* a =
                gameObject().transform().root().gameObject().getComponentInChildren<PlayerArsenal>(true)) {
            weaponObj = &a->gameObject();
        }
    }
    if (weaponObj) arsenal_ = weaponObj->getComponent<PlayerArsenal>();
    if (!cameraTransform) cameraTransform = findTagged(gameObject().transform().root(), "MainCamera");
    // Depends on the camera found just above: the view object is the camera's parent.
    if (!viewObj && cameraTransform && cameraTransform->parent())
        viewObj = &cameraTransform->parent()->gameObject();
}

void FirstPersonPlayer::start() {
    // Left until start because awake searches from the root. Once detached, the player would be
    // its own root and anything beside it would be out of reach. The world position is kept.
    if (detachedFromRoot) transform().setParent(nullptr, true);
}

void FirstPersonPlayer::update() {
    applyTimeScale(eng::Time::deltaTime());
    autoShoot();
}

void FirstPersonPlayer::onDestroy() {
    // A newer player may already have taken the instance, and that one must not be cleared.
    if (instance == this) instance = nullptr;
}

// Slow motion eases in and out here, and so does any slowed time a scene left behind.
void FirstPersonPlayer::applyTimeScale(float scaledDelta) {
    const float scale = eng::Time::timeScale();
    // A time scale of zero is a pause and is left to whoever set it, as is one that is marked as
    // held.
    if (!allowBulletTime || timeScaleHeld || scale <= 0) return;
    const float target = bulletTimeActive ? bulletTimeSpeed : 1.0f;
    if (scale == target) return;
    // The step uses scaled time, so it shrinks as the game slows. On the way back from 0.9 with a
    // delta of 0.02 s the step is 0.06, which gives 0.96, and that is close enough to be set to
    // exactly 1.
    float next = eng::math::moveTowards(scale, target, kTimeScaleRate * scaledDelta);
    if (std::abs(next - 1) < kTimeScaleSnap) next = 1;
    eng::Time::setTimeScale(next);
}

void FirstPersonPlayer::autoShoot() {
    // Cleared first, so that every early return below leaves the trigger released.
    autoShootHolding = false;
    if (!SaveManager::Instance || !SaveManager::Instance->AutoShootEnabled || !cameraTransform || isDead())
        return;
    const eng::Transform& eye = *cameraTransform;
    // Triggers are ignored so that a pickup's zone in front of an enemy does not block the aim.
    if (!eng::Physics::raycast(eye.position(), eye.forward(), aimHit_, autoShootRange, autoShootMask,
                               eng::QueryTriggers::Ignore)) {
        return;
    }
    eng::Transform* hit = aimHit_.transform();
    if (!hit) return;
    // The tag and the health are read from the root, so aiming at any part of an enemy's hierarchy
    // counts.
    eng::SceneObject& root = hit->root().gameObject();
    if (!root.compareTag(kEnemyTag)) return;
    const Damageable* health = root.getComponent<Damageable>();
    // An enemy with no Damageable on its root has no health to ask about and counts as alive.
    autoShootHolding = !health || health->damageableAlive();
}

// Two names lead to wrappers: HealPlayer to healBy, and ActivateBulletTime to StartBulletTime, so
// a call by name starts the routine instead of merely creating it.
void FirstPersonPlayer::reflect(eng::Reflection<FirstPersonPlayer>& r) {
    r.field("hitPoints", &FirstPersonPlayer::hitPoints)
        .field("maximumHitPoints", &FirstPersonPlayer::maximumHitPoints)
        .field("invulnerable", &FirstPersonPlayer::invulnerable)
        .field("zoomed", &FirstPersonPlayer::zoomed)
        .field("detachedFromRoot", &FirstPersonPlayer::detachedFromRoot)
        .field("allowBulletTime", &FirstPersonPlayer::allowBulletTime)
        .field("bulletTimeSpeed", &FirstPersonPlayer::bulletTimeSpeed)
        .field("bulletTimeActive", &FirstPersonPlayer::bulletTimeActive)
        .field("timeScaleHeld", &FirstPersonPlayer::timeScaleHeld)
        .field("headshotText", &FirstPersonPlayer::headshotText)
        .field("autoShootRange", &FirstPersonPlayer::autoShootRange)
        .field("autoShootMask", &FirstPersonPlayer::autoShootMask)
        .field("autoShootHolding", &FirstPersonPlayer::autoShootHolding)
        .field("waveUiObj", &FirstPersonPlayer::waveUiObj)
        .field("waveUiObjShadow", &FirstPersonPlayer::waveUiObjShadow)
        .field("warmupUiObj", &FirstPersonPlayer::warmupUiObj)
        .field("warmupUiObjShadow", &FirstPersonPlayer::warmupUiObjShadow)
        .field("weaponObj", &FirstPersonPlayer::weaponObj)
        .field("cameraTransform", &FirstPersonPlayer::cameraTransform)
        .field("viewObj", &FirstPersonPlayer::viewObj)
        .field("teleportTime", &FirstPersonPlayer::teleportTime)
        .field("lastDamageTime", &FirstPersonPlayer::lastDamageTime)
        .method("HealPlayer", &FirstPersonPlayer::healBy)
        .method("ApplyDamage", &FirstPersonPlayer::ApplyDamage)
        .method("ActivateBulletTime", &FirstPersonPlayer::StartBulletTime);
}

ENGINE_COMPONENT(FirstPersonPlayer);

}  // namespace game
