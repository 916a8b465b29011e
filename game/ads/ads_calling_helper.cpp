/*
 * Passes each ad request of the game on to the live AdsController. The shared Instance pointer is
 * tested at every call, so a request made while no controller is live is dropped, not queued. The
 * three interstitial calls all end in the same controller method, ShowInterAds.
 */
#include "game/ads/ads_calling_helper.h"

#include <utility>

#include "game/ads/ads_controller.h"
#include "game/ads/time_base_inter_ads.h"

namespace game {

void Ads_Calling_Helper::ShowInterstitialStart() {
    if (AdsController::Instance) AdsController::Instance->ShowInterAds();
}

void Ads_Calling_Helper::ShowTimeBaseInterstitial() {
    ShowInterstitialStart();
}

void Ads_Calling_Helper::ShowInterstitial() {
    ShowInterstitialStart();
}

void Ads_Calling_Helper::showAppOpen() {
    if (AdsController::Instance) AdsController::Instance->ShowAppOpenAd();
}

void Ads_Calling_Helper::ShowRewardedVideo(std::function<void()> Reward) {
    if (AdsController::Instance) AdsController::Instance->ShowRewardedAd(std::move(Reward));
    // Stands outside the null test, so the scheduler is set running even when no controller took
    // the request and no closing ad will do it later.
    TimeBaseInterAds::setRunning();
}

void Ads_Calling_Helper::ShowRewardedInterstitial(const std::string& reward) {
    if (AdsController::Instance) AdsController::Instance->ShowRewardedInterstitialAd(reward);
}

void Ads_Calling_Helper::ShowMediumBanner() {
    if (AdsController::Instance) AdsController::Instance->ShowMediumRectangleAd();
}

void Ads_Calling_Helper::HideMediumBanner() {
    if (AdsController::Instance) AdsController::Instance->HideMediumRectangleAd();
}

void Ads_Calling_Helper::DestroyMediumBanner() {
    if (AdsController::Instance) AdsController::Instance->Destroy_MediumBanner();
}

void Ads_Calling_Helper::ShowBanner() {
    if (AdsController::Instance) AdsController::Instance->ShwoBannerAd();
}

void Ads_Calling_Helper::HideBanner() {
    if (AdsController::Instance) AdsController::Instance->HideBannerAd();
}

void Ads_Calling_Helper::DestroyBanner() {
    if (AdsController::Instance) AdsController::Instance->Destroy_BannerAd();
}

}  // namespace game
