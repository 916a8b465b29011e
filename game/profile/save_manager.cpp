#include "game/profile/save_manager.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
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
    createNotice();
    // A store that cannot write will lose everything the player does: say so from the start.
    if (eng::Services::current().prefs().isReadOnly()) setSaveProblem(eng::WriteProblem::ReadOnly);
    Load();
}

void SaveManager::Load() {
    if (!Prefs::has(Prefs::save)) {
        state = SaveState{};
        Save();
        return;
    }
    std::string error = "it is stored as something other than text";
    if (Prefs::typeOf(Prefs::save.text) == eng::ValueType::Text) {
        if (std::optional<SaveState> read = Helper::Deserialize<SaveState>(Prefs::get(Prefs::save), error)) {
            state = *read;
            if (std::string corrected = correctImpossibleValues(state); !corrected.empty()) {
                eng::Log::warning("SaveManager: the stored profile holds values no play makes; set to the nearest "
                                  "sound ones: " + corrected);
            }
            return;
        }
    }
    keepUnreadable(error);
    state = SaveState{};
    Save();
}

// An unreadable profile must neither stop the game nor be lost: a fresh profile keeps the
// game playable, and what was stored is set aside, exactly as it was, under a key that no
// earlier copy holds, rather than overwritten by the next Save.
void SaveManager::keepUnreadable(const std::string& why) {
    std::string key(Prefs::saveUnreadable.text);
    for (int n = 2; Prefs::has(key); ++n) key = std::string(Prefs::saveUnreadable.text) + "." + std::to_string(n);
    const bool kept = static_cast<bool>(Prefs::copy(Prefs::save.text, key));
    eng::Log::error("SaveManager: the profile stored under preference key \"" + std::string(Prefs::save.text) +
                    "\" cannot be read (" + why + "); " +
                    (kept ? "it is kept under \"" + key + "\"" : std::string("it could not be kept aside")) +
                    " and a fresh profile is used");
}

void SaveManager::Save() {
    setSaveProblem(Prefs::set(Prefs::save, Helper::Serialize(state)).problem);
}

void SaveManager::onApplicationPause(bool paused) {
    if (paused && saveProblem_ != eng::WriteProblem::None) Save();
}

void SaveManager::onApplicationQuit() {
    if (saveProblem_ != eng::WriteProblem::None) Save();
}

void SaveManager::createNotice() {
    eng::SceneObject& object = eng::SceneObject::create(kNoticeObject);
    object.transform().setParent(&transform(), false);
    // Over every canvas of every scene.
    object.addComponent<eng::Canvas>().sortingOrder = std::numeric_limits<std::int16_t>::max();
    notice_ = &object.addComponent<eng::Text>();
    object.setActive(false);
}

void SaveManager::setSaveProblem(eng::WriteProblem problem) {
    saveProblem_ = problem;
    if (!notice_) return;
    const bool shown = problem != eng::WriteProblem::None;
    if (shown) notice_->text = std::string(kNoticePrefix) + eng::describe(problem);
    notice_->gameObject().setActive(shown);
}

bool SaveManager::BuyWeapon(int index, int cost) {
    if (state.gold < cost) return false;
    state.gold = addCash(state.gold, -std::int64_t{cost});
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
    state.gold = addCash(state.gold, -std::int64_t{cost});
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
