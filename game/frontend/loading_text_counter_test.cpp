/*
 * Runs a loadingTextCounter by stepping the engine by hand. The first fixture puts slider, text
 * and counter on one bare screen object and compares the text with set values; the second adds a
 * menu and a profile store, then closes or destroys the screen and looks at which panel is
 * showing. The final test loads the shipped scenes instead and follows the bar through about three
 * simulated seconds.
 */
#include "game/frontend/loading_text_counter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/frontend/main_menu_manager.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

using testsupport::sourceTree;

class LoadingTextCounterTest : public testing::Test {
protected:
    // The body runs after the members below are built, so the slider, text and counter references
    // are already bound here.
    LoadingTextCounterTest() {
        slider.maxValue = 100;
        counter.LoadingSlider = &slider;
        counter.loadingText = &text;
    }

    // Declaration order matters: Services takes the folder's path, and the screen and its
    // components are created once the engine exists. Destruction runs the other way round.
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    eng::SceneObject& screen = eng::SceneObject::create("ModeLoadingScreen");
    eng::Slider& slider = screen.addComponent<eng::Slider>();
    eng::Text& text = screen.addComponent<eng::Text>();
    loadingTextCounter& counter = screen.addComponent<loadingTextCounter>();
};

TEST_F(LoadingTextCounterTest, ShowsTheSliderValueInGeneralFormAsAPercentage) {
    // The general form keeps seven significant digits: 100/3 gives 33.33333, and 12345678 rounds
    // to 1.234568E+07. Very small values take an exponent as well.
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{42.5f, "42.5%"},
                 {100, "100%"},
                 {0, "0%"},
                 {7.125f, "7.125%"},
                 {100.0f / 3, "33.33333%"},
                 {0.00001f, "1E-05%"},
                 {12345678, "1.234568E+07%"}};
    slider.maxValue = 1e8f;  // room for the exponent case; the scene's range is its own
    for (const Case& c : cases) {
        slider.setValue(c.value);
        engine.frame();
        EXPECT_EQ(text.text, c.shown);
    }
}

// A menu with its exclusive panels, as the menu scene has it.
class LoadingScreenHandOverTest : public LoadingTextCounterTest {
protected:
    // EnablePanel switches the other two panels off, so each test begins with the mode selection
    // alone and a hand-over shows up as a change of panel.
    LoadingScreenHandOverTest() {
        eng::SceneObject& holder = eng::SceneObject::create("MainMenuManager");
        menu = &holder.addComponent<MainMenuManager>();
        menu->mainMenuPanel = &eng::SceneObject::create("MainMenuPanel");
        menu->modeSelectionPanel = &eng::SceneObject::create("ModeSelectionPanel");
        menu->weaponSelectionPanel = &eng::SceneObject::create("WeaponSelectionPanel");
        menu->EnablePanel(menu->modeSelectionPanel.get());
        store = &eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        engine.frame();
    }
    MainMenuManager* menu;
    SaveManager* store;
};

TEST_F(LoadingScreenHandOverTest, ClosingInWaveModeOpensTheShopAlone) {
    store->state.currentMission = modeNumber(GameMode::Waves);
    // No frame follows, so the shop must open within this call, while the screen is being
    // disabled.
    screen.setActive(false);
    EXPECT_TRUE(menu->weaponSelectionPanel->activeSelf());
    EXPECT_FALSE(menu->modeSelectionPanel->activeSelf());
    EXPECT_FALSE(menu->mainMenuPanel->activeSelf());
}

TEST_F(LoadingScreenHandOverTest, ClosingInAStoryModeChangesNothing) {
    // Mission 0 is a story mode, so the mode selection has to stay.
    store->state.currentMission = 0;
    screen.setActive(false);
    EXPECT_TRUE(menu->modeSelectionPanel->activeSelf());
    EXPECT_FALSE(menu->weaponSelectionPanel->activeSelf());
}

TEST_F(LoadingScreenHandOverTest, AScreenDestroyedWithItsSceneHandsNothingOver) {
    store->state.currentMission = modeNumber(GameMode::Waves);
    // The destruction is completed by the next frame. Wave mode is set on purpose: it is the mode
    // in which a plain close would open the shop.
    eng::destroy(&screen);
    engine.frame();
    EXPECT_TRUE(menu->modeSelectionPanel->activeSelf());
    EXPECT_FALSE(menu->weaponSelectionPanel->activeSelf());
}

// The shipped menu's mode loading screen: a pretend load from 0 to 100, then it closes.
TEST(MenuSceneModeLoadingScreen, FillsToAHundredThenClosesAndInWaveModeOpensTheShop) {
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = sourceTree() / "content"}};
    auto source = eng::installJsonSceneSource(engine);
    ASSERT_TRUE(engine.scenes().loadSceneNow("Startup"));
    ASSERT_TRUE(engine.scenes().loadSceneNow("MainMenu"));
    engine.frame();
    ASSERT_TRUE(SaveManager::Instance && MainMenuManager::Instance);
    SaveManager::Instance->state.currentMission = modeNumber(GameMode::Waves);

    // The search goes through the canvas's transform and finds the screen while it is still
    // inactive, as the check below confirms.
    eng::Transform* screen = eng::SceneObject::find("/Canvas")->transform().find("ModeLoadingScreen");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->gameObject().activeSelf());
    screen->gameObject().setActive(true);
    // At 1.5 s the bar is near 50, so a full load takes about 3 s.
    engine.runFor(1.5);
    auto* percentage =
        eng::SceneObject::find("/Canvas/ModeLoadingScreen/Percentage")->getComponent<eng::Text>();
    auto* bar =
        eng::SceneObject::find("/Canvas/ModeLoadingScreen/LoadingSlider")->getComponent<eng::Slider>();
    EXPECT_NEAR(bar->value(), 50, 2);
    // The bar is known only to within 2, so the expected text is built from its actual value.
    EXPECT_EQ(percentage->text, loadingTextCounter::percentText(bar->value()));

    // Now 3.1 s in: full but still open. The further 0.3 s covers the short pause before it
    // closes.
    engine.runFor(1.6);
    EXPECT_EQ(percentage->text, "100%");
    EXPECT_TRUE(screen->gameObject().activeSelf());
    engine.runFor(0.3);
    EXPECT_FALSE(screen->gameObject().activeSelf());
    EXPECT_TRUE(MainMenuManager::Instance->weaponSelectionPanel->activeSelf());
    EXPECT_FALSE(MainMenuManager::Instance->mainMenuPanel->activeSelf());
}

}  // namespace
}  // namespace game
