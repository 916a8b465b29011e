// FirstPersonPlayer: the player's health, its slow-motion effect, auto-fire and the
// wave-mode HUD objects. One per scene, on the player object of the rig below.
//
// The player rig (content/templates/PlayerRig.json), as the kit's components find each other:
//
//   PlayerRig                      the walker's mainObj; the rig's root
//   ├── Player   tag "Player"      CharacterController (the walker's capsule), PlayerWalker,
//   │   │                          FirstPersonPlayer, PlayerInput, PlayerSights
//   │   └── LeanPoint              the walker's leanObj, with its SphereCollider (leanCol)
//   └── View                       PlayerLook, ViewAnimation: turned by look input
//       ├── Main Camera  tag "MainCamera"   Camera, AudioListener, Animator (the camera
//       │                          controller of game/camera sits here too)
//       └── WeaponHolder           PlayerArsenal, WeaponSway: the player's weaponObj
//           ├── Knife … HeavySniper  one WeaponHandler each, in slot order (PlayerArsenal.weaponOrder)
//           │   └── MuzzleFlash    the handler's muzzleFlash (a renderer shown while firing)
//           └── Grenade            the offhand grenade's WeaponHandler (PlayerArsenal.grenadeWeapon)
//
// The view object follows the player through the camera controller; the kit never moves it.
// Player and weapon rays start at the main camera and look along its forward direction.
#pragma once

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"
#include "game/player/damage.h"

namespace game {

class PlayerWalker;
class PlayerArsenal;
class PlayerInput;

// The layer of the player's capsule and lean point: the player's own rays leave it out.
constexpr int kPlayerLayer = 11;

class FirstPersonPlayer : public eng::Component, public Damageable {
public:
    // The live player while its object lives; a player left from an unloaded scene reads
    // as absent. Set at creation.
    static inline eng::Ref<FirstPersonPlayer> instance;

    float hitPoints = 100;
    float maximumHitPoints = 100;
    // While set, damage leaves hitPoints unchanged.
    bool invulnerable = false;
    // Aiming down the sights (or through a scope).
    bool zoomed = false;
    // At start the player leaves its rig root and stands in the scene on its own.
    bool detachedFromRoot = false;

    // Slow motion.
    bool allowBulletTime = true;
    float bulletTimeSpeed = 0.35f;  // the time scale slow motion moves toward
    bool bulletTimeActive = false;
    // While set the player leaves the time scale alone (a projectile flying in slow motion).
    bool timeScaleHeld = false;
    eng::Ref<eng::SceneObject> headshotText;

    // Auto-fire along the crosshair ray while SaveManager's AutoShootEnabled is set.
    float autoShootRange = 500;  // metres
    eng::LayerMask autoShootMask = eng::kDefaultRaycastLayers;
    bool autoShootHolding = false;  // this frame's decision

    // Wave-mode HUD.
    eng::Ref<eng::SceneObject> waveUiObj;
    eng::Ref<eng::SceneObject> waveUiObjShadow;
    eng::Ref<eng::SceneObject> warmupUiObj;
    eng::Ref<eng::SceneObject> warmupUiObjShadow;

    // The rig's parts, found at awake when not set in the scene.
    eng::Ref<eng::SceneObject> weaponObj;      // the weapon holder
    eng::Ref<eng::Transform> cameraTransform;  // the main camera of the rig
    eng::Ref<eng::SceneObject> viewObj;        // the camera's parent, turned by PlayerLook

    // Scaled time of the last MovePlayer; the camera follows without lag for a moment after it.
    float teleportTime = -1000;
    // Scaled time of the last damage taken, and where it came from (for a hit marker).
    float lastDamageTime = -1000;
    eng::Vec3 lastAttackerPos{0, 0, 0};

    // Nothing when hitPoints < 1; else hitPoints = min(hitPoints + amount, maximumHitPoints).
    // `playSound` is accepted for callers that pass it; the pickup plays its own cue.
    void HealPlayer(float amount, bool playSound = false);
    // Damage from any source; nothing while invulnerable or already dead. hitPoints stops at 0.
    void ApplyDamage(float damage);
    void TakeDamage(const DamageInfo& hit) override;
    // A timed routine the caller starts on the player (startRoutine): ignored while bullet
    // time is active; else marks it, shows headshotText, plays the headshot cue and clears
    // the mark `duration` scaled seconds later (tested every 0.1 s).
    eng::Routine ActivateBulletTime(float duration);
    // ActivateBulletTime started on the player itself (scenes, the runner).
    void StartBulletTime(float duration);
    // Places the player (world position, metres) and records teleportTime.
    void MovePlayer(const eng::Vec3& position);
    bool isDead() const { return hitPoints <= 0; }

    PlayerWalker* walker() const { return walker_.get(); }
    PlayerArsenal* arsenal() const { return arsenal_.get(); }
    PlayerInput* input() const { return input_.get(); }

    static void reflect(eng::Reflection<FirstPersonPlayer>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void healBy(float amount) { HealPlayer(amount); }
    void applyTimeScale(float scaledDelta);
    void autoShoot();

    eng::Ref<PlayerWalker> walker_;
    eng::Ref<PlayerArsenal> arsenal_;
    eng::Ref<PlayerInput> input_;
    eng::RaycastHit aimHit_;
};

}  // namespace game
