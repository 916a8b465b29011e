/*
 * Runs the wait in update() and the 3-2-1 panel in a coroutine. While timerIsRunning is set,
 * update() uses up timeRemaining; once it is spent, endStretch() rewinds it and starts
 * Countdown(), which ends by asking the ad helper for the interstitial. Triggers touch only the
 * flag, so the code that ends or resets a stretch must leave timeRemaining full for the next one.
 */
#include "game/ads/time_base_inter_ads.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "game/ads/ads_calling_helper.h"
#include "game/ads/clock_text.h"

namespace game {
namespace {

constexpr std::array<const char*, 3> kCountdownDigits = {"3", "2", "1"};
constexpr double kCountdownStepSeconds = 1;  // real time

}  // namespace

void TimeBaseInterAds::start() {
    if (!eng::claimSingleInstance(_Instance, *this)) return;
    timeRemaining = duration;
}

void TimeBaseInterAds::update() {
    if (_Instance != this || !timerIsRunning) return;
    // The frame that crosses 0 still returns from here, showing "00:00"; the stretch ends one
    // frame later.
    if (timeRemaining > 0) {
        timeRemaining -= eng::Time::unscaledDeltaTime();
        detail::showMinutesSeconds(timerText.get(), timeRemaining);
        return;
    }
    timeRemaining = 0;
    timerIsRunning = false;
    endStretch();
}

void TimeBaseInterAds::endStretch() {
    timeRemaining = duration;
    startRoutine(Countdown());
    eng::Log::info("Inter Timer has ended!");
}

eng::Routine TimeBaseInterAds::Countdown() {
    if (AdLoadingTimer) AdLoadingTimer->setActive(true);
    for (const char* digit : kCountdownDigits) {
        if (Timer) Timer->text = digit;
        co_await eng::realSeconds(kCountdownStepSeconds);
    }
    // Tested again because the panel may have gone during the waits.
    if (AdLoadingTimer) AdLoadingTimer->setActive(false);
    Ads_Calling_Helper::ShowTimeBaseInterstitial();
}

// Leaves the flag and timeRemaining alone, so a running stretch goes on beside this countdown.
void TimeBaseInterAds::showInterAd() {
    startRoutine(Countdown());
}

// Stops the waiting stretch only; a Countdown() already started runs on.
void TimeBaseInterAds::ResetTimer() {
    timerIsRunning = false;
    timeRemaining = duration;
}

void TimeBaseInterAds::setRunning() {
    if (_Instance) _Instance->timerIsRunning = true;
}

void TimeBaseInterAds::reflect(eng::Reflection<TimeBaseInterAds>& r) {
    r.field("duration", &TimeBaseInterAds::duration)
        .field("AdLoadingTimer", &TimeBaseInterAds::AdLoadingTimer)
        .field("Timer", &TimeBaseInterAds::Timer)
        .field("timerText", &TimeBaseInterAds::timerText)
        .field("timeRemaining", &TimeBaseInterAds::timeRemaining)
        .field("timerIsRunning", &TimeBaseInterAds::timerIsRunning)
        .method("showInterAd", &TimeBaseInterAds::showInterAd)
        .method("ResetTimer", &TimeBaseInterAds::ResetTimer);
}

ENGINE_COMPONENT(TimeBaseInterAds);

}  // namespace game
