#include "game/profile/save_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "game/profile/prefs.h"
#include "game/profile/selection.h"
#include "game/profile/xml_helper.h"

namespace game {
namespace {

std::int32_t weaponBit(int index) {
    return static_cast<std::int32_t>(std::uint32_t(1) << (index & 31));
}

}  // namespace

void SaveManager::awake() {
    gameObject().dontDestroyOnLoad();
    Instance = this;
    Load();
}

void SaveManager::Load() {
    if (!Prefs::has(Prefs::save)) {
        state = SaveState{};
        Save();
        return;
    }
    const std::string stored = Prefs::get(Prefs::save);
    std::string error;
    if (std::optional<SaveState> read = Helper::Deserialize<SaveState>(stored, error)) {
        state = *read;
        return;
    }
    // An unreadable profile must neither stop the game nor be lost: a fresh profile keeps
    // the game playable, and the text is set aside rather than overwritten by the next Save.
    Prefs::set(Prefs::saveUnreadable, stored);
    eng::Log::error("SaveManager: the profile stored under preference key \"" +
                    std::string(Prefs::save.text) + "\" cannot be read (" + error + "); it is kept under \"" +
                    std::string(Prefs::saveUnreadable.text) + "\" and a fresh profile is used");
    state = SaveState{};
    Save();
}

void SaveManager::Save() {
    Prefs::set(Prefs::save, Helper::Serialize(state));
}

bool SaveManager::BuyWeapon(int index, int cost) {
    if (state.gold < cost) return false;
    state.gold -= cost;
    UnlockWeapon(index);
    Save();
    return true;
}

void SaveManager::UnlockWeapon(int index) {
    state.weaponOwned |= weaponBit(index);
}

bool SaveManager::isWeaponOwned(int index) {
    return (state.weaponOwned & weaponBit(index)) != 0;
}

bool SaveManager::PlayMode(int /*index*/, int cost) {
    if (state.gold < cost) {
        if (showNotEnoughCash) showNotEnoughCash();
        return false;
    }
    // A match that cannot start takes no fee: the refusal is logged and the player keeps
    // the cash.
    if (!eng::Engine::current().scenes().loadScene(sceneOf(GameMode::DeathMatch))) return false;
    state.gold -= cost;
    Save();
    return true;
}

void SaveManager::ResetSave() {
    Prefs::remove(Prefs::save);
}

void SaveManager::reflect(eng::Reflection<SaveManager>& r) {
    r.field("AutoShootEnabled", &SaveManager::AutoShootEnabled)
        .field("TestApk", &SaveManager::TestApk)
        .method("Load", &SaveManager::Load)
        .method("Save", &SaveManager::Save)
        .method("UnlockWeapon", &SaveManager::UnlockWeapon)
        .method("isWeaponOwned", &SaveManager::isWeaponOwned)
        .method("ResetSave", &SaveManager::ResetSave);
}

ENGINE_COMPONENT(SaveManager);

}  // namespace game
