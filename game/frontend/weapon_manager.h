// WeaponManager: the weapon shop panel of the main menu. The player browses the weapons on
// display, buys the shown one with cash or unlocks it with a rewarded video, takes it into
// the mission and starts the mission scene of the chosen mode. Opened from the main menu's
// Weapons button it is a browse-only inventory (MainMenuManager::InventeryOpen). Ownership
// and the selection live in the profile; the four lists are parallel, by shop index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"
#include "game/frontend/shown_number.h"

namespace game {

class WeaponManager : public eng::Component {
public:
    // Scaled seconds a status message stays.
    static constexpr double kMessageSeconds = 1.5;
    // Scaled seconds before the interstitial, and then before the mission scene loads.
    static constexpr double kStartAdDelaySeconds = 1;
    static constexpr double kStartLoadDelaySeconds = 1.5;

    static constexpr const char* kPurchasedMessage = "Successfully Purchased!";
    static constexpr const char* kNotEnoughCashMessage = "Don't have Enough Cash!";
    static constexpr const char* kVideoRewardMessage = "Congrats, You Got a New Gun!";

    // The weapon on display (shop index).
    int weapon_Integer = 0;

    eng::Ref<eng::SceneObject> mainMenuPanel;
    eng::Ref<eng::SceneObject> Level_Selection_1;  // the DeadZone mission list
    eng::Ref<eng::SceneObject> Level_Selection_2;  // the CityOfDeath mission list
    eng::Ref<eng::SceneObject> weaponSelectionPanel;
    // Covers the shop while the mission starts.
    eng::Ref<eng::SceneObject> DummyloadingPanel;

    eng::Ref<eng::Text> goldText;
    eng::Ref<eng::Text> statusText;
    eng::Ref<eng::Text> weaponNameText;
    eng::Ref<eng::Text> weaponPriceText;

    eng::Ref<eng::SceneObject> lockImage;
    eng::Ref<eng::SceneObject> priceTag;
    eng::Ref<eng::SceneObject> purchaseButton;
    eng::Ref<eng::SceneObject> watchVideoToUnlockButton;
    eng::Ref<eng::SceneObject> startGameButton;

    // One displayed model, name, description panel and price per shop weapon.
    std::vector<eng::Ref<eng::SceneObject>> Weapons;
    std::vector<std::string> WeaponNames;
    std::vector<eng::Ref<eng::SceneObject>> weaponDescriptionPanel;
    std::vector<std::int32_t> weaponCost{0, 1000, 2000, 3000, 4500};

    // Displays weapon `currentIndex` and makes it the profile's currentWeapon (not saved).
    void OnWeaponSelect(int currentIndex);
    // The next weapon, from the last back to 0; the previous, from 0 to the last.
    void On_Next();
    void On_Back();
    // Sets weapon_Integer only; the display stays.
    void SelectWeaponBtn(int currentweapon);
    // Buys the profile's currentWeapon unless it is owned already.
    void OnPurchaseButton();
    // Asks for a rewarded video that gives the profile's currentWeapon.
    void OnFreeGunsWatchVideoButton();
    // The video's reward.
    void AssignGunReward();
    // Shows the loading cover, an interstitial, and loads the mode's mission scene.
    void OnStartPlay();
    void OnBackButton();

    static void reflect(eng::Reflection<WeaponManager>& r);

protected:
    void onEnable() override;
    // Leaving the shop ends its routines: their message and loading cover go with it, or
    // they would greet the player on every later visit (a start whose scene is refused
    // leaves the shop with its cover up).
    void onDisable() override;
    void update() override;

private:
    // The price tag, buy, video, lock and start controls for the profile's currentWeapon.
    void refreshStatus();
    // Makes the profile's currentWeapon owned and saves; false while no store is live.
    static bool grantSelectedWeapon();
    // Stops every routine of this shop, so the last message wins, then shows `message`.
    void showMessage(std::string message);
    eng::Routine messageRoutine(std::string message);
    eng::Routine startPlayRoutine();
    int weaponCount() const { return static_cast<int>(Weapons.size()); }

    ShownNumber shownGold_;
    // A status message is up and its routine has not cleared it yet.
    bool messageShown_ = false;
};

}  // namespace game
