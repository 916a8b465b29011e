// AdsController: everything the game does with the mobile ad network. It starts the SDK,
// runs the one-time consent step, picks test or live ad units, gates every ad operation on
// the network test, shows the loading overlay while a rewarded ad is fetched, and owns one
// ad object per format (top banner, medium rectangle, interstitial, rewarded, rewarded
// interstitial, app open). One controller lives for the whole run; the rest of the game
// reaches it through Ads_Calling_Helper only.
//
// Threads: the network calls back from its worker thread until main-thread delivery is on,
// and through the engine's dispatcher afterwards. Every handler given to the SDK is wrapped
// so that it runs on the main thread either way, and only while this controller lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/owned_call.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/event_hook.h"
#include "engine/ui/widgets.h"
#include "kits/ads/ads.h"

namespace game {

class AdsController : public eng::Component {
public:
    static inline eng::Ref<AdsController> Instance;

    ~AdsController() override;

    bool IsAdsIntitialized = false;
    bool Is_Inter_Showing = false;
    bool Is_Rewarded_Showing = false;

    // The ad objects this controller owns; each is destroyed through the SDK before the
    // next of its format is made. Shared only so that handlers can hold a weak link to the
    // ad that raised them.
    std::shared_ptr<ads::AppOpenAd> appOpenAd;
    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::BannerView> mediumBannerView;
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;

    eng::EventHook OnAdLoadedEvent;
    eng::EventHook OnAdFailedToLoadEvent;
    eng::EventHook OnAdOpeningEvent;
    eng::EventHook OnAdClosedEvent;

    // The network's own sample units; the medium rectangle shares the banner's.
    std::string Test_AppOpen_ID = ads::Network::sampleAdUnitId(ads::Format::AppOpen);
    std::string Test_Banner_ID = ads::Network::sampleAdUnitId(ads::Format::Banner);
    std::string Test_MediumRectangle_ID = ads::Network::sampleAdUnitId(ads::Format::Banner);
    std::string Test_Interstital_ID = ads::Network::sampleAdUnitId(ads::Format::Interstitial);
    std::string Test_Rewarded_ID = ads::Network::sampleAdUnitId(ads::Format::Rewarded);
    std::string Test_RewardedInterstitial_ID =
        ads::Network::sampleAdUnitId(ads::Format::RewardedInterstitial);
    bool isTestAds = false;
    std::string LiveAppOpen_ID;
    bool IsShowBanner = false;
    std::string LiveBanner_ID;
    std::string LiveMediumRectangle_ID;
    std::string LiveInterstital_ID;
    std::string LiveRewarded_ID;
    std::string LiveRewardedInterstitial_ID;

    // The overlay shown while a rewarded ad is fetched, and its message line.
    eng::Ref<eng::Canvas> LoadingCanvas;
    eng::Ref<eng::Text> LoadingText;

    bool rewardAssigned = false;
    std::string BannerAdUnitId;
    std::string MediumBannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    // The caller's reward action of the latest rewarded request.
    std::function<void()> rewardType;
    std::string RewardedInterAdUnitId;
    std::string RewardedInter_rewardType;
    std::string AppOpenAdUnitId;
    std::shared_ptr<ads::ConsentForm> _consentForm;

    // ---- Top banner
    void RequestBannerAd();
    void ShwoBannerAd();
    void HideBannerAd();
    void Destroy_BannerAd();

    // ---- Medium rectangle
    void LoadMediumRectangleAd();
    void ShowMediumRectangleAd();
    void HideMediumRectangleAd();
    void Destroy_MediumBanner();

    // ---- Interstitial: loaded ahead, shown later by ShowInterAds.
    void RequestAndLoadInterstitialAd();
    // Loads one (or starts the SDK first); shows nothing.
    void ShowInterstitialAd();
    // Shows the loaded interstitial after 0.1 s of real time; nothing when none is loaded.
    void ShowInterAds();
    void Destroy_InterstitialAd();

