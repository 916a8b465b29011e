/*
 * Runs the weapon shop: browsing, buying, the video reward and the start of a mission. Browsing
 * goes through OnWeaponSelect(), which writes the choice to the profile's currentWeapon; the
 * status display, the purchase and the reward then read the weapon from there, not from
 * weapon_Integer. Timed work, the status message and the mission start, runs in routines that end
 * when the shop is hidden, and onDisable() clears what they leave on screen. Where the save
 * manager, the menu manager or the chosen mode is absent, the step that needs it is skipped.
 */
#include "game/frontend/weapon_manager.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/ads/ads_calling_helper.h"
#include "game/frontend/main_menu_manager.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "game/profile/sound_manager.h"

namespace game {
namespace {

// Takes the string by value so that it can be moved into the widget; an unset widget is skipped.
void setText(const eng::Ref<eng::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

// Null for a negative index or one past the end, which lets the parallel lists differ in length.
// The pointer refers into the list and holds only while the list is not resized.
template <class T>
const T* elementAt(const std::vector<T>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

// Deactivates every object of `list`, then activates element `index` (when it exists).
void showOnly(const std::vector<eng::Ref<eng::SceneObject>>& list, int index) {
    // Hiding comes first, so an index outside the list leaves nothing shown.
    for (const eng::Ref<eng::SceneObject>& object : list) eng::setActive(object, false);
    if (const eng::Ref<eng::SceneObject>* shown = elementAt(list, index)) eng::setActive(*shown, true);
}

}  // namespace

void WeaponManager::onEnable() {
    SaveManager* store = SaveManager::Instance.get();
    if (!store) return;
    // Weapon 0 is free. Buying it again would charge again if a scene ever priced it, so an
    // owned weapon 0 is only saved, which also stores the mode just chosen.
    if (store->isWeaponOwned(0)) {
        store->Save();
    } else {
        // An empty price list counts as a price of 0 here.
        store->BuyWeapon(0, weaponCost.empty() ? 0 : weaponCost.front());
    }
    // Opens on the weapon last chosen in the profile and refreshes every control that depends on
    // it.
    OnWeaponSelect(store->state.currentWeapon);
}

void WeaponManager::onDisable() {
    eng::setActive(DummyloadingPanel, false);
    // Touches the status text only if a message was cut off, so other text in that widget
    // survives.
    if (!messageShown_) return;
    messageShown_ = false;
    setText(statusText, {});
}

void WeaponManager::update() {
    if (goldText && SaveManager::Instance) shownGold_.show(*goldText, SaveManager::Instance->state.gold);
}

void WeaponManager::OnWeaponSelect(int currentIndex) {
    SoundManager::PlayClick();
    weapon_Integer = currentIndex;
    // Must come before refreshStatus(), which reads the weapon from the profile and would
    // otherwise describe the previous one.
    if (SaveManager::Instance) SaveManager::Instance->state.currentWeapon = currentIndex;
    showOnly(weaponDescriptionPanel, currentIndex);
    const std::string* name = elementAt(WeaponNames, currentIndex);
    // An index without a name clears the text, so the previous weapon's name does not linger.
    setText(weaponNameText, name ? *name : std::string());
    refreshStatus();
    showOnly(Weapons, currentIndex);
}

void WeaponManager::On_Next() {
    if (weaponCount() == 0) return;
    // With five weapons, 3 goes to 4 and 4 wraps to 0. The empty list was turned away above, since
    // it would otherwise select index 0 of nothing.
    OnWeaponSelect(weapon_Integer + 1 >= weaponCount() ? 0 : weapon_Integer + 1);
}

void WeaponManager::On_Back() {
    if (weaponCount() == 0) return;
    // With five weapons, 0 wraps to 4. An empty list would give -1 here, hence the check above.
    OnWeaponSelect(weapon_Integer <= 0 ? weaponCount() - 1 : weapon_Integer - 1);
}

void WeaponManager::SelectWeaponBtn(int currentweapon) {
    weapon_Integer = currentweapon;
}

// Sets every control in both branches, because the controls still carry the state of the weapon
// shown before.
void WeaponManager::refreshStatus() {
    SaveManager* store = SaveManager::Instance.get();
    if (!store) return;
    const int weapon = store->state.currentWeapon;
    if (store->isWeaponOwned(weapon)) {
        setText(weaponPriceText, {});
        eng::setActive(priceTag, false);
        eng::setActive(purchaseButton, false);
        eng::setActive(watchVideoToUnlockButton, false);
        eng::setActive(lockImage, false);
        // An owned weapon can be taken into a mission only when the shop was opened on the way to
        // one, not as an inventory.
        eng::setActive(startGameButton, !MainMenuManager::InventeryOpen);
        return;
    }
    const std::int32_t* price = elementAt(weaponCost, weapon);
    // A weapon missing from the price list shows an empty price, and OnPurchaseButton() refuses
    // it.
    setText(weaponPriceText, price ? std::to_string(*price) : std::string());
    eng::setActive(startGameButton, false);
    eng::setActive(lockImage, true);
    eng::setActive(priceTag, true);
    eng::setActive(purchaseButton, true);
    // Weapon 0 is free: there is nothing to unlock by video.
    eng::setActive(watchVideoToUnlockButton, weapon > 0);
}

void WeaponManager::OnPurchaseButton() {
    SoundManager::PlayClick();
    SaveManager* store = SaveManager::Instance.get();
    if (!store) return;
    const int weapon = store->state.currentWeapon;
    // The button may still be pressed for a weapon owned by now; leaving here avoids paying twice.
    if (store->isWeaponOwned(weapon)) return;
    // A weapon without a price in the list cannot be bought, rather than given away.
    const std::int32_t* price = elementAt(weaponCost, weapon);
    if (!price) return;
    // BuyWeapon's result picks the message: a false is reported to the player as too little cash.
    if (store->BuyWeapon(weapon, *price)) {
        setText(weaponPriceText, {});
        eng::setActive(purchaseButton, false);
        eng::setActive(watchVideoToUnlockButton, false);
        refreshStatus();
        showMessage(kPurchasedMessage);
    } else {
        showMessage(kNotEnoughCashMessage);
    }
}

void WeaponManager::OnFreeGunsWatchVideoButton() {
    // The reward comes later, maybe once the menu has gone (a scene was loaded meanwhile):
    // a watched video still gives the weapon; only the status and the message need the shop.
    Ads_Calling_Helper::ShowRewardedVideo([shop = eng::Ref<WeaponManager>(this)] {
        // The reference is tested when the reward arrives, not when the video is asked for. Both
        // branches grant the weapon that is the profile's currentWeapon at that moment.
        if (shop)
            shop->AssignGunReward();
        else
            grantSelectedWeapon();
    });
}

void WeaponManager::AssignGunReward() {
    // The message's 1.5 seconds are scaled time: at a time scale of 0 they would not pass and the
    // message would stay up.
    eng::Time::setTimeScale(1);
    if (!grantSelectedWeapon()) return;
    refreshStatus();
    showMessage(kVideoRewardMessage);
}

// Static, so that the reward can be granted without a live shop.
bool WeaponManager::grantSelectedWeapon() {
    SaveManager* store = SaveManager::Instance.get();
    if (!store) return false;
    store->UnlockWeapon(store->state.currentWeapon);
    // Saved at once, so the reward does not depend on a later save.
    store->Save();
    return true;
}

void WeaponManager::showMessage(std::string message) {
    // An older message's routine would clear the new text too early: started at 0 s, it would wipe
    // at 1.5 s a message shown at 1 s. The text it leaves behind is overwritten by the new
    // routine.
    stopAllRoutines();
    // A routine cannot run on a hidden shop; the message would then never be cleared.
    if (!gameObject().activeInHierarchy()) return;
    startRoutine(messageRoutine(std::move(message)));
}

// The message is taken by value, since a coroutine keeps its own copy of such a parameter while a
// reference could outlive its string.
eng::Routine WeaponManager::messageRoutine(std::string message) {
    setText(statusText, std::move(message));
    // Set for as long as the text waits to be cleared, so that onDisable() can do it if the
    // routine is stopped during the wait.
    messageShown_ = true;
    co_await eng::seconds(kMessageSeconds);
    setText(statusText, {});
    messageShown_ = false;
}

void WeaponManager::OnStartPlay() {
    SoundManager::PlayClick();
    // The cover goes up before the waits begin, so the player sees a response during the 2.5
    // scaled seconds until the load.
    eng::setActive(DummyloadingPanel, true);
    startRoutine(startPlayRoutine());
}

eng::Routine WeaponManager::startPlayRoutine() {
    co_await eng::seconds(kStartAdDelaySeconds);
    // Not awaited: the second wait starts right after the call, whether or not an ad is on screen.
    Ads_Calling_Helper::ShowInterstitial();
    co_await eng::seconds(kStartLoadDelaySeconds);
    // Hiding the shop stops this routine once this step is done: the load below still runs.
    eng::setActive(weaponSelectionPanel, false);
    const std::optional<GameMode> mode = selectedMode();
    // Loads nothing without a chosen mode or a live menu manager.
    if (mode && MainMenuManager::Instance) MainMenuManager::Instance->LoadScene(shopSceneOf(*mode));
}

void WeaponManager::OnBackButton() {
    SoundManager::PlayClick();
    if (MainMenuManager::InventeryOpen) {
        // Cleared on the way out, so that the next visit from mission selection offers the start
        // button again.
        MainMenuManager::InventeryOpen = false;
        eng::setActive(weaponSelectionPanel, false);
        eng::setActive(mainMenuPanel, true);
        return;
    }
    const std::optional<GameMode> mode = selectedMode();
    // Without a chosen mode there is no screen to go back to, so the shop stays open.
    if (!mode) return;
    // Back to the mode's mission list, or to the mode screen for the modes without one.
    eng::setActive(weaponSelectionPanel, false);
    // Names each mode and has no default, so a compiler that warns about unhandled enum values can
    // point here when a mode is added.
    switch (*mode) {
        case GameMode::DeadZone:
            eng::setActive(Level_Selection_1, true);
            break;
        case GameMode::CityOfDeath:
            eng::setActive(Level_Selection_2, true);
            break;
        case GameMode::Waves:
        case GameMode::DeathMatch:
            if (MainMenuManager::Instance) eng::setActive(MainMenuManager::Instance->modeSelectionPanel, true);
            break;
    }
}

void WeaponManager::reflect(eng::Reflection<WeaponManager>& r) {
    r.field("weapon_Integer", &WeaponManager::weapon_Integer)
        .field("mainMenuPanel", &WeaponManager::mainMenuPanel)
        .field("Level_Selection_1", &WeaponManager::Level_Selection_1)
        .field("Level_Selection_2", &WeaponManager::Level_Selection_2)
        .field("weaponSelectionPanel", &WeaponManager::weaponSelectionPanel)
        .field("DummyloadingPanel", &WeaponManager::DummyloadingPanel)
        .field("goldText", &WeaponManager::goldText)
        .field("statusText", &WeaponManager::statusText)
        .field("weaponNameText", &WeaponManager::weaponNameText)
        .field("weaponPriceText", &WeaponManager::weaponPriceText)
        .field("lockImage", &WeaponManager::lockImage)
        .field("priceTag", &WeaponManager::priceTag)
        .field("purchaseButton", &WeaponManager::purchaseButton)
        .field("watchVideoToUnlockButton", &WeaponManager::watchVideoToUnlockButton)
        .field("startGameButton", &WeaponManager::startGameButton)
        .field("Weapons", &WeaponManager::Weapons)
        .field("WeaponNames", &WeaponManager::WeaponNames)
        .field("weaponDescriptionPanel", &WeaponManager::weaponDescriptionPanel)
        .field("weaponCost", &WeaponManager::weaponCost)
        .method("OnWeaponSelect", &WeaponManager::OnWeaponSelect)
        .method("On_Next", &WeaponManager::On_Next)
        .method("On_Back", &WeaponManager::On_Back)
        .method("SelectWeaponBtn", &WeaponManager::SelectWeaponBtn)
        .method("OnPurchaseButton", &WeaponManager::OnPurchaseButton)
        .method("OnFreeGunsWatchVideoButton", &WeaponManager::OnFreeGunsWatchVideoButton)
        .method("AssignGunReward", &WeaponManager::AssignGunReward)
        .method("OnStartPlay", &WeaponManager::OnStartPlay)
        .method("OnBackButton", &WeaponManager::OnBackButton);
}

ENGINE_COMPONENT(WeaponManager);

}  // namespace game
