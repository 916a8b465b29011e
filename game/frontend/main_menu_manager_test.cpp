/*
 * Tests the menu controller against real services in a scratch folder, with the engine stepped by
 * hand. Each test makes a menu through makeMenu, which sets its fields before it wakes, then calls
 * handlers directly and checks panels, audio volumes and the saved profile. Saved results are read
 * back through the preferences and not from the live state, so a handler that forgets to save is
 * caught. Tests that loop over cases destroy their menu and run a frame before the next one,
 * because a second live menu would be rejected.
 */
#include "game/frontend/main_menu_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"
#include "game/profile/xml_helper.h"
#include "kits/daily_rewards/daily_rewards.h"

namespace game {
namespace {

class MainMenuTest : public testing::Test {
protected:
    // The store and the sound manager come before any menu, and one frame lets them start. The
    // audio source is added ahead of SoundManager, whose _audio the tests use without setting it.
    void SetUp() override {
        store = &eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        eng::SceneObject& sound = eng::SceneObject::create("SoundManager");
        sound.addComponent<eng::AudioSource>();
        sound.addComponent<SoundManager>();
        engine.frame();
    }
    void TearDown() override {
        // The clock and the two navigation flags are static and outlive the fixture, so they would
        // leak into the next test.
        dailyrewards::Clock::reset();
        MainMenuManager::ModePanelOpen = false;
        MainMenuManager::InventeryOpen = false;
    }

    eng::SceneObject& object(const std::string& name, bool active = true) {
        eng::SceneObject& made = eng::SceneObject::create(name);
        made.setActive(active);
        return made;
    }

    // The menu as its scene gives it: every field set before it wakes.
    MainMenuManager& makeMenu(const std::function<void(MainMenuManager&)>& configure = {}) {
        // Created inactive to hold awake back until setActive(true) below; otherwise it would run
        // inside addComponent with no panels set.
        eng::SceneObject& holder = object("MainMenuManager", false);
        holder.addComponent<eng::AudioSource>();
        MainMenuManager& menu = holder.addComponent<MainMenuManager>();
        // The main panel starts off and two others start on, the reverse of what awake should
        // leave, so its effect can be seen.
        menu.mainMenuPanel = &object("MainMenuPanel", false);
        menu.modeSelectionPanel = &object("ModeSelectionPanel");
        menu.settingPanel = &object("SettingPanel");
        menu.notEnoughCoins = &object("NotEnoughCoins", false);
        menu.goldText = &object("GoldText").addComponent<eng::Text>();
        menu.adsRewardText = &object("AdsRewardText", false).addComponent<eng::Text>();
        // Runs after the defaults, so a test can add fields or replace them.
        if (configure) configure(menu);
        holder.setActive(true);
        return menu;
    }

    // Parses the saved text, so it shows only what was really written. Text that cannot be parsed
    // gives a default SaveState.
    SaveState stored() {
        std::string error;
        return Helper::Deserialize<SaveState>(Prefs::get(Prefs::save), error).value_or(SaveState{});
    }

