// SaveState: the player's whole progress and settings, stored as XML text under the
// preference key "save" (SaveManager). A plain record; its field order is the element order
// of the stored document, so fields are only ever appended.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "game/profile/record.h"

namespace game {

struct SaveState {
    std::int32_t gold = 0;
    // Bit i set: shop weapon i is owned; the bit is the weapon index AND 31.
    std::int32_t weaponOwned = 0;
    std::int32_t currentWeapon = 0;
    // Only read (the main menu's loading picture); nothing writes it.
    std::int32_t currentMode = 0;
    // The selected game mode's number (GameMode, selection.h).
    std::int32_t currentMission = 0;
    float mouseSensitivity = 4;
    float music = 0.5f;  // 0 to 1
    float sound = 1;     // 0 to 1
    float quality = 3;   // a whole number, truncated for the quality setting
    bool isRated = false;
    bool isTutorialWatched = false;

    static constexpr const char* kRecordName = "SaveState";
    static constexpr auto recordFields() {
        return std::tuple{
            recordField("gold", &SaveState::gold),
            recordField("weaponOwned", &SaveState::weaponOwned),
            recordField("currentWeapon", &SaveState::currentWeapon),
            recordField("currentMode", &SaveState::currentMode),
            recordField("currentMission", &SaveState::currentMission),
            recordField("mouseSensitivity", &SaveState::mouseSensitivity),
            recordField("music", &SaveState::music),
            recordField("sound", &SaveState::sound),
            recordField("quality", &SaveState::quality),
            recordField("isRated", &SaveState::isRated),
            recordField("isTutorialWatched", &SaveState::isTutorialWatched),
        };
    }
};

// `gold` plus `amount` (a 32-bit amount or its negation, to spend), held at the limits of a
// 32-bit integer rather than wrapping: a stored 2147483647 plus a reward stays 2147483647.
constexpr std::int32_t addCash(std::int32_t gold, std::int64_t amount) {
    const std::int64_t sum = std::int64_t{gold} + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

// Brings values that no play produces (negative cash, a weapon or mode out of range, a
// volume, sensitivity or quality that is not a finite number in its range) to the nearest
// sound ones, and says what it changed ("gold -5 -> 0, music NaN -> 0.5"); empty when
// nothing was changed. The other fields are left as they are.
std::string correctImpossibleValues(SaveState& state);

}  // namespace game
