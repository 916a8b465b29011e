#include "game/player/weapon_handler.h"

#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"

namespace game {

bool WeaponHandler::Fire() { return false; }
void WeaponHandler::Reload() {}
void WeaponHandler::Melee() {}
void WeaponHandler::GiveWeaponAndAmmo() {
    haveWeapon = true;
    ammo = maxAmmo;
}
void WeaponHandler::Equip(float) {}
void WeaponHandler::Holster() {}
void WeaponHandler::awake() {}
void WeaponHandler::update() {}
void WeaponHandler::onDisable() {}
void WeaponHandler::fireRays() {}
void WeaponHandler::fireRay(const eng::Vec3&, const eng::Vec3&) {}
void WeaponHandler::launchProjectile() {}
void WeaponHandler::strike() {}
void WeaponHandler::showMuzzleFlash() {}
void WeaponHandler::playCue(const eng::AudioClip*) {}
eng::Routine WeaponHandler::reloadRoutine() { co_return; }
eng::Routine WeaponHandler::swingRoutine() { co_return; }
eng::Routine WeaponHandler::flashRoutine() { co_return; }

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