    // Built in this order because Services needs the folder's path; the scene objects follow in
    // SetUp, once the engine exists.
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    SaveManager* store = nullptr;
};

TEST_F(MainMenuTest, ComesUpOnTheMainPanelAndASecondMenuLeaves) {
    MainMenuManager& menu = makeMenu();
    EXPECT_EQ(MainMenuManager::Instance, &menu);
    EXPECT_TRUE(menu.mainMenuPanel->activeSelf());
    EXPECT_FALSE(menu.modeSelectionPanel->activeSelf());
    EXPECT_FALSE(menu.settingPanel->activeSelf());

    // Held by Ref and not by reference, since this menu is destroyed during the next frame and the
    // Ref then tests false.
    eng::Ref<MainMenuManager> second = &makeMenu();
    engine.frame();
    EXPECT_EQ(MainMenuManager::Instance, &menu);
    EXPECT_FALSE(second);
}

TEST_F(MainMenuTest, EnablePanelLeavesOnlyTheChosenOfItsEightPanelsAndTouchesNothingElse) {
    MainMenuManager& menu = makeMenu([&](MainMenuManager& m) {
        m.weaponSelectionPanel = &object("WeaponSelectionPanel");
        m.Level_Selection_DeadZone = &object("Level_Selection_DeadZone");
        m.Level_Selection_CityofDeath = &object("Level_Selection_CityofDeath");
        m.exitPanel = &object("ExitPanel");
        m.loadingPanel = &object("LoadingPanel");
    });
    using Panel = eng::Ref<eng::SceneObject> MainMenuManager::*;
    // Pointers to members let the loops name a panel both as the one chosen and as one to check.
    const Panel panels[] = {&MainMenuManager::mainMenuPanel,
                            &MainMenuManager::modeSelectionPanel,
                            &MainMenuManager::weaponSelectionPanel,
                            &MainMenuManager::Level_Selection_DeadZone,
                            &MainMenuManager::Level_Selection_CityofDeath,
                            &MainMenuManager::settingPanel,
                            &MainMenuManager::exitPanel,
                            &MainMenuManager::loadingPanel};
    for (Panel chosen : panels) {
        // All panels go on before each round, so one that EnablePanel failed to close cannot pass
        // because an earlier round closed it.
        for (Panel panel : panels) (menu.*panel)->setActive(true);
        menu.notEnoughCoins->setActive(true);
        menu.EnablePanel((menu.*chosen).get());
        for (Panel panel : panels)
            EXPECT_EQ((menu.*panel)->activeSelf(), panel == chosen) << (menu.*panel)->name();
        // The notice is not an exclusive panel and must survive each switch.
        EXPECT_TRUE(menu.notEnoughCoins->activeSelf());
    }
}

TEST_F(MainMenuTest, NavigationButtonsClickAndSettingsVideosAndAddressesDoNot) {
    const eng::AudioClip& click = eng::AudioClipTable::current().add("test_menu_click", 0.1f);
    SoundManager::Instance->buttonClick = &click;
    // DailyRewardClicked opens the calendar of the scene, so one is provided together with the
    // canvas it shows.
    eng::SceneObject& calendarObject = object("DailyRewards");
    auto& calendar = calendarObject.addComponent<dailyrewards::DailyRewards>();
    calendar.canvas = &object("Canvas", false);
    MainMenuManager& menu = makeMenu([&](MainMenuManager& m) { m.exitPanel = &object("ExitPanel", false); });
    engine.frame();
    struct Case {
        const char* operation;
        std::function<void()> call;
        bool clicks;
    };
    // The calls share one menu and run in order; OnYesButton comes last, as it calls the
    // application's quit.
    const Case cases[] = {
        {"OnPlayButton", [&] { menu.OnPlayButton(); }, true},
        {"OnWeaponsButton", [&] { menu.OnWeaponsButton(); }, true},
        {"On_Back_Mode_Selection_Button", [&] { menu.On_Back_Mode_Selection_Button(); }, true},
        {"On_Back_Level_Selection_Button", [&] { menu.On_Back_Level_Selection_Button(); }, true},
        {"OnSettingButton", [&] { menu.OnSettingButton(); }, true},
        {"OnSettingNoButton", [&] { menu.OnSettingNoButton(); }, true},
        {"OnExitButton", [&] { menu.OnExitButton(); }, true},
        {"OnExitCloseButton", [&] { menu.OnExitCloseButton(); }, true},
        {"OnNoButton", [&] { menu.OnNoButton(); }, true},
        {"DailyRewardClicked", [&] { menu.DailyRewardClicked(); }, true},
        {"OnSetQuality", [&] { menu.OnSetQuality(2); }, false},
        {"OnMusicButton", [&] { menu.OnMusicButton(0.3f); }, false},
        {"OnSoundButton", [&] { menu.OnSoundButton(0.3f); }, false},
        {"OnBtn", [&] { menu.OnBtn("MUSIC"); }, false},
        {"OffBtn", [&] { menu.OffBtn("Sound"); }, false},
        {"OnFreeCoinsWatchVideoButton", [&] { menu.OnFreeCoinsWatchVideoButton(); }, false},
        {"WatchVideotoUnlockMode", [&] { menu.WatchVideotoUnlockMode(); }, false},
        {"OnRateButton", [&] { menu.OnRateButton(); }, false},
        {"OnPrivacyPolicy_Button", [&] { menu.OnPrivacyPolicy_Button("https://example.com/p"); }, false},
        {"OnMoreButton", [&] { menu.OnMoreButton("https://example.com/m"); }, false},
        {"OpenURL", [&] { menu.OpenURL("https://example.com/u"); }, false},
        {"ChangeCanvasToOverlay", [&] { menu.ChangeCanvasToOverlay(); }, false},
        {"ChangeLoadingSprites", [&] { menu.ChangeLoadingSprites(); }, false},
        {"OnYesButton", [&] { menu.OnYesButton(); }, false},
    };
    for (const Case& c : cases) {
        // The mixer's count keeps growing over the cases, so each one is judged by the difference:
        // one play or none.
        const int before = eng::AudioMixer::instance().playCount("test_menu_click");
        c.call();
        EXPECT_EQ(eng::AudioMixer::instance().playCount("test_menu_click") - before, c.clicks ? 1 : 0)
            << c.operation;
    }
}

TEST_F(MainMenuTest, StoredSettingsReachTheirListenersOnlyWhereTheyDifferFromTheScene) {
    // Each case stores one setting away from the scene's value: only that slider notifies.
    struct Case {
        // The scene's values are 3, 0.5 and 1. A row of 1, 0.5, 1 therefore differs in quality
        // alone and expects only slider 0 to notify.
        float quality, music, sound;
        std::vector<int> notified;  // 0 quality, 1 music, 2 sound
    };
    const Case cases[] = {{3, 0.5f, 1, {}},
                          {1, 0.5f, 1, {0}},
                          {3, 0.2f, 1, {1}},
                          {3, 0.5f, 0.3f, {2}},
                          {1, 0.2f, 0.3f, {0, 1, 2}}};
    for (const Case& c : cases) {
        store->state.quality = c.quality;
        store->state.music = c.music;
        store->state.sound = c.sound;
        // Known starting points for the engine's level and the sound volume, so a setting that was
        // not passed on can be told from one that was.
        services.quality().setQualityLevel(eng::Quality::kDefaultLevel);
        SoundManager::Instance->_audio->volume = 1;
        std::vector<int> notified;
        MainMenuManager& menu = makeMenu([&](MainMenuManager& m) {
            const float sceneValues[] = {3, 0.5f, 1};
            eng::Ref<eng::Slider>* sliders[] = {&m.qualitySlider, &m.musicSlider, &m.soundSlider};
            for (int i = 0; i < 3; ++i) {
                eng::Slider& slider = object("Slider" + std::to_string(i)).addComponent<eng::Slider>();
                // Raised before the value is set, so that quality 3 lies within the slider's
                // range.
                slider.maxValue = 5;
                // Silent, so that setting up the scene's value is not counted as a notification.
                slider.setValueWithoutNotify(sceneValues[i]);
                // The index is captured by value because the loop variable is gone by the time the
                // listener runs.
                slider.onValueChanged.addListener([&, i](float) { notified.push_back(i); });
                *sliders[i] = &slider;
            }
            // These take the place of the bindings the scene makes between sliders and handlers.
            m.qualitySlider->onValueChanged.addListener([&m](float v) { m.OnSetQuality(v); });
            m.musicSlider->onValueChanged.addListener([&m](float v) { m.OnMusicButton(v); });
            m.soundSlider->onValueChanged.addListener([&m](float v) { m.OnSoundButton(v); });
        });
        // start runs in this frame and moves the sliders that differ.
        engine.frame();
        EXPECT_EQ(notified, c.notified) << c.quality << " " << c.music << " " << c.sound;
        auto notifiedOf = [&](int slider) {
            return std::find(c.notified.begin(), c.notified.end(), slider) != c.notified.end();
        };
        // A slider that did not notify must leave its target at the starting value, even though
        // the profile holds a setting for it.
        EXPECT_EQ(services.quality().qualityLevel(),
                  notifiedOf(0) ? static_cast<int>(c.quality) : eng::Quality::kDefaultLevel);
        EXPECT_FLOAT_EQ(menu._audio->volume, notifiedOf(1) ? c.music : 1);
        EXPECT_FLOAT_EQ(SoundManager::Instance->_audio->volume, notifiedOf(2) ? c.sound : 1);
        // Frees Instance, so the menu of the next case is accepted.
        eng::destroy(&menu.gameObject());
        engine.frame();
    }
}

TEST_F(MainMenuTest, OnAndOffButtonsSwitchMusicOrSoundAndAnyOtherNameOnlySaves) {
    // The four buttons all start active, so a pair of trues means that pair was not touched. In
    // the last two rows the name matches nothing, and only the save is expected.
    struct Case {
        bool on;
        const char* name;
        float music, sound;                         // profile, and the source that follows it
        bool musicOn, musicOff, soundOn, soundOff;  // which buttons show
    };
    const Case cases[] = {
        {true, "MUSIC", 1, 0.4f, true, false, true, true},
        {false, "MUSIC", 0, 0.4f, false, true, true, true},
        {true, "Sound", 0.6f, 1, true, true, true, false},
        {false, "Sound", 0.6f, 0, true, true, false, true},
        {true, "music", 0.6f, 0.4f, true, true, true, true},
        {false, "", 0.6f, 0.4f, true, true, true, true},
    };
    for (const Case& c : cases) {
        store->state.music = 0.6f;
        store->state.sound = 0.4f;
        MainMenuManager& menu = makeMenu([&](MainMenuManager& m) {
            m.musicBtnOn = &object("MusicOn");
            m.musicBtnOff = &object("MusicOff");
            m.soundBtnOn = &object("SoundOn");
            m.soundBtnOff = &object("SoundOff");
        });
        engine.frame();
        // This menu has no sliders, so start does not bring the stored volumes in. They are set by
        // hand to the profile's values, which lets one expected number serve for both.
        menu._audio->volume = 0.6f;
        SoundManager::Instance->_audio->volume = 0.4f;
        store->state.gold = 7;  // unsaved until the button saves

        // Called straight after the gold was changed in memory: finding 7 in the saved text proves
        // that the button saved the profile.
        c.on ? menu.OnBtn(c.name) : menu.OffBtn(c.name);
        const std::string label = std::string(c.on ? "OnBtn " : "OffBtn ") + c.name;
        EXPECT_FLOAT_EQ(stored().music, c.music) << label;
        EXPECT_FLOAT_EQ(stored().sound, c.sound) << label;
        EXPECT_EQ(stored().gold, 7) << label;
        EXPECT_FLOAT_EQ(menu._audio->volume, c.music) << label;
        EXPECT_FLOAT_EQ(SoundManager::Instance->_audio->volume, c.sound) << label;
        EXPECT_EQ(menu.musicBtnOn->activeSelf(), c.musicOn) << label;
        EXPECT_EQ(menu.musicBtnOff->activeSelf(), c.musicOff) << label;
        EXPECT_EQ(menu.soundBtnOn->activeSelf(), c.soundOn) << label;
        EXPECT_EQ(menu.soundBtnOff->activeSelf(), c.soundOff) << label;
        eng::destroy(&menu.gameObject());
        engine.frame();
    }
}

TEST_F(MainMenuTest, TheLoadingPictureFollowsTheModeAndItsVariant) {
    // The picture is the mission plus 2 when the variant is not 0: 0 and 1 give 2, 1 and 5 give 3.
    // Missions 2 and 3 are not story modes and show none.
    struct Case {
        int currentMission, currentMode;
        std::optional<int> shown;
    };
    const Case cases[] = {{0, 0, 0},           {0, 1, 2}, {1, 0, 1}, {1, 5, 3}, {2, 0, std::nullopt},
                          {3, 1, std::nullopt}};
    for (const Case& c : cases) {
        MainMenuManager& menu = makeMenu([&](MainMenuManager& m) {
            for (int i = 0; i < 4; ++i)
                m.loadingSprites.push_back(&object("Loading" + std::to_string(i), false));
        });
        // Set after the menu is made, since the profile is read only when ChangeLoadingSprites is
        // called.
        store->state.currentMission = c.currentMission;
        store->state.currentMode = c.currentMode;
        menu.ChangeLoadingSprites();
        for (int i = 0; i < 4; ++i) {
            // An empty optional equals no index, so the cases without a picture expect all four to
            // stay hidden.
            EXPECT_EQ(menu.loadingSprites[i]->activeSelf(), c.shown == i)
                << "mode " << c.currentMission << " variant " << c.currentMode << " picture " << i;
        }
        eng::destroy(&menu.gameObject());
        engine.frame();
    }
}

TEST_F(MainMenuTest, DailyRewardsPayCoinsAndTheSniperAndNothingForOtherUnits) {
    struct Case {
        int amount;
        const char* unit;
        int gold;
        int weaponOwned;
    };
    // Owned weapons are bits, so weapon 10 is 1 << 10, or 1024. The lower-case "coins" row shows
    // that the unit's case matters.
    const Case cases[] = {
        {250, "Coins", 250, 0}, {1, "MarksmanSniper", 0, 1 << 10}, {5, "Gems", 0, 0}, {5, "coins", 0, 0}};
    for (const Case& c : cases) {
        // Reset and saved first, so that rows which pay nothing read back zeros and not the
        // previous row's result.
        store->state = SaveState{};
        store->Save();
        // No menu is made in this test: the function is static and needs only the store.
        MainMenuManager::ApplyDailyReward(c.amount, c.unit);
        EXPECT_EQ(stored().gold, c.gold) << c.unit;
        EXPECT_EQ(stored().weaponOwned, c.weaponOwned) << c.unit;
    }
}

TEST_F(MainMenuTest, TheMenuPaysEachClaimOfItsSceneCalendarOnceACalendarDay) {
    // The date is fixed so that the day changes only when the test moves it on.
    dailyrewards::Clock::set(std::chrono::year{2024} / 6 / 1);
    eng::SceneObject& calendarObject = object("DailyRewards");
    auto& calendar = calendarObject.addComponent<dailyrewards::DailyRewards>();
    calendar.rewards = {{300, "Coins", ""}, {1, "MarksmanSniper", ""}};
    calendar.canvas = &object("Canvas", false);
    calendar.balanceText = &object("Balance").addComponent<eng::Text>();
    MainMenuManager& menu = makeMenu();
    // The menu adds its claim listener in start, so a claim made before this frame would not be
    // paid.
    engine.frame();

    menu.DailyRewardClicked();
    EXPECT_TRUE(calendar.canvas->activeSelf());
    EXPECT_TRUE(calendar.Claim());
    // A second claim on the same day is refused, so the 300 below was paid once.
    EXPECT_FALSE(calendar.Claim());
    EXPECT_EQ(stored().gold, 300);
    // The calendar takes its balance from the source the menu gave it, so this also shows that the
    // payment came before the text was written.
    EXPECT_EQ(calendar.balanceText->text, "300");
    // The next day brings the second reward in the list, which unlocks the weapon and adds no
    // coins.
    dailyrewards::Clock::advanceDays(1);
    EXPECT_TRUE(calendar.Claim());
    EXPECT_TRUE(store->isWeaponOwned(MainMenuManager::kSniperWeaponIndex));
    EXPECT_EQ(stored().weaponOwned, 1 << 10);
}

TEST_F(MainMenuTest, FreeCashPaysFiveHundredAndShowsItsToastForOneAndAHalfSeconds) {
    MainMenuManager& menu = makeMenu();
    store->state.gold = 20;
    // Time is stopped to show that the reward starts it again; otherwise the toast's wait would
    // not advance.
    eng::Time::setTimeScale(0);
    menu.AssignCoinReward();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_EQ(stored().gold, 520);
    EXPECT_TRUE(menu.adsRewardText->gameObject().activeSelf());
    EXPECT_EQ(menu.adsRewardText->text, "Congrats, You Got 500 Cash!");
    // The toast lasts 1.5 s, so it is checked on both sides: still showing at 1.4 s, gone at 1.6
    // s.
    engine.runFor(1.4);
    EXPECT_TRUE(menu.adsRewardText->gameObject().activeSelf());
    engine.runFor(0.2);
    EXPECT_FALSE(menu.adsRewardText->gameObject().activeSelf());
    EXPECT_EQ(menu.adsRewardText->text, "");
    engine.frame();
    // The starting 20 plus the reward of 500, written by the menu's update.
    EXPECT_EQ(menu.goldText->text, "520");
}

TEST_F(MainMenuTest, TheStoreShowsTheNoticeWhileTheMenuLivesAndNothingAfter) {
    MainMenuManager& menu = makeMenu();
    // Copied out of the menu because the notice is checked again after the menu has been
    // destroyed.
    eng::Ref<eng::SceneObject> notice = menu.notEnoughCoins;
    // The new profile has no gold for the fee, so the mode is refused and the store calls the
    // menu's callback.
    EXPECT_FALSE(store->PlayMode(3, SaveManager::kDeathMatchFee));
    EXPECT_TRUE(notice->activeSelf());

    eng::destroy(&menu.gameObject());
    engine.frame();
    // The callback is empty now, and the refusal below must work without it.
    EXPECT_FALSE(SaveManager::showNotEnoughCash);
    // Hidden by hand, so a later appearance could come only from the second refusal.
    notice->setActive(false);
    EXPECT_FALSE(store->PlayMode(3, SaveManager::kDeathMatchFee));
    EXPECT_FALSE(notice->activeSelf());
}

TEST_F(MainMenuTest, ABackgroundLoadShowsTheLoadingPanelWithABarThatNeverPassesOne) {
    // An empty scene is enough, as only the load and its bar matter here.
    engine.scenes().registerScene("DeadZone", [](eng::Scene&) {});
    MainMenuManager& menu = makeMenu([&](MainMenuManager& m) {
        m.loadingPanel = &object("LoadingPanel", false);
        m.loadingSlider = &object("LoadingSlider").addComponent<eng::Slider>();
    });
    engine.frame();
    // The slider belongs to the menu's scene and goes with it, so the Ref is tested before each
    // sample.
    eng::Ref<eng::Slider> slider = menu.loadingSlider;
    menu.LoadAsynchronously("DeadZone");
    EXPECT_TRUE(menu.loadingPanel->activeSelf());
    // The loading panel is laid over the main one, which a background load leaves active.
    EXPECT_TRUE(menu.mainMenuPanel->activeSelf());
    std::vector<float> bar;
    ASSERT_TRUE(engine.runUntil([&] {
        // The sample is taken before the scene is checked, so the bar's last value before the
        // change is included.
        if (slider) bar.push_back(slider->value());
        return engine.scenes().activeScene().name() == "DeadZone";
    }));
    ASSERT_FALSE(bar.empty());
    // Sorted samples mean the bar never moved backwards.
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    // The bar must get almost to the end, past 0.9, before the scene changes, without going over
    // 1.
    EXPECT_GT(bar.back(), 0.9f);
    EXPECT_LE(bar.back(), 1);
}

TEST_F(MainMenuTest, LLocksAndHidesThePointerAndUReleasesIt) {
    eng::ScriptedInputSource keys;
    // Feeds the scripted keys to the engine, so each press is seen by the menu's update in the
    // frame that follows.
    eng::InputSystem input{engine, keys};
    makeMenu();
    keys.pressKey("L");
    engine.frame();
    EXPECT_EQ(eng::Cursor::lockState(), eng::CursorLockMode::Locked);
    EXPECT_FALSE(eng::Cursor::visible());
    // Pressed in a later frame than L, so the release is checked against a pointer that is really
    // locked and hidden.
    keys.pressKey("U");
    engine.frame();
    EXPECT_EQ(eng::Cursor::lockState(), eng::CursorLockMode::None);
    EXPECT_TRUE(eng::Cursor::visible());
}

}  // namespace
}  // namespace game
