// SaveManager: the one live profile (SaveState) for the whole run, loaded or created when
// the store is created, written back under the preference key "save" by Save, and the few
// operations that spend cash or grant weapons. Lives on a start-up scene object that
// survives scene loads. Not the selection state (selection.h) nor the other keys (prefs.h).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/reflection.h"
#include "engine/services/preference_store.h"
#include "engine/ui/widgets.h"
#include "game/profile/save_state.h"

namespace game {

class SaveManager : public eng::Component {
public:
    // The live store, set at creation without testing for an earlier one; reads absent
    // once its object is gone.
    static inline eng::Ref<SaveManager> Instance;

    // The entry fee of the death match.
    static constexpr std::int32_t kDeathMatchFee = 300;

    // The live profile. Change its fields in place, then call Save.
    SaveState state;
    // Run-time switch for automatic fire; not stored, false at every launch.
    bool AutoShootEnabled = false;
    // Test builds: the mission lists open missions 1 to 20 of both story modes.
    bool TestApk = false;

    // Shows the not-enough-cash panel when PlayMode cannot pay. Set by the main menu while
    // it lives; empty means nothing to show.
    static inline std::function<void()> showNotEnoughCash;

    // The notice over every screen while the profile is not saved: this, then why
    // ("the disk is full", eng::describe). Its object is "SaveNotice", a child of the store's.
    static constexpr const char* kNoticePrefix = "Progress not saved: ";
    static constexpr const char* kNoticeObject = "SaveNotice";

    // Reads the stored profile, or creates and stores a fresh one on the first launch. A
    // stored value that is not a readable profile is logged as an error, kept as it was
    // stored under a key of its own (Prefs::saveUnreadable, then ".2", ".3", ...) and
    // replaced by a fresh profile. Values no play produces are brought to the nearest
    // sound ones, with one warning.
    void Load();
    // Writes `state` under "save"; no flush (the engine flushes at pause and quit). When
    // the write fails the notice says why until a later Save succeeds; the profile is one
    // document, so that Save, at the next change, at pause or at quit, stores everything.
    void Save();
    // Why the last Save did not reach the store; None once one has.
    eng::WriteProblem saveProblem() const { return saveProblem_; }
    // Spends `cost` on weapon `index` and saves; false, changing nothing, when gold < cost.
    // Does not test ownership: a second purchase pays again.
    bool BuyWeapon(int index, int cost);
    // Sets bit (index AND 31) of weaponOwned; the caller saves.
    void UnlockWeapon(int index);
    bool isWeaponOwned(int index);
    // Pays the entry fee `cost` and loads the death match at the end of the frame; false,
    // showing the not-enough-cash panel, when gold < cost, and false without paying when
    // the engine refuses the load. `index` has no effect.
    bool PlayMode(int index, int cost);
    // Deletes "save"; the live record stays, the next launch starts fresh.
    void ResetSave();

    static void reflect(eng::Reflection<SaveManager>& r);

protected:
    void awake() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

private:
    void keepUnreadable(const std::string& why);
    void createNotice();
    void setSaveProblem(eng::WriteProblem problem);

    eng::WriteProblem saveProblem_ = eng::WriteProblem::None;
    eng::Ref<eng::Text> notice_;
};

}  // namespace game
