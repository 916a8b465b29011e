/*
 * Checks the mode screen by calling its handlers the way buttons would and then reading panel
 * states, the profile and the active scene. A fixture wires the screen to a menu, a save store and
 * an analytics listener, with panels that are plain scene objects. Tests step the engine by hand,
 * since start(), scene changes and the timed opening of a mission list need frames or real time to
 * pass. Story modes and death-match balances run as parameterized cases, and the last test does
 * without the fixture.
 */
#include "game/frontend/map_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/analytics/analytics_listener.h"
#include "game/frontend/main_menu_manager.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

// Panels start inactive unless asked otherwise, so one found active later was switched on by the
// code under test.
eng::SceneObject& panel(const char* name, bool active = false) {
    eng::SceneObject& object = eng::SceneObject::create(name);
    object.setActive(active);
    return object;
}

// Which objects of a list are active, as "0101".
std::string activeMask(const std::vector<eng::Ref<eng::SceneObject>>& objects) {
    // Characters follow list order, so the position of the 1 is the mode number. Each entry is
    // dereferenced unchecked and must not be null.
    std::string out;
    for (const eng::Ref<eng::SceneObject>& object : objects) out += object->activeSelf() ? '1' : '0';
    return out;
}

// The mode screen inside a menu with its panels, a store and an analytics listener.
class ModeScreenTest : public testing::Test {
protected:
    ModeScreenTest() {
        store = &eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        listener = &eng::SceneObject::create("AnalyticsListener").addComponent<AnalyticsListener>();
        menu = &eng::SceneObject::create("MainMenuManager").addComponent<MainMenuManager>();
        menu->mainMenuPanel = &panel("MainMenuPanel", true);
        menu->modeSelectionPanel = &panel("ModeSelectionPanel", true);
        menu->weaponSelectionPanel = &panel("WeaponSelectionPanel");
        menu->Level_Selection_DeadZone = &panel("Level_Selection_DeadZone");
        menu->Level_Selection_CityofDeath = &panel("Level_Selection_CityofDeath");
        menu->notEnoughCoins = &panel("NotEnoughCoins");

        eng::SceneObject& screen = eng::SceneObject::create("MapManager");
        // The screen hangs below the mode panel, so it goes inactive along with that panel when a
        // mission list opens.
        screen.transform().setParent(&menu->modeSelectionPanel->transform());
        map = &screen.addComponent<MapManager::Screen>();
        // Screen and menu share the same list and shop objects, so a panel opened by one can be
        // closed by the other.
        map->Level_Selection_DeadZone = menu->Level_Selection_DeadZone;
        map->Level_selection_CityofDeath = menu->Level_Selection_CityofDeath;
        map->Weapon_Selection = menu->weaponSelectionPanel;
        map->fakeloadingPanel = &panel("FakeLoading");
        // Four frames per list, one for each mode number from 0 to 3.
        for (const char* name : {"Menu0", "Menu1", "Menu2", "Menu3"})
            map->menuModeHighlighters.emplace_back(&panel(name));
        for (const char* name : {"Mode0", "Mode1", "Mode2", "Mode3"})
            map->modeHighlighters.emplace_back(&panel(name));
        // Empty scenes are enough here: the tests look only at the name of the scene that becomes
        // active.
        engine.scenes().registerScene(sceneOf(GameMode::DeathMatch), [](eng::Scene&) {});
        engine.scenes().registerScene(kTrainingScene, [](eng::Scene&) {});
    }
    ~ModeScreenTest() override {
        // These are statics that outlive the fixture, so they are put back for whichever test runs
        // next in the process.
        MainMenuManager::ModePanelOpen = false;
        MainMenuManager::InventeryOpen = false;
        MapManager::Mission_number_DeadZone = 0;
    }
    SaveState& profile() { return store->state; }
    std::string sceneName() { return engine.scenes().activeScene().name(); }

    // Declaration order matters: the services need the folder's path, and members are destroyed in
    // reverse. All three exist before the constructor body creates its first scene object.
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    // At 50 frames a second each frame lasts 0.02 s, fine enough to stop on either side of the 3.2
    // s cover.
    eng::Engine engine{{.framesPerSecond = 50}};
    // Plain pointers that own nothing; the components belong to their scene objects.
    SaveManager* store;
    AnalyticsListener* listener;
    MainMenuManager* menu;
    MapManager::Screen* map;
};

