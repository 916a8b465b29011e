#include "game/profile/save_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/selection.h"
#include "game/profile/xml_helper.h"

namespace game {
namespace {

class SaveManagerTest : public testing::Test {
protected:
    // The store's object as a start-up scene makes it: created, woken, loading at once.
    SaveManager& startStore() { return eng::SceneObject::create("SaveManager").addComponent<SaveManager>(); }

    SaveState stored() {
        std::string error;
        std::optional<SaveState> s = Helper::Deserialize<SaveState>(Prefs::get(Prefs::save), error);
        EXPECT_TRUE(s) << error;
        return s.value_or(SaveState{});
    }

    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(SaveManagerTest, FirstLaunchStoresAFreshProfileAndSurvivesSceneLoads) {
    ASSERT_FALSE(Prefs::has(Prefs::save));
    SaveManager& store = startStore();
    EXPECT_EQ(SaveManager::Instance, &store);
    EXPECT_EQ(Prefs::get(Prefs::save), Helper::Serialize(SaveState{}));
    EXPECT_EQ(&store.gameObject().scene(), &engine.scenes().persistentScene());
}

TEST_F(SaveManagerTest, LaterLaunchReadsTheStoredProfile) {
    Prefs::set(Prefs::save, "<SaveState><gold>750</gold><weaponOwned>6</weaponOwned></SaveState>");
    SaveManager& store = startStore();
    EXPECT_EQ(store.state.gold, 750);
    EXPECT_TRUE(store.isWeaponOwned(2));
    EXPECT_EQ(store.state.music, 0.5f);
    // Reading does not write: the stored text is as it was.
    EXPECT_EQ(Prefs::get(Prefs::save), "<SaveState><gold>750</gold><weaponOwned>6</weaponOwned></SaveState>");
}

TEST_F(SaveManagerTest, UnreadableStoredProfileIsKeptAsideAndReplacedByAFreshOne) {
    const std::string broken = "<SaveState><gold>lots</gold></SaveState>";
    Prefs::set(Prefs::save, broken);
    eng::LogCapture log;
    SaveManager& store = startStore();
    EXPECT_EQ(Prefs::get(Prefs::saveUnreadable), broken);
    EXPECT_EQ(Prefs::get(Prefs::save), Helper::Serialize(SaveState{}));
    EXPECT_EQ(store.state.gold, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_TRUE(log.contains("\"save\" cannot be read (element 'gold': 'lots' is not a 32-bit integer)"));
    EXPECT_TRUE(log.contains("kept under \"save.unreadable\""));
}

TEST_F(SaveManagerTest, BuyWeaponNeedsTheWholeCost) {
    struct Case {
        int gold;
        bool bought;
        int goldAfter;
        int ownedAfter;
    };
    for (const Case c : {Case{500, true, 0, 4}, Case{499, false, 499, 0}, Case{501, true, 1, 4}}) {
        SaveManager& store = startStore();
        store.state = SaveState{};
        store.state.gold = c.gold;
        store.Save();
        EXPECT_EQ(store.BuyWeapon(2, 500), c.bought) << c.gold;
        EXPECT_EQ(store.state.gold, c.goldAfter) << c.gold;
        EXPECT_EQ(store.state.weaponOwned, c.ownedAfter) << c.gold;
        // What is stored matches the live record either way.
        EXPECT_EQ(stored().gold, c.goldAfter) << c.gold;
        EXPECT_EQ(stored().weaponOwned, c.ownedAfter) << c.gold;
    }
}

TEST_F(SaveManagerTest, BuyingAnOwnedWeaponPaysAgain) {
    SaveManager& store = startStore();
    store.state.gold = 1000;
    EXPECT_TRUE(store.BuyWeapon(3, 400));
    EXPECT_TRUE(store.BuyWeapon(3, 400));
    EXPECT_EQ(store.state.gold, 200);
}

TEST_F(SaveManagerTest, WeaponBitIsTheIndexModulo32) {
    struct Case {
        int index;
        int bits;
    };
    for (const Case c :
         {Case{0, 1}, Case{2, 4}, Case{33, 2}, Case{31, INT_MIN}, Case{64, 1}, Case{-1, INT_MIN}}) {
        SaveManager& store = startStore();
        store.state = SaveState{};
        store.UnlockWeapon(c.index);
        EXPECT_EQ(store.state.weaponOwned, c.bits) << c.index;
        EXPECT_TRUE(store.isWeaponOwned(c.index & 31)) << c.index;
    }
}

TEST_F(SaveManagerTest, FreshProfileOwnsNoWeapon) {
    SaveManager& store = startStore();
    for (int i = -40; i < 70; ++i) EXPECT_FALSE(store.isWeaponOwned(i)) << i;
}

TEST_F(SaveManagerTest, UnlockWeaponLeavesSavingToTheCaller) {
    SaveManager& store = startStore();
    store.UnlockWeapon(5);
    EXPECT_EQ(stored().weaponOwned, 0);
    store.Save();
    EXPECT_EQ(stored().weaponOwned, 32);
}

TEST_F(SaveManagerTest, PlayModePaysTheFeeAndLeavesForTheDeathMatchAtTheEndOfTheFrame) {
    engine.scenes().registerScene(sceneOf(GameMode::DeathMatch), [](eng::Scene&) {});
    SaveManager& store = startStore();
    store.state.gold = 350;
    EXPECT_TRUE(store.PlayMode(7, SaveManager::kDeathMatchFee));
    EXPECT_EQ(store.state.gold, 50);
    EXPECT_EQ(stored().gold, 50);
    EXPECT_NE(engine.scenes().activeScene().name(), sceneOf(GameMode::DeathMatch));
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), sceneOf(GameMode::DeathMatch));
    // The store survived the switch.
    EXPECT_EQ(SaveManager::Instance, &store);
}

TEST_F(SaveManagerTest, PlayModeShortOfCashShowsThePanelAndStays) {
    engine.scenes().registerScene(sceneOf(GameMode::DeathMatch), [](eng::Scene&) {});
    int shown = 0;
    SaveManager::showNotEnoughCash = [&shown] { ++shown; };
    SaveManager& store = startStore();
    store.state.gold = 299;
    const std::string before = Prefs::get(Prefs::save);
    EXPECT_FALSE(store.PlayMode(0, SaveManager::kDeathMatchFee));
    SaveManager::showNotEnoughCash = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(store.state.gold, 299);
    EXPECT_EQ(Prefs::get(Prefs::save), before);
    const std::string sceneBefore = engine.scenes().activeScene().name();
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), sceneBefore);
}

TEST_F(SaveManagerTest, ResetSaveDeletesOnlyTheProfileAndTheNextLaunchStartsFresh) {
    Prefs::set(Prefs::currentlevel_DeadZone, 4);
    Prefs::set(Prefs::UserConsent, 1);
    Prefs::set(Prefs::HasRated, 1);
    SaveManager& store = startStore();
    store.state.gold = 900;
    store.Save();
    store.ResetSave();
    EXPECT_FALSE(Prefs::has(Prefs::save));
    EXPECT_EQ(store.state.gold, 900);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_DeadZone), 4);
    EXPECT_EQ(Prefs::get(Prefs::UserConsent), 1);
    EXPECT_EQ(Prefs::get(Prefs::HasRated), 1);

    SaveManager& nextLaunch = startStore();
    EXPECT_EQ(nextLaunch.state.gold, 0);
    EXPECT_EQ(SaveManager::Instance, &nextLaunch);
}

TEST_F(SaveManagerTest, InstanceReadsAbsentOnceTheStoreIsGone) {
    SaveManager& store = startStore();
    eng::destroy(&store.gameObject());
    engine.frame();
    EXPECT_FALSE(SaveManager::Instance);
}

}  // namespace
}  // namespace game
