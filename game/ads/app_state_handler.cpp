/*
 * Links the ad network's foreground and background notices, and an object's visibility, to calls
 * on the ad helper. One component subscribes while enabled, has its notices moved to the main
 * thread and asks for an app-open ad on each return to the foreground. The other shows the medium
 * banner on enable and hides it on disable.
 */
#include "game/ads/app_state_handler.h"

#include <string>

#include "engine/core/owned_call.h"
#include "engine/services/log.h"
#include "game/ads/ads_calling_helper.h"

namespace game {

// ---- AppStateHandler -------------------------------------------------------------------

void AppStateHandler::start() {
    instance = this;
    // Keeps the object, and with it the subscription, across scene loads.
    gameObject().dontDestroyOnLoad();
    eng::Log::info("AppStateHandler started");
}

void AppStateHandler::onEnable() {
    eng::Log::info("AppStateHandler enabled");
    // The notifier may call from the network's worker thread.
    subscription_ = ads::AppStateEventNotifier::subscribe(
        eng::onMainThread(*this, [](AppStateHandler& handler, ads::AppState state) {
            // A notice queued before this handler was switched off is dropped.
            if (handler.subscription_ != 0) handler.OnAppStateChanged(state);
        }));
}

void AppStateHandler::onDisable() {
    eng::Log::info("AppStateHandler disabled");
    ads::AppStateEventNotifier::unsubscribe(subscription_);
    // Zero marks the handler as off for calls still queued for the main thread.
    subscription_ = 0;
}

void AppStateHandler::OnAppStateChanged(ads::AppState state) {
    eng::Log::info(std::string("App State changed to : ") + ads::appStateName(state));
    if (state == ads::AppState::Background) {
        eng::Log::info("App in Background.");
    } else if (state == ads::AppState::Foreground) {
        eng::Log::info("App in Foreground.");
        // Asks without looking at AppOpenAdTimer, so that timer's due flag neither holds this back
        // nor is cleared here.
        Ads_Calling_Helper::showAppOpen();
    }
}

void AppStateHandler::reflect(eng::Reflection<AppStateHandler>&) {}

ENGINE_COMPONENT(AppStateHandler);

// ---- showMRectBanner -------------------------------------------------------------------

void showMRectBanner::onEnable() {
    Ads_Calling_Helper::ShowMediumBanner();
}

void showMRectBanner::onDisable() {
    Ads_Calling_Helper::HideMediumBanner();
}

void showMRectBanner::reflect(eng::Reflection<showMRectBanner>&) {}

ENGINE_COMPONENT(showMRectBanner);

}  // namespace game
