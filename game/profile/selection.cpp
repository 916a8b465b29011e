/*
 * Resolves the profile's stored number to a mode, and the mode to its mission number, afresh on
 * each call, so a changed profile counts at once.
 */
#include "game/profile/selection.h"

#include "game/profile/save_manager.h"

namespace game {

std::optional<GameMode> selectedMode() {
    if (!SaveManager::Instance) return std::nullopt;
    return gameModeOf(SaveManager::Instance->state.currentMission);
}

bool isSelected(GameMode mode) {
    // An empty optional equals no mode, so this is false without a store or with a stored number
    // like 5.
    return selectedMode() == mode;
}

void selectMode(GameMode mode) {
    if (SaveManager::Instance) SaveManager::Instance->state.currentMission = modeNumber(mode);
}

std::int32_t& missionNumberOf(GameMode mode) {
    switch (mode) {
        case GameMode::CityOfDeath:
            return MapManager::mission_number_CityofDeath;
        case GameMode::Waves:
            return MapManager::mission_number_waves;
        case GameMode::DeathMatch:
            return MapManager::death_match;
        case GameMode::DeadZone:
            break;
    }
    // Returned for DeadZone and for a value outside the enum, so the reference has a variable to
    // bind to.
    return MapManager::Mission_number_DeadZone;
}

std::optional<std::int32_t> selectedMissionNumber() {
    const std::optional<GameMode> mode = selectedMode();
    if (!mode) return std::nullopt;
    return missionNumberOf(*mode);
}

}  // namespace game
