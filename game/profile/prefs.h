// Prefs: the one catalogue of the game's stored preference keys (text, type, read default)
// and typed reads and writes over the running Services' preference store. Every key's text
// is written here once; code elsewhere names the constant. The profile's content is in
// save_state.h; kits keep keys of their own, which are not listed here.
#pragma once

#include <string>
#include <string_view>

#include "engine/services/preference_store.h"

namespace game::Prefs {

struct IntKey {
    std::string_view text;
    int readDefault = 0;  // what a read yields while the key is absent
};

struct StringKey {
    std::string_view text;
};

// The profile document (SaveManager); tested with has() before it is read.
inline constexpr StringKey save{"save"};
// A stored profile that could not be read, kept aside so that nothing is lost: the first
// under this key, later ones under "save.unreadable.2", ".3", ... (SaveManager).
inline constexpr StringKey saveUnreadable{"save.unreadable"};
// 1 accepted the consent screen; 0 declined or never asked.
inline constexpr IntKey UserConsent{"UserConsent", 0};
// 0 until the start interstitial has been shown in this launch, then 21.
inline constexpr IntKey Intercall{"Intercall", 0};
// 1 once a rewarded video removed the main menu's mode locks.
inline constexpr IntKey ModeIsUnlocked{"ModeIsUnlocked", 0};
// 1 once the two mission-progress keys have their first value.
inline constexpr IntKey firsttime{"firsttime", 0};
// Highest open mission (from 1) per story mode; set to 1 before first use.
inline constexpr IntKey currentlevel_DeadZone{"currentlevel_DeadZone", 0};
inline constexpr IntKey currentlevel_CityofDeath{"currentlevel_CityofDeath", 0};
// 1: the rate-us popup is never shown again. Independent of the profile's isRated.
inline constexpr IntKey HasRated{"HasRated", 0};
// The adaptive resolution's records. Read only once present (see has()).
inline constexpr IntKey OriginalResolutionWidth{"OriginalResolutionWidth", 0};
inline constexpr IntKey OriginalResolutionHeight{"OriginalResolutionHeight", 0};
inline constexpr IntKey GotOriginals{"GotOriginals", 0};
inline constexpr IntKey ScreenResolutionWidth{"ScreenResolutionWidth", 0};
inline constexpr IntKey ScreenResolutionHeight{"ScreenResolutionHeight", 0};
inline constexpr IntKey ScreenResolutionCounter{"ScreenResolutionCounter", 0};

// Reads yield the key's default while it is absent (or stored as another type). Writes
// return once committed, or say why they were not (the store logs the failure).
int get(IntKey key);
eng::WriteResult set(IntKey key, int value);
std::string get(StringKey key);
eng::WriteResult set(StringKey key, std::string_view value);

bool has(std::string_view keyText);
eng::ValueType typeOf(std::string_view keyText);
// The value of `from`, as stored whatever its type, under `to`.
eng::WriteResult copy(std::string_view from, std::string_view to);
inline bool has(IntKey key) {
    return has(key.text);
}
inline bool has(StringKey key) {
    return has(key.text);
}
eng::WriteResult remove(std::string_view keyText);
inline eng::WriteResult remove(IntKey key) {
    return remove(key.text);
}
inline eng::WriteResult remove(StringKey key) {
    return remove(key.text);
}

// Syncs the store to storage (slow; only where the game asks for it).
bool flush();

}  // namespace game::Prefs
