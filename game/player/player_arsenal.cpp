/*
 * Keeps the player's weapon slots, switches between them and turns each frame's input into actions
 * on the weapon in hand. Selections by slot, by cycling or at start all go through the
 * SelectWeapon routine, which puts the old weapon away, calls putInHand and waits until the new
 * one is ready. The switching and offhandThrowActive flags set by the routines hold back firing in
 * driveWeaponInHand. Grants only mark weapons as owned and fill them; they do not change what is
 * in hand.
 */
#include "game/player/player_arsenal.h"

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/player/first_person_player.h"
#include "game/player/player_input.h"
#include "game/player/weapon_handler.h"
#include "game/profile/save_manager.h"

namespace game {

namespace {
constexpr int kProfileBits = 32;
}

// The remainder of a negative number is negative in C++, hence the added 32: slot 0 gives -2, then
// 30; slot 1 gives 31; slot 2 gives 0. The result is always a valid shift for a 32-bit value.
int PlayerArsenal::ownershipBit(int slot) {
    return ((slot - 2) % kProfileBits + kProfileBits) % kProfileBits;
}

// Null stands for a slot out of range or an empty entry alike, so callers need just one test.
WeaponHandler* PlayerArsenal::handlerOf(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size()) || !weaponOrder[slot]) return nullptr;
    return weaponOrder[slot]->getComponent<WeaponHandler>();
}

eng::Routine PlayerArsenal::SelectWeapon(int slot, bool force, bool quiet) {
    // Set even when the request is then refused, so start() does not add a choice of its own.
    selectRequested_ = true;
    WeaponHandler* handler = handlerOf(slot);
    if (!handler || (!handler->haveWeapon && !force)) co_return;
    // All three must hold. At start currentWeapon already names slot 0 while no handler is in
    // hand, so the slot number alone would wrongly skip the first selection.
    if (slot == currentWeapon && CurrentWeaponBehaviorComponent == handler &&
        weaponOrder[slot]->activeSelf()) {
        co_return;
    }
    // Each accepted request takes a new number. If slot 3 takes number 1 and slot 5 takes number 2
    // during the wait, the first routine wakes, sees 1 against 2 and stops.
    const std::uint32_t epoch = ++selectEpoch_;
    // Callers start this on components of their own, which may outlive the arsenal.
    const eng::Ref<PlayerArsenal> self = this;
    const eng::Ref<WeaponHandler> wanted = handler;
    switching = true;
    if (!quiet && switchSound) {
        if (!audio_) {
            auto& source = gameObject().addComponent<eng::AudioSource>();
            source.playOnAwake = false;
            audio_ = &source;
        }
        audio_->playOneShot(switchSound);
    }
    if (const eng::Ref<WeaponHandler> old = CurrentWeaponBehaviorComponent; old && old != handler) {
        old->Holster();
        if (switchDuration > 0) {
            co_await eng::seconds(switchDuration);
            // self is tested first because reading selectEpoch_ needs a live arsenal.
            if (!self || !wanted || epoch != selectEpoch_) co_return;  // gone, or a later choice took over
        }
        // Tested again, as the old weapon may have been destroyed during the wait.
        if (old) old->gameObject().setActive(false);
    }
    putInHand(slot, *wanted);
    co_await eng::seconds(wanted->readyTimeAmt);
    // A superseded routine leaves the flag alone; the newer one is still switching and clears it
    // itself.
    if (self && epoch == selectEpoch_) switching = false;
}

// Hides every other slot's object, including one left active by an interrupted switch, and updates
// the slot number and the handler together so they stay in step.
void PlayerArsenal::putInHand(int slot, WeaponHandler& handler) {
    for (const auto& other : weaponOrder) {
        if (other && other.get() != &handler.gameObject()) other->setActive(false);
    }
    currentWeapon = slot;
    CurrentWeaponBehaviorComponent = &handler;
    switchTime = static_cast<float>(eng::Time::time());
    handler.gameObject().setActive(true);
    handler.Equip(handler.readyTimeAmt);
}

void PlayerArsenal::StartSelectWeapon(int slot) {
    startRoutine(SelectWeapon(slot));
}
void PlayerArsenal::SelectNextWeapon() {
    cycle(1);
}
void PlayerArsenal::SelectPreviousWeapon() {
    cycle(-1);
}

