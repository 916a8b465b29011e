#include "game/player/first_person_player.h"

#include <algorithm>

#include "game/player/player_arsenal.h"
#include "game/player/player_input.h"
#include "game/player/player_walker.h"

namespace game {

void FirstPersonPlayer::HealPlayer(float amount, bool /*playSound*/) {
    if (hitPoints < 1) return;
    hitPoints = std::min(hitPoints + amount, maximumHitPoints);
}

void FirstPersonPlayer::ApplyDamage(float damage) {
    if (invulnerable || hitPoints <= 0) return;
    hitPoints = std::max(0.0f, hitPoints - damage);
}

void FirstPersonPlayer::TakeDamage(const DamageInfo& hit) { ApplyDamage(hit.damage); }

eng::Routine FirstPersonPlayer::ActivateBulletTime(float /*duration*/) { co_return; }

void FirstPersonPlayer::StartBulletTime(float duration) { startRoutine(ActivateBulletTime(duration)); }

void FirstPersonPlayer::MovePlayer(const eng::Vec3& position) { transform().setPosition(position); }

void FirstPersonPlayer::awake() { instance = this; }
void FirstPersonPlayer::start() {}
void FirstPersonPlayer::update() {}
void FirstPersonPlayer::onDestroy() {
    if (instance == this) instance = nullptr;
}
void FirstPersonPlayer::applyTimeScale(float) {}
void FirstPersonPlayer::autoShoot() {}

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
