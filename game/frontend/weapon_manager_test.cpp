/*
 * Builds an engine, a menu and a shop of four weapons in code, then drives the shop through its
 * button handlers and compares the profile, the saved text, the visible controls and the messages
 * with what is expected. The fixture leaves the shop panel inactive, so a test can set the profile
 * or the static InventeryOpen flag before open() wakes the shop. Values that opening would change
 * are set after open() instead. Engine time moves only through frame() and runFor(), which lets
 * the tests stop just before and just after a delay ends.
 */
#include "game/frontend/weapon_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/frontend/main_menu_manager.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"
#include "game/profile/xml_helper.h"

namespace game {
namespace {

eng::SceneObject& makeObject(const std::string& name, eng::SceneObject* parent = nullptr) {
    eng::SceneObject& object = eng::SceneObject::create(name);
    if (parent) object.transform().setParent(&parent->transform());
    return object;
}

eng::Text* makeText(const std::string& name, eng::SceneObject& parent) {
    return &makeObject(name, &parent).addComponent<eng::Text>();
}

// A shop of four weapons priced 0, 1000, 2000, 3000, on its panel, inside a menu.
class WeaponManagerTest : public testing::Test {
protected:
    WeaponManagerTest() {
        store = &makeObject("SaveManager").addComponent<SaveManager>();
        menu = &makeObject("MainMenuManager").addComponent<MainMenuManager>();
        menu->mainMenuPanel = &makeObject("MainMenuPanel");
        menu->modeSelectionPanel = &makeObject("ModeSelectionPanel");
        level1 = &makeObject("Level_Selection_DeadZone");
        level2 = &makeObject("Level_Selection_CityofDeath");
        // The menu panels start hidden, so one that is active at the end of a test was shown by
        // the shop.
        for (eng::SceneObject* p :
             {menu->mainMenuPanel.get(), menu->modeSelectionPanel.get(), level1, level2})
            p->setActive(false);

        // The panel is switched off before the shop component is added below it. The shop
        // therefore wakes in open(), when its references, lists and prices are all in place, and
        // not halfway through this constructor.
        shopPanel = &makeObject("WeaponSelectionPanel");
        shopPanel->setActive(false);
        shop = &makeObject("WeaponManager", shopPanel).addComponent<WeaponManager>();
        shop->mainMenuPanel = menu->mainMenuPanel;
        shop->Level_Selection_1 = level1;
        shop->Level_Selection_2 = level2;
        shop->weaponSelectionPanel = shopPanel;
        shop->DummyloadingPanel = &makeObject("DummyLoading", shopPanel);
        shop->DummyloadingPanel->setActive(false);
        shop->goldText = makeText("Gold", *shopPanel);
        shop->statusText = makeText("Status", *shopPanel);
        shop->weaponNameText = makeText("Name", *shopPanel);
        shop->weaponPriceText = makeText("Price", *shopPanel);
        shop->lockImage = &makeObject("Lock", shopPanel);
        shop->priceTag = &makeObject("PriceTag", shopPanel);
        shop->purchaseButton = &makeObject("Buy", shopPanel);
        shop->watchVideoToUnlockButton = &makeObject("Video", shopPanel);
        shop->startGameButton = &makeObject("Start", shopPanel);
        // The lists run in parallel: index i is the same weapon in Weapons,
        // weaponDescriptionPanel, WeaponNames and weaponCost. A new weapon needs an entry in each
        // of them.
        for (int i = 0; i < 4; ++i) {
            shop->Weapons.emplace_back(&makeObject("Model" + std::to_string(i), shopPanel));
            shop->weaponDescriptionPanel.emplace_back(&makeObject("About" + std::to_string(i), shopPanel));
            shop->WeaponNames.push_back("Gun " + std::to_string(i));
        }
        shop->weaponCost = {0, 1000, 2000, 3000};
        // The scenes are registered with empty builders, since the start tests look only at the
        // name of the active scene.
        engine.scenes().registerScene("DeadZone", [](eng::Scene&) {});
        engine.scenes().registerScene("CityOfDeath", [](eng::Scene&) {});
    }
    // InventeryOpen is static and outlives the fixture, so it is cleared here; otherwise a test
    // that set it would change how the next one opens the shop.
    ~WeaponManagerTest() override { MainMenuManager::InventeryOpen = false; }