// Tries the other slots in order from the current one, wrapping at both ends: with 4 slots, slot 0
// and step -1, the first try is ((-1 % 4) + 4) % 4 = 3. The current slot is never tried, and with
// no slots the loop does not run, so nothing is divided by zero.
void PlayerArsenal::cycle(int step) {
    const int count = static_cast<int>(weaponOrder.size());
    for (int i = 1; i < count; ++i) {
        const int slot = ((currentWeapon + step * i) % count + count) % count;
        if (WeaponHandler* h = handlerOf(slot); h && h->haveWeapon) {
            startRoutine(SelectWeapon(slot));
            return;
        }
    }
}

void PlayerArsenal::give(WeaponHandler* handler) {
    if (handler) handler->GiveWeaponAndAmmo();
}

void PlayerArsenal::GiveAllPurcahsedWeapons() {
    if (!SaveManager::Instance) return;
    // Unsigned, so that testing bit 31 shifts in zeros. A value of 5 has bits 0 and 2 set and
    // grants slots 2 and 4.
    const auto owned = static_cast<std::uint32_t>(SaveManager::Instance->state.weaponOwned);
    for (int slot = 0; slot < static_cast<int>(weaponOrder.size()); ++slot) {
        if ((owned >> ownershipBit(slot)) & 1u) give(handlerOf(slot));
    }
}

void PlayerArsenal::GiveParticularWeapon(int slot) {
    give(handlerOf(slot));
}

void PlayerArsenal::GiveAllWeaponsAndAmmo() {
    for (const auto& handler : weaponBehaviors) give(handler.get());
}

void PlayerArsenal::AddGrenade(int amount) {
    if (!grenadeWeapon) return;
    // ThrowGrenade asks for both ownership and ammo, so adding ammo alone would not allow a throw.
    grenadeWeapon->haveWeapon = true;
    grenadeWeapon->ammo += amount;
}

int PlayerArsenal::GetGrenadeAmount() const {
    return grenadeWeapon ? grenadeWeapon->ammo : 0;
}

void PlayerArsenal::ThrowGrenade() {
    if (!grenadeWeapon || !grenadeWeapon->haveWeapon || grenadeWeapon->ammo <= 0 || offhandThrowActive)
        return;
    if (FPSPlayerComponent && FPSPlayerComponent->isDead()) return;
    startRoutine(throwRoutine());
}

// The grenade leaves the hand halfway through the throw.
eng::Routine PlayerArsenal::throwRoutine() {
    offhandThrowActive = true;
    // With the default 0.6 s the grenade is fired at 0.3 s, and the flag blocks other fire and
    // further throws until 0.6 s.
    co_await eng::seconds(throwDuration * 0.5f);
    if (grenadeWeapon) grenadeWeapon->Fire();
    co_await eng::seconds(throwDuration * 0.5f);
    offhandThrowActive = false;
}

void PlayerArsenal::awake() {
    instance = this;
    eng::SceneObject& root = transform().root().gameObject();
    if (!FPSPlayerComponent) FPSPlayerComponent = root.getComponentInChildren<FirstPersonPlayer>(true);
    // The handlers are gathered before the grenade is looked for, because that search runs over
    // this list. Values set in the scene are kept.
    if (weaponBehaviors.empty()) {
        for (WeaponHandler* h : gameObject().getComponentsInChildren<WeaponHandler>(true))
            weaponBehaviors.emplace_back(h);
    }
    if (!grenadeWeapon) {
        for (const auto& h : weaponBehaviors) {
            if (h && h->kind == WeaponKind::Thrown) {
                grenadeWeapon = h;
                break;
            }
        }
    }
}

void PlayerArsenal::start() {
    // Done in start because the player may find its camera only in its own awake. The field of
    // view is stored before any zoom alters it, as applyZoom returns to this value.
    if (FPSPlayerComponent && FPSPlayerComponent->cameraTransform) {
        camera_ = FPSPlayerComponent->cameraTransform->getComponent<eng::Camera>();
        if (camera_) defaultFov_ = camera_->fieldOfView;
    }
    // Nothing chosen by the scene's first frame: the slot the arsenal names goes in hand.
    if (!selectRequested_ && !CurrentWeaponBehaviorComponent)
        startRoutine(SelectWeapon(currentWeapon, false, true));
}

