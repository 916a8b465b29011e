/*
 * Turns the stored progress of the two story modes into the state of their mission buttons.
 * Showing the list seeds or overrides the progress keys in Prefs, then redraws everything from
 * them. A rewarded video writes a new progress to the same keys and redraws if the list still
 * exists. The keys are the only record of what is open; the buttons merely mirror them, so a
 * change of progress needs a refresh to be seen.
 */
#include "game/frontend/level_manager.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/ads/ads_calling_helper.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"

namespace game {
namespace {

// The children of a mission button, by position.
constexpr int kCurrentMarker = 0;
constexpr int kLockBadge = 1;
constexpr int kVideoBadge = 2;

// A button with too few children is left as it is, so a list may use buttons without, say, a video
// badge.
void setChildActive(const eng::Button& button, int child, bool active) {
    eng::Transform& transform = button.transform();
    if (child < transform.childCount()) transform.child(child).gameObject().setActive(active);
}

}  // namespace

float Level_manager::scrollValueFor(int progress, std::size_t buttonCount) {
    if (buttonCount == 0) return 0;
    // The count is cast to int to keep the division signed; otherwise a negative progress would
    // turn into a huge unsigned number. The quotient is whole: 3 of 10 gives 0, 4 of 4 gives 1.
    return static_cast<float>(progress / static_cast<int>(buttonCount));
}

void Level_manager::applyLocks(const std::vector<eng::Ref<eng::Button>>& buttons, int progress) {
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        eng::Button* button = buttons[index].get();
        // An empty slot is skipped but still uses up its mission number, so the buttons after it
        // keep theirs.
        if (!button) continue;
        const int mission = static_cast<int>(index) + 1;
        // With progress 2 and five buttons, missions 1 and 2 are open, 2 has the marker, 3 has the
        // video badge, and 4 and 5 are just locked.
        const bool open = mission <= progress;
        button->interactable = open;
        setChildActive(*button, kLockBadge, !open);
        setChildActive(*button, kCurrentMarker, mission == progress);
        // Only the one mission just beyond the frontier can be opened by a video. Written
        // so that a progress of 2147483647 does not overflow.
        setChildActive(*button, kVideoBadge, mission - 1 == progress);
    }
}

void Level_manager::onEnable() {
    if (Prefs::get(Prefs::firsttime) != 1) {
        Prefs::set(Prefs::currentlevel_DeadZone, 1);
        Prefs::set(Prefs::currentlevel_CityofDeath, 1);
        Prefs::set(Prefs::firsttime, 1);
    }
    // Comes after the first-time values so that it wins over them, and before the refresh so that
    // the list shows it. It overwrites the stored progress at each showing.
    if (SaveManager::Instance && SaveManager::Instance->TestApk) {
        Prefs::set(Prefs::currentlevel_DeadZone, kTestApkProgress);
        Prefs::set(Prefs::currentlevel_CityofDeath, kTestApkProgress);
    }
    refresh();
}

// Redraws both lists whatever the mode, but moves the scroll bar only for the selected story mode;
// in other modes the bar stays put.
void Level_manager::refresh() {
    const int deadZone = Prefs::get(Prefs::currentlevel_DeadZone);
    const int cityOfDeath = Prefs::get(Prefs::currentlevel_CityofDeath);
    if (levelScrollBar) {
        if (isSelected(GameMode::CityOfDeath))
            levelScrollBar->setValue(scrollValueFor(cityOfDeath, levels_aztech.size()));
        if (isSelected(GameMode::DeadZone))
            levelScrollBar->setValue(scrollValueFor(deadZone, levels_italy.size()));
    }
    applyLocks(levels_italy, deadZone);
    applyLocks(levels_aztech, cityOfDeath);
    if (goldText && SaveManager::Instance) goldText->text = std::to_string(SaveManager::Instance->state.gold);
}

void Level_manager::OnUnlocLevelkWatchVideoButton(int levelIndex) {
    current_Level = levelIndex;
    // The reward comes later, maybe once the menu has gone (a scene was loaded meanwhile):
    // a watched video still opens the mission; only the refresh needs the list.
    Ads_Calling_Helper::ShowRewardedVideo([list = eng::Ref<Level_manager>(this), levelIndex] {
        // A living list stores its own current_Level; the captured index serves only when the list
        // is gone.
        if (list)
            list->AssignLevelReward();
        else
            storeProgress(levelIndex);
    });
}

void Level_manager::AssignLevelReward() {
    // Time returns to normal speed whatever scale was set before, including 0.
    eng::Time::setTimeScale(1);
    storeProgress(current_Level);
    refresh();
}

// Static, so that a reward can be stored without a list. The mode is read when the reward arrives,
// not when the video was asked for.
void Level_manager::storeProgress(int mission) {
    if (isSelected(GameMode::DeadZone)) Prefs::set(Prefs::currentlevel_DeadZone, mission);
    if (isSelected(GameMode::CityOfDeath)) Prefs::set(Prefs::currentlevel_CityofDeath, mission);
}

void Level_manager::reflect(eng::Reflection<Level_manager>& r) {
    r.field("goldText", &Level_manager::goldText)
        .field("levelScrollBar", &Level_manager::levelScrollBar)
        .field("levels_italy", &Level_manager::levels_italy)
        .field("levels_aztech", &Level_manager::levels_aztech)
        .field("current_Level", &Level_manager::current_Level)
        .method("OnUnlocLevelkWatchVideoButton", &Level_manager::OnUnlocLevelkWatchVideoButton)
        .method("AssignLevelReward", &Level_manager::AssignLevelReward);
}

ENGINE_COMPONENT(Level_manager);

}  // namespace game
