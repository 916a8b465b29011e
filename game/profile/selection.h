// The mode and mission the player has chosen, as the menus hand them to the mission scenes:
// the four modes (their numbers are what the profile's currentMission stores), the mission
// number chosen in each (counted from 1, kept for the run, never stored), the scene that
// plays each mode and the training map, and the mode index analytics names events with.
// This is the one place that decodes a mode or a mission number. The screen that sets them
// is MapManager::Screen (game/frontend/map_manager.h).
#pragma once

#include <cstdint>
#include <optional>

namespace game {

// The stored numbers are part of the profile format: never renumber.
enum class GameMode : std::int32_t { DeadZone = 0, CityOfDeath = 1, Waves = 2, DeathMatch = 3 };

constexpr std::int32_t modeNumber(GameMode mode) {
    return static_cast<std::int32_t>(mode);
}

// The mode a stored number means; none for a number no mode has.
constexpr std::optional<GameMode> gameModeOf(std::int32_t number) {
    if (number < modeNumber(GameMode::DeadZone) || number > modeNumber(GameMode::DeathMatch))
        return std::nullopt;
    return static_cast<GameMode>(number);
}

// The two modes of numbered missions with a mission list and stored progress.
constexpr bool isStoryMode(GameMode mode) {
    return mode == GameMode::DeadZone || mode == GameMode::CityOfDeath;
}

// The scene that plays `mode`; the wave mode plays in the first story mode's scene.
constexpr const char* sceneOf(GameMode mode) {
    switch (mode) {
        case GameMode::CityOfDeath:
            return "CityOfDeath";
        case GameMode::DeathMatch:
            return "Death_Match";
        case GameMode::DeadZone:
        case GameMode::Waves:
            break;
    }
    return "DeadZone";
}

// The scene the weapon shop starts for `mode`. The death match has been started by its fee
// before the shop could open; a shop that starts it anyway opens the first story scene.
constexpr const char* shopSceneOf(GameMode mode) {
    return mode == GameMode::DeathMatch ? sceneOf(GameMode::DeadZone) : sceneOf(mode);
}

// The training map, started from the mode screen without choosing a mode.
inline constexpr const char* kTrainingScene = "TrainingEnv";

// The mode index in analytics event names: the story modes count from 1; choosing any
// other mode leaves the listener's index as it was, so none.
constexpr std::optional<std::int32_t> analyticsModeIndexOf(GameMode mode) {
    if (mode == GameMode::DeadZone) return 1;
    if (mode == GameMode::CityOfDeath) return 2;
    return std::nullopt;
}

// The profile's mode: none while no profile store lives or when it holds no mode's number.
std::optional<GameMode> selectedMode();
// True when `mode` is the profile's mode.
bool isSelected(GameMode mode);
// Writes the profile's mode, unsaved (the weapon shop saves); nothing without a store.
void selectMode(GameMode mode);

// The mission chosen in each mode, read by these names across the game. 0 until a mission
// button of the mode sets it; a number keeps its value when another mode is chosen.
struct MapManager {
    static inline std::int32_t Mission_number_DeadZone = 0;     // GameMode::DeadZone
    static inline std::int32_t mission_number_CityofDeath = 0;  // GameMode::CityOfDeath
    static inline std::int32_t mission_number_waves = 0;        // GameMode::Waves
    static inline std::int32_t death_match = 0;                 // GameMode::DeathMatch

    // The mode screen that sets them: a component of the front end, game/frontend/map_manager.h.
    class Screen;
};

// The mission number held for `mode`.
std::int32_t& missionNumberOf(GameMode mode);
// The mission number of the profile's mode; none when selectedMode() is none.
std::optional<std::int32_t> selectedMissionNumber();

}  // namespace game