void PlayerArsenal::update() {
    driveWeaponInHand();
}

// The player's input acts on the weapons here, once a frame.
void PlayerArsenal::driveWeaponInHand() {
    FirstPersonPlayer* player = FPSPlayerComponent.get();
    // Taken before the selections below, so reload and melee in this frame go to the weapon that
    // was in hand when it began.
    WeaponHandler* inHand = CurrentWeaponBehaviorComponent.get();
    PlayerInput* input = player ? player->input() : nullptr;
    // Death ends the zoom and restores the view before any input is read.
    if (!player || player->isDead()) {
        if (player) player->zoomed = false;
        applyZoom(nullptr);
        return;
    }
    const bool autoFire = player->autoShootHolding;
    if (input) {
        input->read();
        if (input->selectSlot >= 0 && input->selectSlot != currentWeapon)
            startRoutine(SelectWeapon(input->selectSlot));
        if (input->cycleWeapon != 0) cycle(input->cycleWeapon);
        if (input->grenadePress) ThrowGrenade();
    }
    if (!inHand) return;
    // An automatic weapon fires while the button is held, others once per press. Auto-fire skips
    // this distinction and also works without an input component.
    const bool fire = input ? (inHand->automatic ? input->fireHold : input->firePress) : false;
    if (input && input->reloadPress) inHand->Reload();
    if (input && input->meleePress) inHand->Melee();
    if ((fire || autoFire) && !offhandThrowActive && !switching) inHand->Fire();
    // Worked out anew each frame, so a reload or a switch drops the zoom and it returns by itself
    // if the button is still held.
    player->zoomed = input && input->zoomHold && inHand->canZoom && !inHand->reloading && !switching;
    applyZoom(player->zoomed ? inHand : nullptr);
}

void PlayerArsenal::applyZoom(const WeaponHandler* inHand) {
    // Until start has stored a default field of view there is nothing to return to, so the camera
    // is left alone.
    if (camera_ && defaultFov_ > 0) camera_->fieldOfView = inHand ? inHand->zoomFov : defaultFov_;
}

void PlayerArsenal::onDestroy() {
    // A newer arsenal may already have taken the place; only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void PlayerArsenal::reflect(eng::Reflection<PlayerArsenal>& r) {
    r.field("weaponOrder", &PlayerArsenal::weaponOrder)
        .field("weaponBehaviors", &PlayerArsenal::weaponBehaviors)
        .field("grenadeWeapon", &PlayerArsenal::grenadeWeapon)
        .field("currentWeapon", &PlayerArsenal::currentWeapon)
        .field("CurrentWeaponBehaviorComponent", &PlayerArsenal::CurrentWeaponBehaviorComponent)
        .field("FPSPlayerComponent", &PlayerArsenal::FPSPlayerComponent)
        .field("switchTime", &PlayerArsenal::switchTime)
        .field("switchDuration", &PlayerArsenal::switchDuration)
        .field("switching", &PlayerArsenal::switching)
        .field("offhandThrowActive", &PlayerArsenal::offhandThrowActive)
        .field("throwDuration", &PlayerArsenal::throwDuration)
        .field("switchSound", &PlayerArsenal::switchSound)
        .method("SelectWeapon", &PlayerArsenal::StartSelectWeapon)
        .method("SelectNextWeapon", &PlayerArsenal::SelectNextWeapon)
        .method("SelectPreviousWeapon", &PlayerArsenal::SelectPreviousWeapon)
        .method("GiveAllPurcahsedWeapons", &PlayerArsenal::GiveAllPurcahsedWeapons)
        .method("GiveParticularWeapon", &PlayerArsenal::GiveParticularWeapon)
        .method("GiveAllWeaponsAndAmmo", &PlayerArsenal::GiveAllWeaponsAndAmmo)
        .method("AddGrenade", &PlayerArsenal::AddGrenade)
        .method("ThrowGrenade", &PlayerArsenal::ThrowGrenade);
}

ENGINE_COMPONENT(PlayerArsenal);

}  // namespace game