TEST_F(ModeScreenTest, TheSelectedModeIsHighlightedFromTheFirstFrame) {
    // Set before the first frame, because start() draws the highlight from the stored mode.
    profile().currentMission = 1;
    engine.frame();
    EXPECT_EQ(activeMask(map->modeHighlighters), "0100");
    EXPECT_EQ(activeMask(map->menuModeHighlighters), "0100");
    // A number that is no mode changes nothing but the highlight.
    map->OnMissionSelect(7);
    EXPECT_EQ(profile().currentMission, 1);
    EXPECT_EQ(activeMask(map->modeHighlighters), "0100");
    map->OnMissionSelect(2);
    EXPECT_EQ(profile().currentMission, 2);
    EXPECT_EQ(activeMask(map->modeHighlighters), "0010");
    // The wave mode waits for its loading screen: no cover, no list.
    EXPECT_FALSE(map->fakeloadingPanel->activeSelf());
    EXPECT_TRUE(menu->modeSelectionPanel->activeSelf());
}

struct StoryModeCase {
    int mode;
    int analyticsIndex;
    // A pointer to member lets the case table name a panel before any menu exists; the test
    // applies it to the fixture's menu.
    eng::Ref<eng::SceneObject> MainMenuManager::*list;
};

class ModeScreenStoryModes : public ModeScreenTest, public testing::WithParamInterface<StoryModeCase> {};

TEST_P(ModeScreenStoryModes, TheListOpensBehindTheCoverAfterItsRealSecondsEvenWhilePaused) {
    const StoryModeCase& c = GetParam();
    engine.frame();
    // Starts from the death match, so choosing 0 or 1 is a visible change in both cases.
    profile().currentMission = 3;
    // Game time stands still from here, so a wait counted in scaled seconds would never finish.
    eng::Time::setTimeScale(0);
    map->OnMissionSelect(c.mode);
    EXPECT_EQ(profile().currentMission, c.mode);
    EXPECT_EQ(listener->currentModeIndex, c.analyticsIndex);
    EXPECT_TRUE(map->fakeloadingPanel->activeSelf());
    // 3.1 s is just short of the 3.2 s wait, so the cover must still be up and the list closed.
    engine.runForRealTimeOnly(3.1);
    EXPECT_TRUE(map->fakeloadingPanel->activeSelf());
    EXPECT_FALSE((menu->*c.list)->activeSelf());
    // The total is now 3.25 s, past the wait, so cover and list have changed places.
    engine.runForRealTimeOnly(0.15);
    EXPECT_FALSE(map->fakeloadingPanel->activeSelf());
    EXPECT_TRUE((menu->*c.list)->activeSelf());
    // EnablePanel also closes the panels that were open before, here the mode panel and the main
    // menu.
    EXPECT_FALSE(menu->modeSelectionPanel->activeSelf());
    EXPECT_FALSE(menu->mainMenuPanel->activeSelf());
    // The choice waits for the shop's save.
    EXPECT_EQ(SaveManager::Instance->state.currentMission, c.mode);
}

// Each case gives the mode, its analytics index and its list: mode 0 reports 1, mode 1 reports 2.
INSTANTIATE_TEST_SUITE_P(Modes, ModeScreenStoryModes,
                         testing::Values(StoryModeCase{0, 1, &MainMenuManager::Level_Selection_DeadZone},
                                         StoryModeCase{1, 2, &MainMenuManager::Level_Selection_CityofDeath}));

struct DeathMatchCase {
    int gold;
    int goldAfter;
    bool notEnoughCash;
    const char* scene;
};

class ModeScreenDeathMatch : public ModeScreenTest, public testing::WithParamInterface<DeathMatchCase> {};

// Only the payment depends on the balance. The selection and its highlight are expected to be 3 in
// both cases.
TEST_P(ModeScreenDeathMatch, TheFeeIsPaidAndTheModeKeptWhetherOrNotItCanBe) {
    const DeathMatchCase& c = GetParam();
    engine.frame();
    // Remembered before the press, to compare with when the fee can't be paid and the scene must
    // not change.
    const std::string menuScene = sceneName();
    profile().gold = c.gold;
    map->OnMissionSelect(3);
    EXPECT_EQ(profile().currentMission, 3);
    EXPECT_EQ(profile().gold, c.goldAfter);
    EXPECT_EQ(menu->notEnoughCoins->activeSelf(), c.notEnoughCash);
    EXPECT_EQ(activeMask(map->modeHighlighters), "0001");
    // The requested scene becomes active during a frame, so one has to pass before the name is
    // read.
    engine.frame();
    EXPECT_EQ(sceneName(), *c.scene ? std::string(c.scene) : menuScene);
}

// The two sides of the fee: 299 is one short, so the gold stays and the warning shows; 300 is just
// enough and leaves 0.
INSTANTIATE_TEST_SUITE_P(Cash, ModeScreenDeathMatch,
                         testing::Values(DeathMatchCase{299, 299, true, ""},
                                         DeathMatchCase{300, 0, false, sceneOf(GameMode::DeathMatch)}));

