// MapManager::Screen (scenes name it "MapManager"): the mode screen, which sets the selection
// state of game/profile/selection.h. It chooses a mode (opening its mission list behind a
// short fake loading cover), highlights the chosen mode's cards, locks the modes that need
// weapon 2, starts the training map, and goes on from a mission button to the weapon shop.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"
#include "game/profile/selection.h"

namespace game {

class MapManager::Screen : public eng::Component {
public:
    // Real seconds the fake loading cover stays before a mission list opens; real time, so
    // it also ends while the game is paused.
    static constexpr double kListOpeningSeconds = 3.2;
    // The shop weapon that opens the open-world and death-match modes.
    static constexpr int kModeUnlockingWeapon = 2;

    eng::Ref<eng::SceneObject> Level_Selection_DeadZone;
    eng::Ref<eng::SceneObject> Level_selection_CityofDeath;
    eng::Ref<eng::SceneObject> Weapon_Selection;
    // Covers the screen while a mission list "loads".
    eng::Ref<eng::SceneObject> fakeloadingPanel;
    // The modes that need weapon 2, with their lock badges.
    eng::Ref<eng::Button> openWorldModeBtn;
    eng::Ref<eng::Button> deathMatchBtn;
    eng::Ref<eng::Button> MenudeathMatchBtn;
    eng::Ref<eng::SceneObject> openWorldLocked;
    eng::Ref<eng::SceneObject> deathMatchLocked;
    eng::Ref<eng::SceneObject> MenudeathMatchLockBtn;
    // Highlight frames of the mode cards, by mode number: the main panel's and this screen's.
    std::vector<eng::Ref<eng::SceneObject>> menuModeHighlighters;
    std::vector<eng::Ref<eng::SceneObject>> modeHighlighters;

    // Bound to the mission buttons: set the mission number of a mode; `level` counts from 1.
    void LOad_level(int level);
    void Load_level_CityofDeath(int level);
    void Load_level_wave(int level);
    void Load_DeathMatch(int level);

    // Chooses mode `currentIndex` (0 to 3): the story modes open their mission list, the
    // wave mode waits for its loading screen, the death match pays its fee and starts.
    // Other numbers change nothing but the highlight. Not saved here.
    void OnMissionSelect(int currentIndex);
    void TrainingModePressed();
    // After a mission button of a story mode: from its list on to the weapon shop.
    void OnStartMission();
    void WeaponDependentMode();
    void HighlightCurrentMission();

    static void reflect(eng::Reflection<MapManager::Screen>& r);

protected:
    void start() override;

private:
    eng::Routine openMissionList(eng::Ref<eng::SceneObject> listPanel);
};

}  // namespace game
