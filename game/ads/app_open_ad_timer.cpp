/*
 * Counts down game time frame by frame, and at zero stops and flags an app-open ad as due. The
 * flag then waits for a focus gain, which asks for the ad and clears it. The count stays stopped
 * until restart() sets it going again, while markDue() raises the flag without any count. All of
 * this acts on the one timer held in _Instance.
 */
#include "game/ads/app_open_ad_timer.h"

#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "game/ads/ads_calling_helper.h"
#include "game/ads/ads_controller.h"
#include "game/ads/clock_text.h"
#include "game/ads/time_base_inter_ads.h"

namespace game {

void AppOpenAdTimer::start() {
    if (!eng::claimSingleInstance(_Instance, *this)) return;
    timeRemaining = duration;
    timerIsRunning = true;
}

void AppOpenAdTimer::update() {
    if (_Instance != this || !IsTimeBased || !timerIsRunning) return;
    // Expiry is handled a frame late: the frame that takes the time to zero or below still returns
    // here, and the next one marks the ad due.
    if (timeRemaining > 0) {
        timeRemaining -= eng::Time::deltaTime();
        detail::showMinutesSeconds(timerText.get(), timeRemaining);
        return;
    }
    timeRemaining = 0;
    timerIsRunning = false;
    Is_AppOpen_Shown = true;
    // Refilled at expiry, so restart() has only to set the running flag to get a full stretch.
    timeRemaining = duration;
    eng::Log::info("Timer has ended!");
}

void AppOpenAdTimer::onApplicationFocus(bool focused) {
    if (_Instance != this || !focused || !Is_AppOpen_Shown) return;
    eng::Log::info("Resume Game");
    // Never over a full-screen ad: the app-open ad stays due for the next focus gain.
    if (AdsController* ads = AdsController::Instance.get()) {
        if (ads->Is_Inter_Showing || ads->Is_Rewarded_Showing) return;
    }
    eng::Log::info("Calling AppOpen");
    Ads_Calling_Helper::showAppOpen();
    Is_AppOpen_Shown = false;
    TimeBaseInterAds::setRunning();
}

void AppOpenAdTimer::restart() {
    if (!_Instance) return;
    _Instance->timerIsRunning = true;
    _Instance->Is_AppOpen_Shown = false;
}

void AppOpenAdTimer::markDue() {
    if (_Instance) _Instance->Is_AppOpen_Shown = true;
}

void AppOpenAdTimer::reflect(eng::Reflection<AppOpenAdTimer>& r) {
    r.field("IsTimeBased", &AppOpenAdTimer::IsTimeBased)
        .field("duration", &AppOpenAdTimer::duration)
        .field("timerText", &AppOpenAdTimer::timerText)
        .field("timeRemaining", &AppOpenAdTimer::timeRemaining)
        .field("timerIsRunning", &AppOpenAdTimer::timerIsRunning)
        .field("Is_AppOpen_Shown", &AppOpenAdTimer::Is_AppOpen_Shown);
}

ENGINE_COMPONENT(AppOpenAdTimer);

}  // namespace game