TEST_F(ModeScreenTest, AMissionButtonGoesOnToTheShopFromAStoryList) {
    engine.frame();
    profile().currentMission = 0;
    // Opens the list first; otherwise finding it closed after OnStartMission would prove nothing.
    menu->EnablePanel(menu->Level_Selection_DeadZone.get());
    map->LOad_level(4);
    map->OnStartMission();
    EXPECT_EQ(MapManager::Mission_number_DeadZone, 4);
    EXPECT_FALSE(menu->Level_Selection_DeadZone->activeSelf());
    EXPECT_TRUE(menu->weaponSelectionPanel->activeSelf());

    // The wave mode reaches the shop through its loading screen, not here.
    menu->EnablePanel(menu->modeSelectionPanel.get());
    // The shop was closed by the EnablePanel call above, so it would reopen only if OnStartMission
    // let the wave mode through.
    profile().currentMission = 2;
    map->OnStartMission();
    EXPECT_FALSE(menu->weaponSelectionPanel->activeSelf());
}

TEST_F(ModeScreenTest, WeaponTwoOpensTheModesThatNeedIt) {
    eng::SceneObject& buttons = eng::SceneObject::create("Buttons");
    map->openWorldModeBtn = &buttons.addComponent<eng::Button>();
    map->deathMatchBtn = &eng::SceneObject::create("DeathMatch").addComponent<eng::Button>();
    map->MenudeathMatchBtn = &eng::SceneObject::create("MenuDeathMatch").addComponent<eng::Button>();
    map->openWorldLocked = &panel("OpenWorldLocked");
    map->deathMatchLocked = &panel("DeathMatchLocked");
    map->MenudeathMatchLockBtn = &panel("MenuDeathMatchLocked");
    // Three letters for the buttons, then three for the badges, each in the order open world,
    // death match, menu death match. A c is a clickable button and an L a visible lock.
    auto state = [&] {
        std::string out;
        for (eng::Button* b :
             {map->openWorldModeBtn.get(), map->deathMatchBtn.get(), map->MenudeathMatchBtn.get()})
            out += b->interactable ? 'c' : '-';
        for (eng::SceneObject* o :
             {map->openWorldLocked.get(), map->deathMatchLocked.get(), map->MenudeathMatchLockBtn.get()})
            out += o->activeSelf() ? 'L' : '-';
        return out;
    };
    // Bit n stands for weapon n: 0b011 owns weapons 0 and 1 but not 2, so everything stays locked.
    profile().weaponOwned = 0b011;
    map->WeaponDependentMode();
    EXPECT_EQ(state(), "---LLL");
    // Weapon 2 alone is enough; the lower ones aren't required.
    profile().weaponOwned = 0b100;
    map->WeaponDependentMode();
    EXPECT_EQ(state(), "ccc---");
}

TEST_F(ModeScreenTest, TrainingLoadsItsSceneAtOnce) {
    engine.frame();
    map->TrainingModePressed();
    // No delay is involved, so a single frame completes the change.
    engine.frame();
    EXPECT_EQ(sceneName(), kTrainingScene);
}

// Runs without a store or menu, which the mission setters don't need. Calling by name also checks
// the strings registered in reflect().
TEST(MapManagerTest, MissionButtonsSetTheirModesNumberOnly) {
    eng::Engine engine;
    MapManager::Screen& map = eng::SceneObject::create("MapManager").addComponent<MapManager::Screen>();
    // The numbers are static and may hold values from earlier tests, so they start from zero here.
    MapManager::Mission_number_DeadZone = MapManager::mission_number_CityofDeath = 0;
    MapManager::mission_number_waves = MapManager::death_match = 0;
    std::string error;
    ASSERT_TRUE(eng::callMethod(map, "LOad_level", 3, error)) << error;
    ASSERT_TRUE(eng::callMethod(map, "Load_level_CityofDeath", 5, error)) << error;
    ASSERT_TRUE(eng::callMethod(map, "Load_level_wave", 2, error)) << error;
    ASSERT_TRUE(eng::callMethod(map, "Load_DeathMatch", 1, error)) << error;
    // A second DeadZone press replaces 3 with 4, while the other modes must keep 5, 2 and 1.
    ASSERT_TRUE(eng::callMethod(map, "LOad_level", 4, error)) << error;
    EXPECT_EQ(MapManager::Mission_number_DeadZone, 4);
    EXPECT_EQ(MapManager::mission_number_CityofDeath, 5);
    EXPECT_EQ(MapManager::mission_number_waves, 2);
    EXPECT_EQ(MapManager::death_match, 1);
}

}  // namespace
}  // namespace game
