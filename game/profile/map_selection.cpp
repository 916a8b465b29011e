/*
 * Turns the player's choice of mode in the menu into profile state and open panels.
 * OnMissionSelect() stores the mode in the save manager's currentMission; the highlights and
 * OnStartMission() read that same value back. Story modes open their mission list behind a short
 * loading panel, death match goes through the save manager's PlayMode(), and wave mode only stores
 * its number. The save, menu and analytics managers are checked before use, so a missing one skips
 * its step while the rest goes on.
 */
#include "game/profile/map_selection.h"

#include "engine/core/scene_object.h"
#include "game/ads/ads_calling_helper.h"
#include "game/analytics/analytics_listener.h"
#include "game/frontend/main_menu_manager.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"

namespace game {
namespace {

// The mode numbers (the profile's currentMission).
constexpr int kDeadZoneMode = 0;
constexpr int kCityOfDeathMode = 1;
constexpr int kWaveMode = 2;
constexpr int kDeathMatchMode = 3;

// The analytics listener counts the story modes from 1.
constexpr int kDeadZoneAnalyticsIndex = 1;
constexpr int kCityOfDeathAnalyticsIndex = 2;

void setClickable(const eng::Ref<eng::Button>& button, bool clickable) {
    if (button) button->interactable = clickable;
}

// The mode number doubles as the index into the frames. All frames go dark first so that one at
// most stays lit, and a mode outside the list, such as -1 or 4 in a list of four, lights none.
void highlight(const std::vector<eng::Ref<eng::SceneObject>>& frames, int mode) {
    for (const eng::Ref<eng::SceneObject>& frame : frames) eng::setActive(frame, false);
    if (mode >= 0 && mode < static_cast<int>(frames.size()))
        eng::setActive(frames[static_cast<std::size_t>(mode)], true);
}

}  // namespace

// This and the three setters below only remember the chosen level, one field per mode; they load
// nothing and do not change currentMission.
void MapManager::LOad_level(int level) {
    Mission_number_DeadZone = level;
}
void MapManager::Load_level_CityofDeath(int level) {
    mission_number_CityofDeath = level;
}
void MapManager::Load_level_wave(int level) {
    mission_number_waves = level;
}
void MapManager::Load_DeathMatch(int level) {
    death_match = level;
}

void MapManager::start() {
    HighlightCurrentMission();
}

void MapManager::OnMissionSelect(int currentIndex) {
    SoundManager::PlayClick();
    SaveManager* store = SaveManager::Instance.get();
    MainMenuManager* menu = MainMenuManager::Instance.get();
    switch (currentIndex) {
        case kDeadZoneMode:
            // The analytics index is the mode number plus one, so mode 0 is sent as 1 and mode 1
            // as 2. Wave and death match leave the previous index in place.
            setAnalyticsModeIndex(kDeadZoneAnalyticsIndex);
            startRoutine(openMissionList(menu ? menu->Level_Selection_DeadZone : nullptr));
            // Stored right away and not after the list opens, so the highlight at the end of this
            // method already shows the new mode.
            if (store) store->state.currentMission = kDeadZoneMode;
            break;
        case kCityOfDeathMode:
            setAnalyticsModeIndex(kCityOfDeathAnalyticsIndex);
            startRoutine(openMissionList(menu ? menu->Level_Selection_CityofDeath : nullptr));
            if (store) store->state.currentMission = kCityOfDeathMode;
            break;
        case kWaveMode:
            // The mode's loading screen opens the shop when it closes.
            if (store) store->state.currentMission = kWaveMode;
            break;
        case kDeathMatchMode:
            if (store) {
                // Set before PlayMode(), so the profile already names death match while that call
                // runs.
                store->state.currentMission = kDeathMatchMode;
                store->PlayMode(kDeathMatchMode, SaveManager::kDeathMatchFee);
            }
            break;
        default:
            // An unknown index still plays the click and redraws the highlight, but the stored
            // mode stays as it was.
            break;
    }
    HighlightCurrentMission();
}

void MapManager::setAnalyticsModeIndex(int modeIndex) {
    if (AnalyticsListener::Instance) AnalyticsListener::Instance->currentModeIndex = modeIndex;
}

// The panel is taken by value because the routine outlives the call that started it, and a
// reference parameter could dangle after the wait. A null panel still shows the loading screen,
// but no list opens afterwards.
eng::Routine MapManager::openMissionList(eng::Ref<eng::SceneObject> listPanel) {
    eng::setActive(fakeloadingPanel, true);
    Ads_Calling_Helper::ShowInterstitial();
    // Real seconds keep the wait independent of the game's time scale.
    co_await eng::realSeconds(kListOpeningSeconds);
    eng::setActive(fakeloadingPanel, false);
    // The menu is looked up again here, since it may have changed or gone during the wait.
    if (MainMenuManager::Instance && listPanel) MainMenuManager::Instance->EnablePanel(listPanel.get());
}

void MapManager::TrainingModePressed() {
    SoundManager::PlayClick();
    if (MainMenuManager::Instance) MainMenuManager::Instance->LoadScene(kTrainingScene);
}

void MapManager::OnStartMission() {
    if (!SaveManager::Instance) return;
    const int mode = SaveManager::Instance->state.currentMission;
    // Only the two story modes have a mission list to close. For wave and death match, the panels
    // stay as they are.
    if (mode != kDeadZoneMode && mode != kCityOfDeathMode) return;
    eng::setActive(mode == kCityOfDeathMode ? Level_selection_CityofDeath : Level_Selection_DeadZone, false);
    eng::setActive(Weapon_Selection, true);
}

void MapManager::WeaponDependentMode() {
    // One weapon unlocks both open world and death match, and without a save manager they stay
    // locked. Ownership is read only at this moment, so after the weapon is gained this has to be
    // called again.
    const bool open = SaveManager::Instance && SaveManager::Instance->isWeaponOwned(kModeUnlockingWeapon);
    setClickable(openWorldModeBtn, open);
    setClickable(deathMatchBtn, open);
    setClickable(MenudeathMatchBtn, open);
    // The lock images use the opposite of the flag that drives the buttons, so a button and its
    // lock cannot disagree.
    eng::setActive(openWorldLocked, !open);
    eng::setActive(deathMatchLocked, !open);
    eng::setActive(MenudeathMatchLockBtn, !open);
}

void MapManager::HighlightCurrentMission() {
    // Without a profile, -1 matches no frame and both lists go dark.
    const int mode = SaveManager::Instance ? SaveManager::Instance->state.currentMission : -1;
    highlight(menuModeHighlighters, mode);
    highlight(modeHighlighters, mode);
}

void MapManager::reflect(eng::Reflection<MapManager>& r) {
    r.field("Level_Selection_DeadZone", &MapManager::Level_Selection_DeadZone)
        .field("Level_selection_CityofDeath", &MapManager::Level_selection_CityofDeath)
        .field("Weapon_Selection", &MapManager::Weapon_Selection)
        .field("fakeloadingPanel", &MapManager::fakeloadingPanel)
        .field("openWorldModeBtn", &MapManager::openWorldModeBtn)
        .field("deathMatchBtn", &MapManager::deathMatchBtn)
        .field("MenudeathMatchBtn", &MapManager::MenudeathMatchBtn)
        .field("openWorldLocked", &MapManager::openWorldLocked)
        .field("deathMatchLocked", &MapManager::deathMatchLocked)
        .field("MenudeathMatchLockBtn", &MapManager::MenudeathMatchLockBtn)
        .field("menuModeHighlighters", &MapManager::menuModeHighlighters)
        .field("modeHighlighters", &MapManager::modeHighlighters)
        .method("LOad_level", &MapManager::LOad_level)
        .method("Load_level_CityofDeath", &MapManager::Load_level_CityofDeath)
        .method("Load_level_wave", &MapManager::Load_level_wave)
        .method("Load_DeathMatch", &MapManager::Load_DeathMatch)
        .method("OnMissionSelect", &MapManager::OnMissionSelect)
        .method("TrainingModePressed", &MapManager::TrainingModePressed)
        .method("OnStartMission", &MapManager::OnStartMission)
        .method("WeaponDependentMode", &MapManager::WeaponDependentMode)
        .method("HighlightCurrentMission", &MapManager::HighlightCurrentMission);
}

ENGINE_COMPONENT(MapManager);

}  // namespace game
