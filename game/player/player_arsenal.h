// PlayerArsenal: the player's weapons by slot, the one in hand and the switch between them,
// the offhand grenade, and the grants the missions and pickups make. Slot k ≥ 2 is shop
// weapon k − 2, owned when profile bit k − 2 of weaponOwned is set; slots 0 and 1 test
// bits 30 and 31. On the weapon holder.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/routine/routine.h"

namespace game {

class FirstPersonPlayer;
class WeaponHandler;

class PlayerArsenal : public eng::Component {
public:
    // The live arsenal, set at creation; reads absent once its object is gone.
    static inline eng::Ref<PlayerArsenal> instance;

    // The slots, in order: each object carries its WeaponHandler.
    std::vector<eng::Ref<eng::SceneObject>> weaponOrder;
    // Every handler of the arsenal (the slots' and the grenade's); filled from the holder's
    // children at awake when the scene leaves it empty.
    std::vector<eng::Ref<WeaponHandler>> weaponBehaviors;
    // The offhand grenade; not a slot.
    eng::Ref<WeaponHandler> grenadeWeapon;

    int currentWeapon = 0;  // slot in hand
    eng::Ref<WeaponHandler> CurrentWeaponBehaviorComponent;
    eng::Ref<FirstPersonPlayer> FPSPlayerComponent;
    float switchTime = -1000;  // scaled time the slot in hand last changed
    float switchDuration = 0;  // seconds to put the weapon in hand away before the next comes up
    bool switching = false;
    bool offhandThrowActive = false;  // a grenade is being thrown
    float throwDuration = 0.6f;       // seconds of the throw
    const eng::AudioClip* switchSound = nullptr;

    // A timed routine the caller starts: puts `slot` in the player's hands (the weapon away,
    // the switch time, the new one ready after its readyTimeAmt). A slot out of range, or not
    // owned unless `force`, changes nothing. `quiet` skips the switch cue. The slot in hand
    // again only refreshes it.
    eng::Routine SelectWeapon(int slot, bool force = false, bool quiet = false);
    // SelectWeapon started on the arsenal (scenes, the runner).
    void StartSelectWeapon(int slot);
    // The next or previous owned slot.
    void SelectNextWeapon();
    void SelectPreviousWeapon();

    // For each slot i whose profile bit (i − 2) mod 32 is set: haveWeapon and ammo = maxAmmo.
    void GiveAllPurcahsedWeapons();
    // The same for one slot (no profile test).
    void GiveParticularWeapon(int slot);
    // The same for every entry of weaponBehaviors.
    void GiveAllWeaponsAndAmmo();
    // The grenade: haveWeapon, ammo += amount.
    void AddGrenade(int amount);
    int GetGrenadeAmount() const;
    // Throws a grenade from the offhand when one is carried and no throw runs.
    void ThrowGrenade();

    // The profile bit that owns slot `slot`: (slot − 2) mod 32, in 0 to 31.
    static int ownershipBit(int slot);
    WeaponHandler* handlerOf(int slot) const;

    static void reflect(eng::Reflection<PlayerArsenal>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void give(WeaponHandler* handler);
    eng::Routine throwRoutine();
    void cycle(int step);
    void putInHand(int slot, WeaponHandler& handler);
    void driveWeaponInHand();
    void applyZoom(const WeaponHandler* inHand);

    std::uint32_t selectEpoch_ = 0;  // moved on by every SelectWeapon: an older one gives way
    bool selectRequested_ = false;
    float defaultFov_ = 0;
    eng::Ref<eng::Camera> camera_;
    eng::Ref<eng::AudioSource> audio_;
};

}  // namespace game
