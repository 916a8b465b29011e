// WeaponHandler: one weapon of the player's arsenal: a gun that fires hit-scan rays through
// the physics world (spread, damage, fire rate, magazine and reload, scoped zoom), a melee
// weapon, a bow that looses arrows, or the offhand grenade. Hits go to the Damageable on the
// collider struck (targets, soldiers, breakables). On each weapon object under the holder.
#pragma once

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"
#include "game/player/damage.h"

namespace game {

class FirstPersonPlayer;
class PlayerArsenal;

enum class WeaponKind { Melee = 0, Gun = 1, Bow = 2, Thrown = 3 };

class WeaponHandler : public eng::Component {
public:
    std::string weaponName;
    WeaponKind kind = WeaponKind::Gun;

    // Ownership and ammunition. `ammo` is what is carried beside the magazine (for the
    // grenade: grenades); `bulletsLeft` what the magazine holds.
    bool haveWeapon = false;
    int ammo = 0;
    int maxAmmo = 90;
    int bulletsPerClip = 30;
    int bulletsLeft = 30;
    bool infiniteAmmo = false;

    // Firing.
    float damageAmt = 20;     // hit points per ray
    float fireRate = 0.1f;    // seconds between shots
    bool automatic = true;    // holding fire keeps firing
    int projectileCount = 1;  // rays per shot (shotguns)
    float spread = 1.5f;      // degrees of cone half-angle from the hip
    float zoomSpread = 0.2f;  // degrees while aiming
    float range = 500;        // metres
    float force = 2;          // push on a body struck, newton-seconds
    eng::LayerMask hitMask = eng::kDefaultRaycastLayers;
    float recoilUp = 0.8f;  // degrees of view kick per shot
    float recoilSide = 0.3f;
    bool silentShots = false;    // agents cannot hear it
    float reloadTime = 1.8f;     // seconds
    float readyTimeAmt = 0.45f;  // seconds from being put in hand to being ready
    // Aiming.
    bool canZoom = true;
    bool fpZoomForTp = false;  // aiming in third person switches to first (scopes)
    float zoomFov = 40;        // the camera's field of view while aiming, degrees

    // Melee (every weapon can strike; a knife only strikes).
    float meleeDamage = 50;
    float meleeRange = 1.8f;      // metres
    float meleeSwingTime = 0.5f;  // seconds of a swing; the hit lands halfway

    // Bow and grenade.
    std::string projectileTemplate;  // a template to throw or loose; built in code when empty
    float throwSpeed = 18;           // metres per second at release
    float fuseTime = 2.5f;           // seconds from throw to blast
    float explosionRadius = 7;       // metres
    float explosionDamage = 200;     // hit points at the centre, falling to 0 at the radius
    float explosionForce = 14;       // newton-seconds at the centre

    // Presentation.
    eng::Ref<eng::SceneObject> muzzleFlash;
    float muzzleFlashTime = 0.05f;  // seconds shown per shot
    const eng::AudioClip* fireSound = nullptr;
    const eng::AudioClip* reloadSound = nullptr;
    const eng::AudioClip* emptySound = nullptr;
    const eng::AudioClip* meleeSound = nullptr;

    // State others read.
    float shootStartTime = -1000;  // scaled time of the latest shot: agents hear it for 2 s
    float meleeSwingDelay = 0;     // seconds of the current swing left; 0 when none
    bool meleeActive = false;      // the swing's hit is being dealt
    float releaseTimer = -1000;    // scaled time a shot or throw was last released
    bool reloading = false;
    bool ready = false;  // in hand and past its ready time
    float lastFireTime = -1000;
    // The last thing the player's weapons hit, shared by all of them (the slow-motion last
    // bullet flies to it).
    static inline eng::Vec3 lastHitPoint{0, 0, 0};
    static inline eng::Ref<eng::SceneObject> lastHitObject;

    // One shot (or throw) now if ready, loaded and past the fire rate; false otherwise.
    // An empty magazine starts a reload when ammo is left.
    bool Fire();
    // Starts a reload when the magazine is not full and ammo is left.
    void Reload();
    // Starts a swing when none runs.
    void Melee();
    // Fills the weapon: haveWeapon and a full reserve (`ammo` = `maxAmmo`).
    void GiveWeaponAndAmmo();

    // The arsenal's hand-over: called when the weapon is put in hand and when put away.
    void Equip(float readySeconds);
    void Holster();

    static void reflect(eng::Reflection<WeaponHandler>& r);

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void fireRays();
    void fireRay(const eng::Vec3& origin, const eng::Vec3& direction);
    void launchProjectile();
    void strike();
    void showMuzzleFlash();
    void playCue(const eng::AudioClip* clip);
    void resolve();
    // Where rays and throws start and where they look: the player's camera, else this object.
    const eng::Transform& aim() const;
    Shot shotFrom(const eng::Vec3& origin, const eng::Vec3& direction, float damage) const;
    eng::Routine reloadRoutine();
    eng::Routine swingRoutine();

    eng::Ref<FirstPersonPlayer> player_;
    eng::Ref<PlayerArsenal> arsenal_;
    eng::Ref<eng::AudioSource> audio_;
    eng::RaycastHit hit_;
    double readyAt_ = 0;
    double flashUntil_ = -1;
    eng::RoutineHandle reload_;
    eng::RoutineHandle swing_;
};

}  // namespace game
