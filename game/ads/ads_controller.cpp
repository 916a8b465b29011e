#include "game/ads/ads_controller.h"

#include "engine/services/log.h"

namespace game {

// The operations answer to the facade already; what they do with the network comes with
// the network itself.

AdsController::~AdsController() = default;

void AdsController::awake() {
    if (Instance && Instance != this) {
        eng::destroy(&gameObject());
        return;
    }
    Instance = this;
    gameObject().dontDestroyOnLoad();
}

void AdsController::start() {}

void AdsController::RequestBannerAd() {}
void AdsController::ShwoBannerAd() {}
void AdsController::HideBannerAd() {}
void AdsController::Destroy_BannerAd() {}
void AdsController::LoadMediumRectangleAd() {}
void AdsController::ShowMediumRectangleAd() {}
void AdsController::HideMediumRectangleAd() {}
void AdsController::Destroy_MediumBanner() {}
void AdsController::RequestAndLoadInterstitialAd() {}
void AdsController::ShowInterstitialAd() {}
void AdsController::ShowInterAds() {}
void AdsController::Destroy_InterstitialAd() {}
void AdsController::ShowRewardedAd(std::function<void()> reward) { rewardType = std::move(reward); }
void AdsController::RequestAndLoadRewardedAd() {}
void AdsController::Destroy_RewardedAd() {}
void AdsController::ShowRewardedInterstitialAd(const std::string& reward) { RewardedInter_rewardType = reward; }
void AdsController::RequestAndLoadRewardedInterstitialAd() {}
void AdsController::ShowRewardedInterstitial(const std::string&) {}
void AdsController::HandleOnRewardedInterstitialClosed() {}
void AdsController::Destroy_RewardedInterAd() {}
void AdsController::ShowAppOpenAd() {}
void AdsController::RequestAndLoadAppOpenAd() {}
void AdsController::Destroy_AppOpenAd() {}
void AdsController::LoadConsentScene() {}
void AdsController::OpenAdInspector() {}

void AdsController::reflect(eng::Reflection<AdsController>& r) {
    r.field("IsAdsIntitialized", &AdsController::IsAdsIntitialized)
        .field("Is_Inter_Showing", &AdsController::Is_Inter_Showing)
        .field("Is_Rewarded_Showing", &AdsController::Is_Rewarded_Showing)
        .field("OnAdLoadedEvent", &AdsController::OnAdLoadedEvent)
        .field("OnAdFailedToLoadEvent", &AdsController::OnAdFailedToLoadEvent)
        .field("OnAdOpeningEvent", &AdsController::OnAdOpeningEvent)
        .field("OnAdClosedEvent", &AdsController::OnAdClosedEvent)
        .field("Test_AppOpen_ID", &AdsController::Test_AppOpen_ID)
        .field("Test_Banner_ID", &AdsController::Test_Banner_ID)
        .field("Test_MediumRectangle_ID", &AdsController::Test_MediumRectangle_ID)
        .field("Test_Interstital_ID", &AdsController::Test_Interstital_ID)
        .field("Test_Rewarded_ID", &AdsController::Test_Rewarded_ID)
        .field("Test_RewardedInterstitial_ID", &AdsController::Test_RewardedInterstitial_ID)
        .field("isTestAds", &AdsController::isTestAds)
        .field("LiveAppOpen_ID", &AdsController::LiveAppOpen_ID)
        .field("IsShowBanner", &AdsController::IsShowBanner)
        .field("LiveBanner_ID", &AdsController::LiveBanner_ID)
        .field("LiveMediumRectangle_ID", &AdsController::LiveMediumRectangle_ID)
        .field("LiveInterstital_ID", &AdsController::LiveInterstital_ID)
        .field("LiveRewarded_ID", &AdsController::LiveRewarded_ID)
        .field("LiveRewardedInterstitial_ID", &AdsController::LiveRewardedInterstitial_ID)
        .field("LoadingCanvas", &AdsController::LoadingCanvas)
        .field("LoadingText", &AdsController::LoadingText)
        .field("rewardAssigned", &AdsController::rewardAssigned)
        .field("BannerAdUnitId", &AdsController::BannerAdUnitId)
        .field("MediumBannerAdUnitId", &AdsController::MediumBannerAdUnitId)
        .field("InterstitialAdUnitId", &AdsController::InterstitialAdUnitId)
        .field("RewardedAdUnitId", &AdsController::RewardedAdUnitId)
        .field("RewardedInterAdUnitId", &AdsController::RewardedInterAdUnitId)
        .field("RewardedInter_rewardType", &AdsController::RewardedInter_rewardType)
        .field("AppOpenAdUnitId", &AdsController::AppOpenAdUnitId)
        .method("RequestBannerAd", &AdsController::RequestBannerAd)
        .method("ShwoBannerAd", &AdsController::ShwoBannerAd)
        .method("HideBannerAd", &AdsController::HideBannerAd)
        .method("Destroy_BannerAd", &AdsController::Destroy_BannerAd)
        .method("LoadMediumRectangleAd", &AdsController::LoadMediumRectangleAd)
        .method("ShowMediumRectangleAd", &AdsController::ShowMediumRectangleAd)
        .method("HideMediumRectangleAd", &AdsController::HideMediumRectangleAd)
        .method("Destroy_MediumBanner", &AdsController::Destroy_MediumBanner)
        .method("RequestAndLoadInterstitialAd", &AdsController::RequestAndLoadInterstitialAd)
        .method("ShowInterstitialAd", &AdsController::ShowInterstitialAd)
        .method("ShowInterAds", &AdsController::ShowInterAds)
        .method("Destroy_InterstitialAd", &AdsController::Destroy_InterstitialAd)
        .method("RequestAndLoadRewardedAd", &AdsController::RequestAndLoadRewardedAd)
        .method("Destroy_RewardedAd", &AdsController::Destroy_RewardedAd)
        .method("ShowRewardedInterstitialAd", &AdsController::ShowRewardedInterstitialAd)
        .method("RequestAndLoadRewardedInterstitialAd", &AdsController::RequestAndLoadRewardedInterstitialAd)
        .method("ShowRewardedInterstitial", &AdsController::ShowRewardedInterstitial)
        .method("HandleOnRewardedInterstitialClosed", &AdsController::HandleOnRewardedInterstitialClosed)
        .method("Destroy_RewardedInterAd", &AdsController::Destroy_RewardedInterAd)
        .method("ShowAppOpenAd", &AdsController::ShowAppOpenAd)
        .method("RequestAndLoadAppOpenAd", &AdsController::RequestAndLoadAppOpenAd)
        .method("Destroy_AppOpenAd", &AdsController::Destroy_AppOpenAd)
        .method("LoadConsentScene", &AdsController::LoadConsentScene)
        .method("OpenAdInspector", &AdsController::OpenAdInspector);
}

ENGINE_COMPONENT(AdsController);

}  // namespace game
