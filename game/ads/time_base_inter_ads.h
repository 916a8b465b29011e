// TimeBaseInterAds: the interstitial scheduler. Once set running it waits `duration` seconds
// of real time (so it counts through a paused game), shows a 3-2-1 countdown panel and asks
// the facade for the loaded interstitial; then it waits for the next trigger. Rewarded
// videos, the app-open timer and the ad controller set it running.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class TimeBaseInterAds : public eng::Component {
public:
    // The first scheduler; later copies destroy their object on their first frame.
    static inline eng::Ref<TimeBaseInterAds> _Instance;

    float duration = 60;  // real seconds of one waiting stretch
    eng::Ref<eng::SceneObject> AdLoadingTimer;  // the countdown panel
    eng::Ref<eng::Text> Timer;                  // the countdown digit
    eng::Ref<eng::Text> timerText;              // remaining waiting time, "mm:ss"
    float timeRemaining = 0;
    bool timerIsRunning = false;

    // Starts the countdown at once.
    void showInterAd();
    // Stops the scheduler and rewinds the stretch.
    void ResetTimer();

    // A trigger: sets the live scheduler running, leaving a running stretch as it is.
    // Nothing when there is no scheduler.
    static void setRunning();

    static void reflect(eng::Reflection<TimeBaseInterAds>& r);

protected:
    void start() override;
    void update() override;

private:
    void endStretch();
    eng::Routine Countdown();
};

}  // namespace game