    // Runs one frame after activation, so that work the shop leaves to its first frame is done
    // before a test looks. It also serves to reopen a shop that was hidden.
    void open() {
        shopPanel->setActive(true);
        engine.frame();
    }
    // The live profile in memory. Writing through this reference saves nothing by itself, which is
    // why stored() exists beside it.
    SaveState& profile() { return store->state; }
    // Parses the saved text anew instead of looking at memory, so a change the shop made but did
    // not save shows up as a difference. Text that cannot be parsed yields a default SaveState and
    // the error is dropped.
    SaveState stored() {
        std::string error;
        return Helper::Deserialize<SaveState>(Prefs::get(Prefs::save), error).value_or(SaveState{});
    }
    // The shown controls: Price tag, Buy, Video, Lock, Start (a letter when shown, '-' not),
    // then the price text.
    std::string controls() {
        // The separating space is added even when the price text is empty: an owned weapon outside
        // the inventory reads "----S " with a trailing space, and an unowned weapon 3 reads "PBVL-
        // 3000".
        std::string out;
        const std::pair<eng::SceneObject*, char> shown[] = {{shop->priceTag.get(), 'P'},
                                                            {shop->purchaseButton.get(), 'B'},
                                                            {shop->watchVideoToUnlockButton.get(), 'V'},
                                                            {shop->lockImage.get(), 'L'},
                                                            {shop->startGameButton.get(), 'S'}};
        for (const auto& [object, letter] : shown) out += object->activeSelf() ? letter : '-';
        return out + " " + shop->weaponPriceText->text;
    }
    // Which weapon's model and description are shown, and its name.
    std::string display() {
        std::string out;
        for (std::size_t i = 0; i < shop->Weapons.size(); ++i) {
            const bool model = shop->Weapons[i]->activeSelf();
            const bool about = shop->weaponDescriptionPanel[i]->activeSelf();
            // A question mark means that only one of the model and the description is shown.
            // Several visible weapons run together, so weapons 0 and 1 both left on would read
            // "01" and fail a comparison with "1".
            if (model || about) out += std::to_string(i) + (model && about ? "" : "?");
        }
        return out + " " + shop->weaponNameText->text;
    }