    // ---- Rewarded: `reward` runs on the main thread once per reward the network reports.
    void ShowRewardedAd(std::function<void()> reward);
    void RequestAndLoadRewardedAd();
    void Destroy_RewardedAd();

    // ---- Rewarded interstitial
    void ShowRewardedInterstitialAd(const std::string& reward);
    void RequestAndLoadRewardedInterstitialAd();
    void ShowRewardedInterstitial(const std::string& RewardType);
    void HandleOnRewardedInterstitialClosed();
    void Destroy_RewardedInterAd();

    // ---- App open: loaded on demand and shown as soon as it has loaded.
    void ShowAppOpenAd();
    void RequestAndLoadAppOpenAd();
    void Destroy_AppOpenAd();

    // Scene controls only.
    void LoadConsentScene();
    void OpenAdInspector();

    static void reflect(eng::Reflection<AdsController>& r);

    void awake() override;
    void start() override;
    // The ads go with their owner.
    void onDestroy() override;

private:
    void Initialization();
    bool InternetStatus() const;
    ads::AdRequest CreateAdRequest() const;
    void ShowLoading(bool on);
    eng::Routine Check_Internet();
    void ShowBlackCanvas(bool on);
    void PrintStatus(const std::string& message) const;

    void GDPR();
    void OnConsentInfoUpdated(const std::optional<ads::FormError>& error);
    void LoadForm();
    void OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form,
                           const std::optional<ads::FormError>& error);
    void OnShowForm(const std::optional<ads::FormError>& error);

    eng::Routine Show_InterstitialAd(bool Check);
    eng::Routine Show_RewardedAd(bool Check);
    eng::Routine Show_RewardedInterstitialAd(bool Check);
    eng::Routine CheckOnCancelRI();
    eng::Routine Show_AppOpenAd(bool Check);
    // "Ads Not Available This Time..." for 2 s of real time, then the overlay goes.
    eng::Routine notAvailable();

    // The two banner formats differ only in their texts, event and identifier field.
    struct BannerKind;
    static const BannerKind& topBanner();
    static const BannerKind& mediumRectangle();
    void attachBannerHandlers(const std::shared_ptr<ads::BannerView>& view, const BannerKind& kind);
    void attachInterstitialHandlers(const std::shared_ptr<ads::InterstitialAd>& ad);
    void attachRewardedHandlers(const std::shared_ptr<ads::RewardedAd>& ad);
    void attachRewardedInterstitialHandlers(const std::shared_ptr<ads::RewardedInterstitialAd>& ad);
    void attachAppOpenHandlers(const std::shared_ptr<ads::AppOpenAd>& ad);
    // The paid handler of every format: the report carries the latest identifier of the
    // format and the adapter of the very ad that paid.
    template <class Ad>
    std::function<void(const ads::AdValue&)> paidHandler(const std::shared_ptr<Ad>& ad,
                                                         std::string AdsController::*adUnitId);

    // The revenue report of a paid event, straight to the analytics SDK.
    void reportRevenue(const ads::AdValue& value, const std::string& adUnitId,
                       const std::optional<ads::ResponseInfo>& response) const;
    static void logImpression(const char* eventName);
    static void startInterTimer();
    const std::string& unitFor(const std::string& test, const std::string& live) const {
        return isTestAds ? test : live;
    }

    // A handler for the SDK that runs on the main thread, and only while this controller
    // lives (eng::onMainThread).
    template <class Handler>
    auto onMain(Handler handler) {
        return eng::onMainThread(*this, std::move(handler));
    }

    // Bumped by every request of a format: a load result that comes back after a newer
    // request of its format is stale, and its ad is destroyed unseen.
    struct RequestCounts {
        std::uint32_t interstitial = 0;
        std::uint32_t rewarded = 0;
        std::uint32_t rewardedInterstitial = 0;
        std::uint32_t appOpen = 0;
    } requests_;
};

}  // namespace game
