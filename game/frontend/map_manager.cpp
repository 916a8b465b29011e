/*
 * Turns presses on the mode screen's buttons into the shared mode and mission selection, then
 * moves the menu on to match. Choosing a mode stores it, and the highlight is then redrawn from
 * the stored value rather than from the button's number. Story modes go through a timed routine to
 * the menu's mission list, while the death match goes straight to the save manager. The save
 * manager, menu and analytics singletons are tested for null before use, so a scene lacking one
 * skips that step.
 */
#include "game/frontend/map_manager.h"

#include "engine/core/scene_object.h"
#include "game/ads/ads_calling_helper.h"
#include "game/analytics/analytics_listener.h"
#include "game/frontend/main_menu_manager.h"
#include "game/profile/save_manager.h"
#include "game/profile/sound_manager.h"

namespace game {
namespace {

void setClickable(const eng::Ref<eng::Button>& button, bool clickable) {
    if (button) button->interactable = clickable;
}

// Clears every frame first, so at most one stays lit. Mode 1 with four frames gives 0100; no mode,
// or a list too short for the mode's number, leaves them all dark.
void highlight(const std::vector<eng::Ref<eng::SceneObject>>& frames, std::optional<GameMode> mode) {
    for (const eng::Ref<eng::SceneObject>& frame : frames) eng::setActive(frame, false);
    if (mode && modeNumber(*mode) < static_cast<int>(frames.size()))
        eng::setActive(frames[static_cast<std::size_t>(modeNumber(*mode))], true);
}

// The main menu's mission list of a story mode.
eng::Ref<eng::SceneObject> missionListOf(GameMode mode) {
    // Any mode but CityOfDeath falls through to the DeadZone list, so callers check isStoryMode
    // first.
    MainMenuManager* menu = MainMenuManager::Instance.get();
    if (!menu) return nullptr;
    return mode == GameMode::CityOfDeath ? menu->Level_Selection_CityofDeath : menu->Level_Selection_DeadZone;
}

// Analytics keeps its own numbering: mode 0 is reported as 1 and mode 1 as 2. A mode without an
// index leaves the previous one in place.
void setAnalyticsModeIndex(GameMode mode) {
    const std::optional<std::int32_t> index = analyticsModeIndexOf(mode);
    if (index && AnalyticsListener::Instance) AnalyticsListener::Instance->currentModeIndex = *index;
}

}  // namespace

// missionNumberOf hands back a reference, so the assignment writes the mode's shared mission
// number. The level is stored as given, with no range check, and the selected mode stays as it
// was.
void MapManager::Screen::LOad_level(int level) {
    missionNumberOf(GameMode::DeadZone) = level;
}
void MapManager::Screen::Load_level_CityofDeath(int level) {
    missionNumberOf(GameMode::CityOfDeath) = level;
}
void MapManager::Screen::Load_level_wave(int level) {
    missionNumberOf(GameMode::Waves) = level;
}
void MapManager::Screen::Load_DeathMatch(int level) {
    missionNumberOf(GameMode::DeathMatch) = level;
}

void MapManager::Screen::start() {
    HighlightCurrentMission();
}

void MapManager::Screen::OnMissionSelect(int currentIndex) {
    SoundManager::PlayClick();
    if (const std::optional<GameMode> mode = gameModeOf(currentIndex)) {
        setAnalyticsModeIndex(*mode);
        // The routine runs up to its first wait inside this call, so the cover is already up when
        // the handler returns.
        if (isStoryMode(*mode)) startRoutine(openMissionList(missionListOf(*mode)));
        // The mode is stored before the fee is tried, so a death match the player can't afford
        // still stays selected.
        selectMode(*mode);
        // The wave mode goes on when its loading screen closes; the death match starts at once.
        if (*mode == GameMode::DeathMatch && SaveManager::Instance)
            SaveManager::Instance->PlayMode(modeNumber(GameMode::DeathMatch), SaveManager::kDeathMatchFee);
    }
    HighlightCurrentMission();
}

// The panel is taken by value because the coroutine outlives its caller's arguments while it
// waits.
eng::Routine MapManager::Screen::openMissionList(eng::Ref<eng::SceneObject> listPanel) {
    eng::setActive(fakeloadingPanel, true);
    Ads_Calling_Helper::ShowInterstitial();
    co_await eng::realSeconds(kListOpeningSeconds);
    eng::setActive(fakeloadingPanel, false);
    // The menu is looked up again, as it may have gone during the wait. The cover is lowered
    // before this test, so it comes down even when no list can open.
    if (MainMenuManager::Instance && listPanel) MainMenuManager::Instance->EnablePanel(listPanel.get());
}

void MapManager::Screen::TrainingModePressed() {
    SoundManager::PlayClick();
    if (MainMenuManager::Instance) MainMenuManager::Instance->LoadScene(kTrainingScene);
}

void MapManager::Screen::OnStartMission() {
    const std::optional<GameMode> mode = selectedMode();
    // Wave and death-match selections leave here with both panels untouched.
    if (!mode || !isStoryMode(*mode)) return;
    eng::setActive(*mode == GameMode::CityOfDeath ? Level_selection_CityofDeath : Level_Selection_DeadZone,
                   false);
    eng::setActive(Weapon_Selection, true);
}

// Ownership is read only at the moment of the call, so run this again after a purchase. Without a
// save manager the modes count as locked.
void MapManager::Screen::WeaponDependentMode() {
    const bool open = SaveManager::Instance && SaveManager::Instance->isWeaponOwned(kModeUnlockingWeapon);
    setClickable(openWorldModeBtn, open);
    setClickable(deathMatchBtn, open);
    setClickable(MenudeathMatchBtn, open);
    eng::setActive(openWorldLocked, !open);
    eng::setActive(deathMatchLocked, !open);
    eng::setActive(MenudeathMatchLockBtn, !open);
}

void MapManager::Screen::HighlightCurrentMission() {
    const std::optional<GameMode> mode = selectedMode();
    highlight(menuModeHighlighters, mode);
    highlight(modeHighlighters, mode);
}

void MapManager::Screen::reflect(eng::Reflection<Screen>& r) {
    // Scenes and eng::callMethod find members by these strings, so their odd spelling has to stay
    // as it is.
    r.field("Level_Selection_DeadZone", &Screen::Level_Selection_DeadZone)
        .field("Level_selection_CityofDeath", &Screen::Level_selection_CityofDeath)
        .field("Weapon_Selection", &Screen::Weapon_Selection)
        .field("fakeloadingPanel", &Screen::fakeloadingPanel)
        .field("openWorldModeBtn", &Screen::openWorldModeBtn)
        .field("deathMatchBtn", &Screen::deathMatchBtn)
        .field("MenudeathMatchBtn", &Screen::MenudeathMatchBtn)
        .field("openWorldLocked", &Screen::openWorldLocked)
        .field("deathMatchLocked", &Screen::deathMatchLocked)
        .field("MenudeathMatchLockBtn", &Screen::MenudeathMatchLockBtn)
        .field("menuModeHighlighters", &Screen::menuModeHighlighters)
        .field("modeHighlighters", &Screen::modeHighlighters)
        .method("LOad_level", &Screen::LOad_level)
        .method("Load_level_CityofDeath", &Screen::Load_level_CityofDeath)
        .method("Load_level_wave", &Screen::Load_level_wave)
        .method("Load_DeathMatch", &Screen::Load_DeathMatch)
        .method("OnMissionSelect", &Screen::OnMissionSelect)
        .method("TrainingModePressed", &Screen::TrainingModePressed)
        .method("OnStartMission", &Screen::OnStartMission)
        .method("WeaponDependentMode", &Screen::WeaponDependentMode)
        .method("HighlightCurrentMission", &Screen::HighlightCurrentMission);
}

// Scenes know the screen by the name of the selection it sets.
ENGINE_COMPONENT_NAMED(MapManager::Screen, "MapManager");

}  // namespace game