    // The declaration order matters: services reads the folder's path, and all three members are
    // built before the constructor body creates scene objects. They are torn down in reverse, the
    // folder last.
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    SaveManager* store;
    MainMenuManager* menu;
    eng::SceneObject* level1;
    eng::SceneObject* level2;
    eng::SceneObject* shopPanel;
    WeaponManager* shop;
};

TEST_F(WeaponManagerTest, OpeningAFreshProfileGrantsWeaponZeroAndStoresTheChosenMode) {
    // Only the copy in memory is set here, so finding mission 1 in stored() shows that opening the
    // shop saved the profile.
    profile().currentMission = 1;
    profile().gold = 70;
    open();
    EXPECT_TRUE(store->isWeaponOwned(0));
    // weaponOwned is a bit mask with bit i for weapon i, so owning weapon 0 alone gives 1.
    EXPECT_EQ(stored().weaponOwned, 1);
    EXPECT_EQ(stored().currentMission, 1);
    EXPECT_EQ(profile().gold, 70);
    EXPECT_EQ(display(), "0 Gun 0");
    EXPECT_EQ(controls(), "----S ");
    EXPECT_EQ(shop->goldText->text, "70");
}

TEST_F(WeaponManagerTest, ShopControlsClickButTheVideoAndTheSilentSelectionDoNot) {
    eng::SceneObject& sound = makeObject("SoundManager");
    sound.addComponent<eng::AudioSource>();
    sound.addComponent<SoundManager>().buttonClick =
        &eng::AudioClipTable::current().add("test_shop_click", 0.1f);
    // This frame lets the sound manager settle before the shop opens and the handlers ask for
    // clicks.
    engine.frame();
    open();
    struct Case {
        const char* operation;
        std::function<void()> call;
        bool clicks;
    };
    // The calls run in this order on one shop and share its state. No frame runs between them, so
    // the delayed load begun by OnStartPlay cannot happen before OnBackButton, which leaves the
    // shop and comes last.
    const Case cases[] = {
        {"OnWeaponSelect", [&] { shop->OnWeaponSelect(1); }, true},
        {"On_Next", [&] { shop->On_Next(); }, true},
        {"On_Back", [&] { shop->On_Back(); }, true},
        {"SelectWeaponBtn", [&] { shop->SelectWeaponBtn(2); }, false},
        {"OnPurchaseButton", [&] { shop->OnPurchaseButton(); }, true},
        {"OnFreeGunsWatchVideoButton", [&] { shop->OnFreeGunsWatchVideoButton(); }, false},
        {"OnStartPlay", [&] { shop->OnStartPlay(); }, true},
        {"OnBackButton", [&] { shop->OnBackButton(); }, true},
    };
    for (const Case& c : cases) {
        // The play count is a running total, so each case compares the difference across its own
        // call.
        const int before = eng::AudioMixer::instance().playCount("test_shop_click");
        c.call();
        EXPECT_EQ(eng::AudioMixer::instance().playCount("test_shop_click") - before, c.clicks ? 1 : 0)
            << c.operation;
    }
}

TEST_F(WeaponManagerTest, OpenedAsInventoryTheShopOffersNoStart) {
    MainMenuManager::InventeryOpen = true;
    open();
    // Weapon 0 is owned once the shop opens, which already hides the price, Buy, Video and Lock;
    // the inventory flag takes away Start as well.
    EXPECT_EQ(controls(), "----- ");
}

struct StatusCase {
    int owned;
    int weapon;
    bool inventory;
    const char* controls;
};

class WeaponManagerStatus : public WeaponManagerTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(WeaponManagerStatus, TheControlsFollowOwnershipOfTheSelectedWeapon) {
    const StatusCase& c = GetParam();
    // Opening grants weapon 0, so the mask is overwritten afterwards; set earlier, the case 0b0100
    // would no longer have weapon 0 unowned. OnWeaponSelect then has to work out the controls from
    // the new mask and flag.
    open();
    MainMenuManager::InventeryOpen = c.inventory;
    profile().weaponOwned = c.owned;
    shop->OnWeaponSelect(c.weapon);
    EXPECT_EQ(profile().currentWeapon, c.weapon);
    EXPECT_EQ(shop->weapon_Integer, c.weapon);
    EXPECT_EQ(controls(), c.controls);
}

// The mask 0b0101 owns weapons 0 and 2. Selecting 2 therefore offers Start, unless in the
// inventory, while selecting 3 shows its price of 3000 and the ways to get it in both places.
INSTANTIATE_TEST_SUITE_P(Weapons, WeaponManagerStatus,
                         testing::Values(StatusCase{0b0101, 2, false, "----S "},
                                         StatusCase{0b0101, 2, true, "----- "},
                                         StatusCase{0b0101, 3, false, "PBVL- 3000"},
                                         StatusCase{0b0101, 3, true, "PBVL- 3000"},
                                         // Weapon 0 is never offered by video.
                                         StatusCase{0b0100, 0, false, "PB-L- 0"}));

// From weapon 0, Back goes to 3 and Next returns to 0. After SelectWeaponBtn(2) the display still
// shows 1, yet Next lands on 3, one past the silent selection.
TEST_F(WeaponManagerTest, NextAndBackWrapAroundTheWeapons) {
    open();
    shop->On_Back();
    EXPECT_EQ(display(), "3 Gun 3");
    EXPECT_EQ(profile().currentWeapon, 3);
    shop->On_Next();
    EXPECT_EQ(display(), "0 Gun 0");
    shop->On_Next();
    EXPECT_EQ(display(), "1 Gun 1");
    // SelectWeaponBtn moves where Next and Back start from, not the display.
    shop->SelectWeaponBtn(2);
    EXPECT_EQ(display(), "1 Gun 1");
    shop->On_Next();
    EXPECT_EQ(display(), "3 Gun 3");
}

struct PurchaseCase {
    int gold;
    bool bought;
    const char* message;
    const char* controls;
};

class WeaponManagerPurchase : public WeaponManagerTest, public testing::WithParamInterface<PurchaseCase> {};

TEST_P(WeaponManagerPurchase, BuyingSpendsTheExactPriceOrChangesNothing) {
    const PurchaseCase& c = GetParam();
    open();
    // Gold is set after opening, and OnWeaponSelect(1) picks the weapon that costs 1000.
    profile().gold = c.gold;
    shop->OnWeaponSelect(1);
    shop->OnPurchaseButton();
    EXPECT_EQ(store->isWeaponOwned(1), c.bought);
    // The successful case holds exactly the price, so the expected remainder is 0; a refused
    // purchase must leave the gold as it was.
    EXPECT_EQ(profile().gold, c.bought ? 0 : c.gold);
    // The mask 0b10 picks the bit of weapon 1 out of the saved profile, so the purchase must have
    // been saved and not just made in memory.
    EXPECT_EQ((stored().weaponOwned & 0b10) != 0, c.bought);
    EXPECT_EQ(controls(), c.controls);
    EXPECT_EQ(shop->statusText->text, c.message);
    // The two steps bracket a display time of 1.5 seconds: the message is still there at 1.45 and
    // gone at 1.55. The margin of 0.05 is more than two frames at 50 frames per second.
    engine.runFor(1.45);
    EXPECT_EQ(shop->statusText->text, c.message);
    engine.runFor(0.1);
    EXPECT_EQ(shop->statusText->text, "");
}

// The two amounts sit on either side of the price of 1000: 999 is one short, and 1000 is just
// enough.
INSTANTIATE_TEST_SUITE_P(
    Cash, WeaponManagerPurchase,
    testing::Values(PurchaseCase{999, false, WeaponManager::kNotEnoughCashMessage, "PBVL- 1000"},
                    PurchaseCase{1000, true, WeaponManager::kPurchasedMessage, "----S "}));

TEST_F(WeaponManagerTest, BuyingAnOwnedWeaponDoesNothingAtAll) {
    open();
    profile().gold = 5000;
    // Weapon 0 costs 0, so the gold would stay at 5000 even if a purchase ran; the empty status
    // text is what shows that none did.
    shop->OnPurchaseButton();  // weapon 0, owned since the shop opened
    EXPECT_EQ(profile().gold, 5000);
    EXPECT_EQ(shop->statusText->text, "");
}

TEST_F(WeaponManagerTest, TheLastMessageWinsAndStaysItsFullTime) {
    open();
    // With 1500 gold the first purchase leaves 500, too little for weapon 2 at 2000. The second
    // message appears at 1.0 second, is still up at 2.0 although the first would have ended at
    // 1.5, and is gone by 2.55.
    profile().gold = 1500;
    shop->OnWeaponSelect(1);
    shop->OnPurchaseButton();
    engine.runFor(1.0);
    shop->OnWeaponSelect(2);
    shop->OnPurchaseButton();
    EXPECT_EQ(shop->statusText->text, WeaponManager::kNotEnoughCashMessage);
    engine.runFor(1.0);  // past the first message's end
    EXPECT_EQ(shop->statusText->text, WeaponManager::kNotEnoughCashMessage);
    engine.runFor(0.55);
    EXPECT_EQ(shop->statusText->text, "");
    EXPECT_EQ(profile().gold, 500);
}

TEST_F(WeaponManagerTest, AMessageLeftBeforeItsTimeGoesWithTheShop) {
    open();
    shop->OnWeaponSelect(1);
    shop->OnPurchaseButton();
    engine.runFor(0.5);
    // Hiding the panel after 0.5 seconds must clear the text at once, without waiting for another
    // frame.
    shopPanel->setActive(false);
    EXPECT_EQ(shop->statusText->text, "");
    open();
    EXPECT_EQ(shop->statusText->text, "");
    // A later message still runs its full time.
    shop->OnWeaponSelect(2);
    shop->OnPurchaseButton();
    // Had the first message's timer survived the closing with 1.0 second left, it would have
    // blanked this text before 1.4 seconds.
    engine.runFor(1.4);
    EXPECT_EQ(shop->statusText->text, WeaponManager::kNotEnoughCashMessage);
}

TEST_F(WeaponManagerTest, TheVideoRewardGivesTheSelectedWeaponAndSavesIt) {
    open();
    shop->OnWeaponSelect(3);
    // Time is stopped beforehand so that the check for 1 proves that the reward sets it running
    // again.
    eng::Time::setTimeScale(0);
    shop->AssignGunReward();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    // The mask 0b1000 is the bit of weapon 3, the selected one, read from the saved profile.
    EXPECT_TRUE(stored().weaponOwned & 0b1000);
    EXPECT_EQ(controls(), "----S ");
    EXPECT_EQ(shop->statusText->text, WeaponManager::kVideoRewardMessage);
}

struct StartCase {
    int mode;
    const char* scene;
};

class WeaponManagerStart : public WeaponManagerTest, public testing::WithParamInterface<StartCase> {};

TEST_P(WeaponManagerStart, StartingLoadsTheModesSceneAfterTheCover) {
    const StartCase& c = GetParam();
    open();
    const std::string menuScene = engine.scenes().activeScene().name();
    // The mode is changed after opening, so the scene must be chosen from the profile as it stands
    // when Start is pressed.
    profile().currentMission = c.mode;
    shop->OnStartPlay();
    EXPECT_TRUE(shop->DummyloadingPanel->activeSelf());
    // The steps bracket a cover time of 2.5 seconds: at 2.4 the shop and the menu scene are still
    // there, and at 2.6 the choice has taken effect.
    engine.runFor(2.4);
    EXPECT_TRUE(shopPanel->activeSelf());
    EXPECT_EQ(engine.scenes().activeScene().name(), menuScene);
    engine.runFor(0.2);
    // An empty scene name in a case means that the active scene must stay the one noted before the
    // start.
    EXPECT_EQ(engine.scenes().activeScene().name(), *c.scene ? std::string(c.scene) : menuScene);
    if (!*c.scene) {
        // Nothing loads: the shop is gone, and its cover with it.
        EXPECT_FALSE(shopPanel->activeSelf());
        EXPECT_FALSE(shop->DummyloadingPanel->activeSelf());
    }
}

// Mode 1 alone leads to CityOfDeath; modes 0, 2 and 3 share DeadZone.
INSTANTIATE_TEST_SUITE_P(Modes, WeaponManagerStart,
                         testing::Values(StartCase{0, "DeadZone"}, StartCase{1, "CityOfDeath"},
                                         StartCase{2, "DeadZone"}, StartCase{3, "DeadZone"},
                                         StartCase{4, ""}));

struct BackCase {
    bool inventory;
    int mode;
    const char* shown;  // the panel shown after leaving, empty for none
};

class WeaponManagerBack : public WeaponManagerTest, public testing::WithParamInterface<BackCase> {};

TEST_P(WeaponManagerBack, LeavingReturnsToWhereTheShopWasOpenedFrom) {
    const BackCase& c = GetParam();
    MainMenuManager::InventeryOpen = c.inventory;
    open();
    profile().currentMission = c.mode;
    shop->OnBackButton();
    // The names of all visible panels are joined, so showing a second panel by mistake fails the
    // comparison too.
    std::string shown;
    for (eng::SceneObject* p : {menu->mainMenuPanel.get(), menu->modeSelectionPanel.get(), level1, level2}) {
        if (p->activeSelf()) shown += p->name();
    }
    EXPECT_EQ(shown, c.shown);
    // The shop closes exactly when another panel takes its place; where none is expected it must
    // stay open, so the player is not left with an empty screen.
    EXPECT_EQ(shopPanel->activeSelf(), !*c.shown);
    EXPECT_FALSE(MainMenuManager::InventeryOpen);
}

// The inventory flag outranks the mode: mode 1 returns to the main menu when the flag is set, and
// to its level selection when it is not.
INSTANTIATE_TEST_SUITE_P(Openers, WeaponManagerBack,
                         testing::Values(BackCase{true, 1, "MainMenuPanel"},
                                         BackCase{false, 0, "Level_Selection_DeadZone"},
                                         BackCase{false, 1, "Level_Selection_CityofDeath"},
                                         BackCase{false, 2, "ModeSelectionPanel"},
                                         BackCase{false, 3, "ModeSelectionPanel"}, BackCase{false, 5, ""}));

}  // namespace
}  // namespace game
