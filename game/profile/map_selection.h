// MapManager: the mode screen and the selection state it hands to the mission scenes. The
// state is the mission number chosen for each mode, counted from 1, kept in statics for the
// whole run (never stored) and read by the mission scenes; the mode itself is the profile's
// currentMission. The screen chooses a mode (opening its mission list behind a short fake
// loading cover), highlights the chosen mode's cards, locks the modes that need weapon 2,
// and goes on from a mission button to the weapon shop.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class MapManager : public eng::Component {
public:
    // 0 until a mission button of the mode sets it; a number keeps its value when another
    // mode is chosen.
    static inline std::int32_t Mission_number_DeadZone = 0;     // mode 0
    static inline std::int32_t mission_number_CityofDeath = 0;  // mode 1
    static inline std::int32_t mission_number_waves = 0;        // mode 2
    static inline std::int32_t death_match = 0;                 // mode 3

    // Real seconds the fake loading cover stays before a mission list opens; real time, so
    // it also ends while the game is paused.
    static constexpr double kListOpeningSeconds = 3.2;
    // The training map, loaded straight from the mode screen without a mode number.
    static constexpr const char* kTrainingScene = "TrainingEnv";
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

    // Bound to the mission buttons; `level` counts from 1.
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

    static void reflect(eng::Reflection<MapManager>& r);

protected:
    void start() override;

private:
    eng::Routine openMissionList(eng::Ref<eng::SceneObject> listPanel);
    void setAnalyticsModeIndex(int modeIndex);
};

}  // namespace game
