/*
 * Reacts to the player entering trigger volumes, keeps the death-match count and applies damage to
 * training targets. The trigger handlers check the player's tag first, then act on the player, the
 * arsenal or the mission, and the pickups and the aim marker switch their own object off. Shared
 * state is reached through static instances that may be absent, so they are tested before use. A
 * pickup must set its used flag before it gives anything, because several colliders of one player
 * can arrive in the same step.
 */
#include "game/mission/pickups_and_triggers.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"
#include "game/camera/camera_control.h"
#include "game/mission/game_play_controller.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/profile/sound_manager.h"
#include "game/props/map_path_creator.h"

namespace game {
namespace {

bool isPlayer(const eng::Collider& other) {
    return other.gameObject().compareTag("Player");
}

// Null both when there is no GameModels and when the one present is of another type, so callers
// test the result.
GamePlayController* controller() {
    return dynamic_cast<GamePlayController*>(GameModels::Instance.get());
}

void powersCollected() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PowersCollectingSound();
}

}  // namespace

// ---- Pickups -----------------------------------------------------------------------------------

void healthToPickup::start() {
    myTransform = &transform();
    // Follows the main camera to its CameraControl and on to the player. If a link is missing the
    // reference stays null, and onTriggerEnter falls back to the player's static instance.
    if (eng::Camera* camera = eng::Camera::main()) {
        if (const CameraControl* view = camera->getComponent<CameraControl>(); view && view->playerObj) {
            FPSPlayerComponent = view->playerObj->getComponent<FirstPersonPlayer>();
        }
    }
}

// Two colliders of the player can enter in one step; the pickup gives once.
void healthToPickup::onTriggerEnter(eng::Collider& other) {
    if (used_ || !isPlayer(other)) return;
    FirstPersonPlayer* player = FPSPlayerComponent ? FPSPlayerComponent.get() : FirstPersonPlayer::instance.get();
    // Leaves before the pickup is marked used, so one that found no player can still be taken
    // later.
    if (!player) return;
    // Never cleared: switching the object on again does not refill the pickup.
    used_ = true;
    player->HealPlayer(healthToAdd, false);
    powersCollected();
    gameObject().setActive(false);
}

void healthToPickup::reflect(eng::Reflection<healthToPickup>& r) {
    r.field("myTransform", &healthToPickup::myTransform)
        .field("FPSPlayerComponent", &healthToPickup::FPSPlayerComponent)
        .field("healthToAdd", &healthToPickup::healthToAdd);
}

ENGINE_COMPONENT(healthToPickup);

// The wave mode has no mission controller but drops grenades too: there they go to the
// player's own arsenal.
void PickUpGun::onTriggerEnter(eng::Collider& other) {
    if (used_ || !isPlayer(other)) return;
    used_ = true;
    // The mission's own weapons win when there is a controller; the static arsenal is asked only
    // when there is none.
    const GamePlayController* mission = controller();
    if (PlayerArsenal* weapons = mission ? mission->playerWeapons.get() : PlayerArsenal::instance.get()) {
        weapons->AddGrenade(kGrenades);
    }
    powersCollected();
    gameObject().setActive(false);
}

void PickUpGun::reflect(eng::Reflection<PickUpGun>&) {}

ENGINE_COMPONENT(PickUpGun);

// The trigger handling is inherited from PickUpGun; only the reflection and registration are its
// own, which make it a separate component type.
void PickUpGernade::reflect(eng::Reflection<PickUpGernade>&) {}

ENGINE_COMPONENT(PickUpGernade);

// ---- Triggers and markers ------------------------------------------------------------------------

void CT_ItalyVictroyTrigger::onTriggerEnter(eng::Collider& other) {
    if (!isPlayer(other)) return;
    eng::setActive(CutSceneTimeline, true);
    // Nothing here takes the invulnerability back. Without a mission controller or its player this
    // step is skipped, and the agents are still stopped.
    if (GamePlayController* mission = controller(); mission && mission->player) mission->player->invulnerable = true;
    disableEveryAgent();
}

void CT_ItalyVictroyTrigger::reflect(eng::Reflection<CT_ItalyVictroyTrigger>& r) {
    r.field("isGameWin", &CT_ItalyVictroyTrigger::isGameWin)
        .field("CutSceneTimeline", &CT_ItalyVictroyTrigger::CutSceneTimeline);
}

ENGINE_COMPONENT(CT_ItalyVictroyTrigger);

void DesSpot::onEnable() {
    // Runs at each enable, so among several markers the one enabled last is the target.
    if (mapPathCreator* path = mapPathCreator::instance.get()) {
        path->SetTarget(&transform());
        return;
    }
    // A fault of the scene: said once while the scene lives, however many markers it has. The
    // scene is known by its first root, which goes with it.
    static eng::Ref<eng::SceneObject> warnedIn;
    const std::vector<eng::SceneObject*> roots = gameObject().scene().rootObjects();
    // When a scene goes, its root goes too and the reference no longer matches, so the next scene
    // gets its own warning. A scene without roots cannot be told apart and is passed over
    // silently.
    if (roots.empty() || warnedIn == roots.front()) return;
    warnedIn = roots.front();
    eng::Log::warning("DesSpot '" + gameObject().path() + "': no path creator in the scene; no route is drawn");
}

void DesSpot::reflect(eng::Reflection<DesSpot>&) {}

ENGINE_COMPONENT(DesSpot);

// A body keeps its object for a while after death: the marker counts at the death.
void Enemy::update() {
    if (counted_) return;
    // Looks the health up each frame until the death is counted. An object without a Damageable is
    // never counted here, only in onDestroy.
    if (const Damageable* health = findDamageable(gameObject()); health && !health->damageableAlive()) count();
}

void Enemy::onDestroy() {
    // Covers an object destroyed alive, or killed and removed before its next update.
    if (!counted_) count();
}

void Enemy::count() {
    // Set even when no mission is there to be told, so update and onDestroy can take off one at
    // most between them.
    counted_ = true;
    if (GameModels* mission = GameModels::Instance.get()) mission->TDM_Count -= 1;
}

void Enemy::reflect(eng::Reflection<Enemy>&) {}

ENGINE_COMPONENT(Enemy);

// ---- Training targets ------------------------------------------------------------------------------

void ShootingTargets::ApplyDamage(float damage) {
    // Tested before subtracting, so hit points never drop below 0. From 100, a hit of 99.9 leaves
    // about 0.1 and the target stands; a hit of 100 leaves 0 and takes the branch below.
    if (hitPoints - damage > 0) {
        hitPoints -= damage;
        return;
    }
    // The object lasts a little longer after destroy, and the 0 makes damageableAlive() false at
    // once.
    hitPoints = 0;
    eng::destroy(&gameObject());
}

void ShootingTargets::reflect(eng::Reflection<ShootingTargets>& r) {
    r.field("hitPoints", &ShootingTargets::hitPoints)
        .field("initialHitPoints", &ShootingTargets::initialHitPoints)
        .method("ApplyDamage", &ShootingTargets::ApplyDamage);
}

ENGINE_COMPONENT(ShootingTargets);

void AimAndShootTargets::onTriggerEnter(eng::Collider& other) {
    if (isPlayer(other)) gameObject().setActive(false);
}

void AimAndShootTargets::reflect(eng::Reflection<AimAndShootTargets>&) {}

ENGINE_COMPONENT(AimAndShootTargets);

}  // namespace game
