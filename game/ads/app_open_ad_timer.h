// AppOpenAdTimer: makes an app-open ad due after `duration` seconds of game time (it stands
// still while the game is paused) and asks for it when the app next gains focus, unless an
// interstitial or rewarded ad is on screen then. The ad controller restarts it when the
// app-open ad closes and makes the ad due again when it fails to show.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class AppOpenAdTimer : public eng::Component {
public:
    // The first timer; later copies destroy their object on their first frame.
    static inline eng::Ref<AppOpenAdTimer> _Instance;

    bool IsTimeBased = false;  // false: the timer never counts
    float duration = 60;       // scaled seconds of one stretch
    eng::Ref<eng::Text> timerText;
    float timeRemaining = 0;
    bool timerIsRunning = false;
    bool Is_AppOpen_Shown = false;  // an app-open ad is due

    // For the ad controller: the app-open ad closed (count again) or failed to show (due
    // again). Nothing when there is no timer.
    static void restart();
    static void markDue();

    static void reflect(eng::Reflection<AppOpenAdTimer>& r);

protected:
    void start() override;
    void update() override;
    void onApplicationFocus(bool focused) override;
};

}  // namespace game
