// Level_manager: the mission lists of the two story modes. Each time a list is shown it
// gives the progress keys their first value, opens missions 1 to the stored progress,
// marks the current mission, offers the next closed one for a rewarded video, and sets the
// scroll bar. Mission buttons are plain Buttons whose children, by position, are the
// current-mission marker (0), the lock badge (1) and the watch-a-video badge (2).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class Level_manager : public eng::Component {
public:
    // The highest mission a test build opens in both story modes.
    static constexpr int kTestApkProgress = 20;

    eng::Ref<eng::Text> goldText;
    eng::Ref<eng::Scrollbar> levelScrollBar;
    // The DeadZone mission buttons, in mission order (button i is mission i + 1).
    std::vector<eng::Ref<eng::Button>> levels_italy;
    // The CityOfDeath mission buttons, in mission order.
    std::vector<eng::Ref<eng::Button>> levels_aztech;
    // The mission a rewarded video is unlocking, counted from 1.
    int current_Level = 0;

    // Asks for a rewarded video that opens missions up to `levelIndex` of the current mode.
    void OnUnlocLevelkWatchVideoButton(int levelIndex);
    // The video's reward: stores current_Level as the mode's progress and refreshes the list.
    void AssignLevelReward();

    // The scroll bar's value for a list of `buttonCount` buttons at `progress`: the whole
    // quotient, so the bar rests at the start until the progress reaches the list's length.
    // 0 for an empty list.
    static float scrollValueFor(int progress, std::size_t buttonCount);
    // Locks, badges and markers of one list at `progress` (missions 1 to progress are open).
    static void applyLocks(const std::vector<eng::Ref<eng::Button>>& buttons, int progress);

    static void reflect(eng::Reflection<Level_manager>& r);

protected:
    void onEnable() override;

private:
    void refresh();
    // `mission` as the progress of the profile's mode (story modes only).
    static void storeProgress(int mission);
};

}  // namespace game
