/*
 * Runs the game's ads from one live component: SDK start-up, the consent form, and the loading,
 * showing and destroying of each format. Show requests for rewarded, rewarded interstitial and
 * app-open ads check network and SDK, then load; the load callback stores the ad, attaches its
 * handlers and starts a routine that shows it after a short wait. Interstitials are loaded ahead
 * and shown by a separate request, and the two banners are views that are shown and hidden. SDK
 * callbacks are wrapped in onMain, and the full-screen formats number their requests so that late
 * results can be recognised.
 */
#include "game/ads/ads_controller.h"

#include <array>
#include <charconv>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/single_instance.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
#include "game/ads/ads_calling_helper.h"
#include "game/ads/app_open_ad_timer.h"
#include "game/ads/time_base_inter_ads.h"
#include "game/analytics/analytics_bootstrap.h"
#include "kits/analytics/analytics.h"

namespace game {
namespace {

// Every request carries this one keyword and nothing else.
constexpr const char* kRequestKeyword = "military-shooter";

// Our own test phones, as the consent module hashes them (an emulator's 32 digits, a
// handset's 40), so that debug builds see the form as a tester would.
constexpr std::array<const char*, 2> kTestDeviceHashedIds = {
    "5D3C1A90B7E24F6C8A0D9E1B2C3F4A57",
    "9F2E7C4B1A0D3E6F5C8B7A9D0E1F2C3B4A5D6E7F",
};

// Below this much memory a phone gets no ads at all: 1024, not 1000.
constexpr int kMinimumMemoryMB = 1024;

// The overlay's resting text, which ShowLoading puts back each time; the two messages below
// replace it only while their routine runs.
constexpr const char* kPleaseWait = "Please Wait Loading Ads...";
constexpr const char* kCheckInternet = "Please Check Internet Connection...";
constexpr const char* kNotAvailable = "Ads Not Available This Time...";
constexpr const char* kConsentScene = "ConsentScene";

// Real seconds: the ad routines run on while the game is paused.
constexpr double kOverlayMessageSeconds = 2;
// The overlay stays up for this long after a rewarded ad has loaded. The ad can be replaced or
// stop being showable in that time, so it is checked again afterwards.
constexpr double kRewardedShowDelaySeconds = 2;
constexpr double kInterstitialShowDelaySeconds = 0.1;
constexpr double kAppOpenShowDelaySeconds = 0.01;
// Time between the closing of a rewarded interstitial and the reading of rewardAssigned, so that a
// reward reported shortly after the close still counts.
constexpr double kRewardCheckDelaySeconds = 0.5;

// A load result that a newer request of its format has overtaken: its ad is destroyed
// unseen, so it neither leaks nor shows in the newer request's place.
template <class Ad>
bool overtaken(std::uint32_t request, std::uint32_t latest, const std::shared_ptr<Ad>& ad) {
    // Only equality matters: with the latest request at 3, results of requests 1 and 2 are both
    // dropped, in whatever order they arrive.
    if (request == latest) return false;
    // A failed load brings no ad, hence the test. The function still returns true, so an outdated
    // failure goes unhandled as well.
    if (ad) ad->destroy();
    return true;
}

std::string messageOf(const std::optional<ads::AdError>& error) {
    // The load callbacks also treat a missing ad without an error as a failure; the log line then
    // simply ends after its prefix.
    return error ? error->getMessage() : std::string();
}

// Shortest text that reads back as the same number: 10 as "10", 2.5 as "2.5".
std::string decimalText(double value) {
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so 32 are enough.
    std::array<char, 32> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // to_chars writes no terminating zero, so the string is built from the two ends of the written
    // range.
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

}  // namespace

// Holds what differs between the two banner formats, so that attachBannerHandlers can serve both
// with one set of handlers.
struct AdsController::BannerKind {
    const char* requesting;
    const char* loaded;
    const char* failedToLoad;
    const char* impression;
    const char* click;
    const char* opening;
    const char* closed;
    const char* impressionEvent;
    // A pointer to member, not a copy of the id: the paid handler reads the controller's current
    // value when revenue comes in.
    std::string AdsController::*adUnitId;
};

// ---- Start-up --------------------------------------------------------------------------

AdsController::~AdsController() = default;

void AdsController::awake() {
    // Settles which controller Instance names before start runs, so start can tell a surplus copy
    // by comparing pointers.
    eng::claimSingleInstance(Instance, *this);
}

void AdsController::start() {
    // A copy that destroyed itself at creation may still see its first frame.
    if (Instance != this) return;
    // Comes back early when the network test fails. GDPR runs after it in either case and does not
    // depend on its outcome.
    Initialization();
    GDPR();
    if (eng::Services::exists()) eng::Services::current().screen().setSleepTimeout(eng::Screen::kNeverSleep);
}

void AdsController::onDestroy() {
    // Each of these does nothing when its pointer is empty, so the list suits a controller that
    // never loaded an ad, and the order is free.
    Destroy_BannerAd();
    Destroy_MediumBanner();
    Destroy_InterstitialAd();
    Destroy_RewardedAd();
    Destroy_RewardedInterAd();
    Destroy_AppOpenAd();
}

// Starts the SDK and asks for the first ads. Besides start, the show requests that find the SDK
// not ready call it, so it can run several times before the SDK answers. Each run then requests
// the interstitial again, and the request number lets only the newest result through.
void AdsController::Initialization() {
    if (!InternetStatus()) return;
    if (!IsAdsIntitialized) {
        ads::MobileAds::initialize(onMain([](AdsController& c, const ads::InitializationStatus&) {
            c.PrintStatus("Mobile Ads Initilized");
            // Set only when the SDK answers, not when it is asked. A show request that arrives in
            // between still takes the path for an SDK that is not ready.
            c.IsAdsIntitialized = true;
        }));
    }
    // Switched on before the load requests below go out. Since it follows the network test, a
    // controller started offline has not reached it yet.
    ads::MobileAds::setMainThreadDelivery(true);
    if (IsShowBanner) RequestBannerAd();
    // Loaded ahead of need, because ShowInterAds shows only an ad that is already here.
    RequestAndLoadInterstitialAd();
}

// Tells whether ads may be requested at all, not just whether there is a network. Missing services
// or too little memory also give false: a phone reporting 1000 MB is refused, one reporting 1024
// passes.
bool AdsController::InternetStatus() const {
    if (!eng::Services::exists()) return false;
    eng::Services& services = eng::Services::current();
    if (services.device().systemMemorySizeMB < kMinimumMemoryMB) return false;
    return services.application().internetReachability() != eng::NetworkReachability::NotReachable;
}

ads::AdRequest AdsController::CreateAdRequest() const {
    return ads::AdRequest::Builder().addKeyword(kRequestKeyword).build();
}

void AdsController::PrintStatus(const std::string& message) const {
    eng::Log::info(message);
}

void AdsController::ShowBlackCanvas(bool) {
    eng::Log::info("ShowBlackCanvas Called");
}

// ---- Loading overlay -------------------------------------------------------------------

void AdsController::ShowLoading(bool on) {
    PrintStatus("show Loading Called");
    // Without a canvas the text is left alone too, so a message set by one of the routines below
    // would stay in place.
    if (!LoadingCanvas) return;
    LoadingCanvas->gameObject().setActive(on);
    // Hiding also puts the message back for the next time.
    if (LoadingText) LoadingText->text = kPleaseWait;
}

// Expects the overlay to be up already. ShowLoading(true) writes the waiting text, so it has to
// come before this routine is started, or it would wipe out the message set here.
eng::Routine AdsController::Check_Internet() {
    if (LoadingText) LoadingText->text = kCheckInternet;
    co_await eng::realSeconds(kOverlayMessageSeconds);
    ShowLoading(false);
}

// The common ending of requests that yield no ad. It is started as a routine of its own, or
// awaited inside a show routine, which then lasts until the message has had its two seconds.
eng::Routine AdsController::notAvailable() {
    if (LoadingText) LoadingText->text = kNotAvailable;
    co_await eng::realSeconds(kOverlayMessageSeconds);
    ShowLoading(false);
}

// ---- Consent ---------------------------------------------------------------------------

void AdsController::GDPR() {
    if (eng::Services::exists()) {
        PrintStatus("Application.identifier  _ " + eng::Services::current().device().deviceUniqueIdentifier);
    }
    // Consent is a chain of callbacks: update the information, load a form if there is one, show
    // it if consent is required, and load again once it is dismissed. An error at any step is
    // logged and ends the chain, and nothing here restarts it before another controller starts.
    ads::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.consentDebugSettings.debugGeography = ads::DebugGeography::Disabled;
    parameters.consentDebugSettings.testDeviceHashedIds.assign(kTestDeviceHashedIds.begin(),
                                                               kTestDeviceHashedIds.end());
    // Delivery may still be off here (the network test failed): onMain brings the answer
    // back to the main thread.
    ads::ConsentInformation::update(parameters,
                                    onMain([](AdsController& c, const std::optional<ads::FormError>& error) {
                                        c.OnConsentInfoUpdated(error);
                                    }));
}

void AdsController::OnConsentInfoUpdated(const std::optional<ads::FormError>& error) {
    if (error) {
        eng::Log::error(error->message);
        return;
    }
    // With no form available there is nothing to ask, and the chain ends here.
    if (ads::ConsentInformation::isConsentFormAvailable()) LoadForm();
}

void AdsController::LoadForm() {
    ads::ConsentForm::load(onMain(
        [](AdsController& c, std::shared_ptr<ads::ConsentForm> form,
           const std::optional<ads::FormError>& error) { c.OnLoadConsentForm(std::move(form), error); }));
}

void AdsController::OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form,
                                      const std::optional<ads::FormError>& error) {
    if (error) {
        eng::Log::error(error->message);
        return;
    }
    // Kept in a member because the form has to outlive this callback: its dismissal is reported
    // only later.
    _consentForm = std::move(form);
    const ads::ConsentStatus status = ads::ConsentInformation::consentStatus();
    PrintStatus(std::string(ads::consentStatusName(status)) + " ConsentInformation.ConsentStatus");
    // This test is what ends the cycle of showing and reloading. Once the player's answer has
    // moved the status away from Required, the form that OnShowForm reloaded is kept but not
    // shown.
    if (status == ads::ConsentStatus::Required && _consentForm) {
        _consentForm->show(onMain([](AdsController& c, const std::optional<ads::FormError>& dismissError) {
            c.OnShowForm(dismissError);
        }));
    }
}

// Reloading after each dismissal shows the form again for as long as consent is required.
void AdsController::OnShowForm(const std::optional<ads::FormError>& error) {
    if (error) {
        eng::Log::error(error->message);
        return;
    }
    LoadForm();
}

// ---- Revenue and impressions -----------------------------------------------------------

void AdsController::reportRevenue(const ads::AdValue& value, const std::string& adUnitId,
                                  const std::optional<ads::ResponseInfo>& response) const {
    analytics::Sdk* sdk = analytics::Sdk::current();
    // Revenue that arrives while analytics is not running is dropped, not saved for later.
    if (!sdk) return;
    std::vector<analytics::Parameter> parameters;
    // Micros are millionths of the currency unit and are passed on unscaled, so 0.005 of a unit is
    // sent as 5000. The braces make a narrowing conversion a compile error.
    parameters.push_back({"valuemicros", std::int64_t{value.valueMicros}});
    parameters.push_back({"currency", value.currencyCode});
    parameters.push_back({"precision", std::int64_t{value.precision}});
    parameters.push_back({"adunitid", adUnitId});
    // Sent even when no response information is at hand, then with an empty text, so the event has
    // the same five parameters every time.
    parameters.push_back({"network", response ? response->mediationAdapterClassName : std::string()});
    sdk->logEvent("ad_impression", std::move(parameters));
}

// Makes the onPaid handler for the banner views and for each full-screen format. The ad type is a
// template parameter because the handler needs only getResponseInfo from it.
template <class Ad>
std::function<void(const ads::AdValue&)> AdsController::paidHandler(const std::shared_ptr<Ad>& ad,
                                                                    std::string AdsController::*adUnitId) {
    // Weak: the handler lives inside the ad it reports on.
    return onMain([weak = std::weak_ptr<Ad>(ad), adUnitId](AdsController& c, const ads::AdValue& value) {
        // Comes back empty if the ad was released before the payment was delivered. The revenue is
        // still reported then, only without a network name.
        std::shared_ptr<Ad> paying = weak.lock();
        c.reportRevenue(value, c.*adUnitId, paying ? paying->getResponseInfo() : std::nullopt);
    });
}

void AdsController::logImpression(const char* eventName) {
    AnalyticsBootstrap& analytics = AnalyticsBootstrap::Instance();
    // Impressions seen before analytics has started successfully are not recorded.
    if (analytics.InitSuccessful) analytics.LogEvent(eventName);
}

void AdsController::startInterTimer() {
    // Reached when an interstitial fails to load, closes or fails to show, and when a rewarded ad
    // is shown, closes or fails to show.
    TimeBaseInterAds::setRunning();
}

// ---- Top banner and medium rectangle ---------------------------------------------------

const AdsController::BannerKind& AdsController::topBanner() {
    // Built on first use and kept until the program ends, so the banner handlers can hold a plain
    // pointer to it.
    static const AdsController::BannerKind kind{
        "Requesting Banner ad.",
        "Banner ad loaded.",
        "Banner ad failed to load with error: ",
        "Banner ad recorded an impression.",
        "Banner ad recorded a click.",
        "Banner ad opening.",
        "Banner ad closed.",
        "user_watched_banner_ad",
        &AdsController::BannerAdUnitId,
    };
    return kind;
}

const AdsController::BannerKind& AdsController::mediumRectangle() {
    // The texts are matched to BannerKind by position. All but the last field are plain strings,
    // so a pair swapped here or there would still compile and log the wrong text.
    static const AdsController::BannerKind kind{
        "Requesting Medium Rectangle ad.",
        "Medium Rectangle ad loaded.",
        "Medium Rectangle ad failed to load with error: ",
        "Medium Rectangle ad recorded an impression.",
        "Medium Rectangle ad recorded a click.",
        "Medium Rectangle ad opening.",
        "Medium Rectangle ad closed.",
        "user_watched_medium_banner_ad",
        &AdsController::MediumBannerAdUnitId,
    };
    return kind;
}

void AdsController::attachBannerHandlers(const std::shared_ptr<ads::BannerView>& view,
                                         const BannerKind& kind) {
    // The handlers capture this pointer by value. It refers to one of the two static records
    // above, so it stays valid however long the view lives.
    const BannerKind* k = &kind;
    view->onLoaded = onMain([k](AdsController& c) {
        c.PrintStatus(k->loaded);
        c.OnAdLoadedEvent.invoke();
    });
    view->onLoadFailed = onMain([k](AdsController& c, const ads::AdError& error) {
        c.PrintStatus(k->failedToLoad + error.getMessage());
        c.OnAdFailedToLoadEvent.invoke();
    });
    view->events.onImpression = onMain([k](AdsController& c) {
        c.PrintStatus(k->impression);
        logImpression(k->impressionEvent);
    });
    view->events.onClicked = onMain([k](AdsController& c) { c.PrintStatus(k->click); });
    view->events.onFullScreenOpened = onMain([k](AdsController& c) {
        c.PrintStatus(k->opening);
        c.OnAdOpeningEvent.invoke();
    });
    view->events.onFullScreenClosed = onMain([k](AdsController& c) {
        c.PrintStatus(k->closed);
        c.OnAdClosedEvent.invoke();
    });
    view->events.onPaid = paidHandler(view, kind.adUnitId);
}

void AdsController::RequestBannerAd() {
    // The old view goes before the new one is made, so two top banners are never held at once.
    Destroy_BannerAd();
    PrintStatus(topBanner().requesting);
    // Stored in a member as well as passed to the view, because the paid handler looks it up
    // there.
    BannerAdUnitId = unitFor(Test_Banner_ID, LiveBanner_ID);
    bannerView = std::make_shared<ads::BannerView>(BannerAdUnitId, ads::AdSize::AnchoredAdaptive,
                                                   ads::AdPosition::Top);
    // Attached before loadAd, so that even a result delivered at once finds its handlers in place.
    attachBannerHandlers(bannerView, topBanner());
    bannerView->loadAd(CreateAdRequest());
}

// An existing view, even one whose load failed, is shown again rather than requested anew.
void AdsController::ShwoBannerAd() {
    if (bannerView) {
        bannerView->show();
        return;
    }
    // With no view and the SDK not ready, the call does nothing. Unlike ShowMediumRectangleAd, it
    // does not start Initialization.
    if (IsAdsIntitialized) RequestBannerAd();
}

void AdsController::HideBannerAd() {
    // The view is kept while hidden, so the next show request brings it back without a new load.
    if (bannerView) bannerView->hide();
}

void AdsController::Destroy_BannerAd() {
    if (!bannerView) return;
    bannerView->destroy();
    // Clearing the pointer makes a second call do nothing, and makes the next ShwoBannerAd request
    // a new view instead of showing the destroyed one.
    bannerView.reset();
}

void AdsController::LoadMediumRectangleAd() {
    Destroy_MediumBanner();
    PrintStatus(mediumRectangle().requesting);
    MediumBannerAdUnitId = unitFor(Test_MediumRectangle_ID, LiveMediumRectangle_ID);
    // Held apart from the top banner, with its own size and corner, so showing, hiding or
    // destroying one leaves the other as it is.
    mediumBannerView = std::make_shared<ads::BannerView>(MediumBannerAdUnitId, ads::AdSize::MediumRectangle,
                                                         ads::AdPosition::BottomLeft);
    attachBannerHandlers(mediumBannerView, mediumRectangle());
    mediumBannerView->loadAd(CreateAdRequest());
}

void AdsController::ShowMediumRectangleAd() {
    if (!InternetStatus()) return;
    if (!IsAdsIntitialized) {
        // This request is spent on starting the SDK. Initialization does not ask for a medium
        // rectangle, so the caller has to ask again later.
        Initialization();
        return;
    }
    if (mediumBannerView) {
        mediumBannerView->show();
        return;
    }
    LoadMediumRectangleAd();
}

void AdsController::HideMediumRectangleAd() {
    if (mediumBannerView) mediumBannerView->hide();
}

void AdsController::Destroy_MediumBanner() {
    if (!mediumBannerView) return;
    mediumBannerView->destroy();
    mediumBannerView.reset();
}

// ---- Interstitial ----------------------------------------------------------------------

void AdsController::RequestAndLoadInterstitialAd() {
    PrintStatus("Requesting Interstitial ad.");
    // The held ad goes before its successor is requested, so ShowInterAds finds nothing to show
    // until the new load has finished.
    Destroy_InterstitialAd();
    InterstitialAdUnitId = unitFor(Test_Interstital_ID, LiveInterstital_ID);
    // Each callback captures its own number. If requests 4 and 5 are both under way, the result of
    // 4 is destroyed on arrival, whether it comes before or after that of 5.
    const std::uint32_t request = ++requests_.interstitial;
    ads::InterstitialAd::load(
        InterstitialAdUnitId, CreateAdRequest(),
        onMain([request](AdsController& c, std::shared_ptr<ads::InterstitialAd> ad,
                         const std::optional<ads::AdError>& error) {
            // Has to come first: an outdated ad would otherwise replace a newer one, and an
            // outdated failure would be handled as if it were current.
            if (overtaken(request, c.requests_.interstitial, ad)) return;
            if (!ad || error) {
                // No retry. The scheduler's next round only shows what is loaded, so nothing
                // loads another until ShowInterstitialAd, or an Initialization that a format
                // request makes while the network has not started.
                startInterTimer();
                c.PrintStatus("Interstitial ad failed to load with error: " + messageOf(error));
                return;
            }
            c.PrintStatus("Interstitial ad loaded.");
            c.interstitialAd = std::move(ad);
            // Takes the member, because the move above has left `ad` empty.
            c.attachInterstitialHandlers(c.interstitialAd);
        }));
}

// Keeps an interstitial in stock: both the close and the failed show request the next one, so the
// game need not ask for a load after each ad.
void AdsController::attachInterstitialHandlers(const std::shared_ptr<ads::InterstitialAd>& ad) {
    ad->events.onFullScreenOpened = onMain([](AdsController& c) {
        // Show_InterstitialAd has already set this before show(); the close and the failed show
        // below both clear it.
        c.Is_Inter_Showing = true;
        c.PrintStatus("Interstitial ad opening.");
        c.OnAdOpeningEvent.invoke();
    });
    ad->events.onFullScreenClosed = onMain([](AdsController& c) {
        startInterTimer();
        c.PrintStatus("Interstitial ad closed.");
        c.Destroy_InterstitialAd();
        c.Is_Inter_Showing = false;
        // Requested at once, so that the next show request can find an ad waiting.
        c.RequestAndLoadInterstitialAd();
    });
    ad->events.onImpression = onMain([](AdsController& c) {
        c.PrintStatus("Interstitial ad recorded an impression.");
        logImpression("user_watched_interstitial_ad");
    });
    ad->events.onClicked =
        onMain([](AdsController& c) { c.PrintStatus("Interstitial ad recorded a click."); });
    ad->events.onFullScreenFailedToShow = onMain([](AdsController& c, const ads::AdError& error) {
        startInterTimer();
        c.PrintStatus("Interstitial ad failed to show with error: " + error.getMessage());
        c.Is_Inter_Showing = false;
        // Also disposes of the ad that failed, since each request starts by destroying the one
        // held.
        c.RequestAndLoadInterstitialAd();
    });
    ad->events.onPaid = paidHandler(ad, &AdsController::InterstitialAdUnitId);
}

// Loads a fresh interstitial, giving up any that is held, and shows nothing. Showing goes through
// ShowInterAds.
void AdsController::ShowInterstitialAd() {
    if (!InternetStatus()) return;
    if (IsAdsIntitialized) {
        RequestAndLoadInterstitialAd();
    } else {
        Initialization();  // which loads one
    }
}

void AdsController::ShowInterAds() {
    // Whether there is an ad to show is decided inside the routine; if none is loaded, the request
    // ends without a message.
    startRoutine(Show_InterstitialAd(true));
}

eng::Routine AdsController::Show_InterstitialAd(bool Check) {
    if (!Check) {
        co_await notAvailable();
        co_return;
    }
    // The local copy keeps the ad object alive across the wait and gives the check afterwards
    // something to compare with the member.
    std::shared_ptr<ads::InterstitialAd> ad = interstitialAd;
    // Tested before the wait as well, so that a request with nothing loaded ends at once.
    if (!ad || !ad->canShowAd()) co_return;
    co_await eng::realSeconds(kInterstitialShowDelaySeconds);
    // Two show requests within the wait share one ad: only the first shows it.
    if (interstitialAd != ad || !ad->canShowAd()) co_return;
    // Set ahead of show(), so the flag is already true before the SDK reports the ad as opened.
    Is_Inter_Showing = true;
    ad->show();
    ShowLoading(false);
}

void AdsController::Destroy_InterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->destroy();
    // A load still under way is not cancelled: the request number stays the same, so its ad is
    // stored when it arrives.
    interstitialAd.reset();
}

// ---- Rewarded --------------------------------------------------------------------------

void AdsController::ShowRewardedAd(std::function<void()> reward) {
    // There is a single slot, filled before any check. A second request made before the first has
    // paid out replaces the first action.
    rewardType = std::move(reward);
    // Goes up before the checks, so each way out below must lead to something that takes it down:
    // a message routine here, or the show routine once the load has answered.
    ShowLoading(true);
    if (!InternetStatus()) {
        startRoutine(Check_Internet());
        return;
    }
    if (!IsAdsIntitialized) {
        // Nothing is requested for this call; the overlay must not stay up waiting for it.
        Initialization();
        startRoutine(notAvailable());
        return;
    }
    RequestAndLoadRewardedAd();
}

void AdsController::RequestAndLoadRewardedAd() {
    // Any earlier rewarded ad is dropped. A show routine still waiting on it will see that the
    // member has changed and stop.
    Destroy_RewardedAd();
    PrintStatus("Requesting Rewarded ad.");
    RewardedAdUnitId = unitFor(Test_Rewarded_ID, LiveRewarded_ID);
    // Stays true after a failed load: the app-open timer waits for a rewarded close.
    Is_Rewarded_Showing = true;
    const std::uint32_t request = ++requests_.rewarded;
    ads::RewardedAd::load(RewardedAdUnitId, CreateAdRequest(),
                          onMain([request](AdsController& c, std::shared_ptr<ads::RewardedAd> ad,
                                           const std::optional<ads::AdError>& error) {
                              if (overtaken(request, c.requests_.rewarded, ad)) return;
                              if (!ad || error) {
                                  c.PrintStatus("Rewarded ad failed to load with error: " + messageOf(error));
                                  // Passing false sends the failure through notAvailable, which
                                  // shows the message and then takes the overlay down.
                                  c.startRoutine(c.Show_RewardedAd(false));
                                  return;
                              }
                              c.PrintStatus("Rewarded ad loaded.");
                              c.rewardedAd = std::move(ad);
                              c.attachRewardedHandlers(c.rewardedAd);
                              // A rewarded ad is requested when the player asks for it, so a
                              // finished load leads straight to showing; none is kept in stock.
                              c.startRoutine(c.Show_RewardedAd(true));
                          }));
}

void AdsController::attachRewardedHandlers(const std::shared_ptr<ads::RewardedAd>& ad) {
    ad->events.onFullScreenOpened = onMain([](AdsController& c) {
        c.PrintStatus("Rewarded ad opening.");
        c.OnAdOpeningEvent.invoke();
    });
    ad->events.onFullScreenClosed = onMain([](AdsController& c) {
        c.PrintStatus("Rewarded ad closed.");
        c.OnAdClosedEvent.invoke();
        // Clears the flag that was raised when the ad was requested. The used ad itself stays in
        // rewardedAd until the next request or Destroy_RewardedAd.
        c.Is_Rewarded_Showing = false;
        startInterTimer();
    });
    ad->events.onImpression = onMain([](AdsController& c) {
        c.PrintStatus("Rewarded ad recorded an impression.");
        logImpression("user_watched_rewarded_ad");
    });
    ad->events.onClicked = onMain([](AdsController& c) { c.PrintStatus("Rewarded ad recorded a click."); });
    ad->events.onFullScreenFailedToShow = onMain([](AdsController& c, const ads::AdError& error) {
        c.PrintStatus("Rewarded ad failed to show with error: " + error.getMessage());
        // An ad that fails to show will not report a close, so the flag and the scheduler are
        // dealt with here too.
        c.Is_Rewarded_Showing = false;
        startInterTimer();
    });
    ad->events.onPaid = paidHandler(ad, &AdsController::RewardedAdUnitId);
}

eng::Routine AdsController::Show_RewardedAd(bool Check) {
    std::shared_ptr<ads::RewardedAd> ad = rewardedAd;
    // Covers a failed load, an ad destroyed before the routine got this far, and one that cannot
    // be shown; all three end with the message.
    if (!Check || !ad || !ad->canShowAd()) {
        co_await notAvailable();
        co_return;
    }
    co_await eng::realSeconds(kRewardedShowDelaySeconds);
    // A newer request replaced this ad meanwhile; its own routine handles the overlay.
    if (rewardedAd != ad) co_return;
    // Still the current ad, but no longer showable after the wait. No other routine will take the
    // overlay down in this case, so this one does it through the message.
    if (!ad->canShowAd()) {
        co_await notAvailable();
        co_return;
    }
    ad->show(onMain([](AdsController& c, const ads::Reward&) {
        // The action of the latest request, copied: it may itself ask for another ad.
        std::function<void()> action = c.rewardType;
        if (action) action();
    }));
    ShowLoading(false);
    startInterTimer();
}

void AdsController::Destroy_RewardedAd() {
    if (!rewardedAd) return;
    rewardedAd->destroy();
    rewardedAd.reset();
}

// ---- Rewarded interstitial -------------------------------------------------------------

void AdsController::ShowRewardedInterstitialAd(const std::string& reward) {
    // Follows the same path as ShowRewardedAd but carries a text tag instead of an action. It is
    // stored because the show routine reads it only after the load and the wait.
    RewardedInter_rewardType = reward;
    ShowLoading(true);
    if (!InternetStatus()) {
        startRoutine(Check_Internet());
        return;
    }
    if (!IsAdsIntitialized) {
        Initialization();
        // Initialization does not request this format, so the overlay comes down after the message
        // and the caller has to ask again.
        startRoutine(notAvailable());
        return;
    }
    RequestAndLoadRewardedInterstitialAd();
}

void AdsController::RequestAndLoadRewardedInterstitialAd() {
    PrintStatus("Requesting Rewarded Interstitial ad.");
    Destroy_RewardedInterAd();
    RewardedInterAdUnitId = unitFor(Test_RewardedInterstitial_ID, LiveRewardedInterstitial_ID);
    // Counted separately from the rewarded ads, so a request of one format does not make the
    // other's pending result look outdated.
    const std::uint32_t request = ++requests_.rewardedInterstitial;
    ads::RewardedInterstitialAd::load(
        RewardedInterAdUnitId, CreateAdRequest(),
        onMain([request](AdsController& c, std::shared_ptr<ads::RewardedInterstitialAd> ad,
                         const std::optional<ads::AdError>& error) {
            if (overtaken(request, c.requests_.rewardedInterstitial, ad)) return;
            if (!ad || error) {
                c.PrintStatus("Rewarded interstitial ad failed to load with error: " + messageOf(error));
                // The overlay from ShowRewardedInterstitialAd is still up; this path lets
                // notAvailable replace its text and then hide it.
                c.startRoutine(c.Show_RewardedInterstitialAd(false));
                return;
            }
            c.PrintStatus("Rewarded interstitial ad loaded.");
            c.rewardedInterstitialAd = std::move(ad);
            c.attachRewardedInterstitialHandlers(c.rewardedInterstitialAd);
            c.startRoutine(c.Show_RewardedInterstitialAd(true));
        }));
}

void AdsController::attachRewardedInterstitialHandlers(
    const std::shared_ptr<ads::RewardedInterstitialAd>& ad) {
    ad->events.onFullScreenOpened = onMain([](AdsController& c) {
        c.PrintStatus("Rewarded interstitial ad opening.");
        c.OnAdOpeningEvent.invoke();
    });
    // The close does not settle the matter by itself: the method called here waits a moment before
    // looking at whether a reward came in.
    ad->events.onFullScreenClosed = onMain([](AdsController& c) { c.HandleOnRewardedInterstitialClosed(); });
    ad->events.onImpression =
        onMain([](AdsController& c) { c.PrintStatus("RewardedInterstitial ad recorded an impression."); });
    ad->events.onFullScreenFailedToShow = onMain([](AdsController& c, const ads::AdError& error) {
        c.PrintStatus("Rewarded interstitial ad failed to show with error: " + error.getMessage());
    });
    ad->events.onPaid = paidHandler(ad, &AdsController::RewardedInterAdUnitId);
}

eng::Routine AdsController::Show_RewardedInterstitialAd(bool Check) {
    std::shared_ptr<ads::RewardedInterstitialAd> ad = rewardedInterstitialAd;
    if (!Check || !ad || !ad->canShowAd()) {
        co_await notAvailable();
        co_return;
    }
    co_await eng::realSeconds(kRewardedShowDelaySeconds);
    // The ad was replaced or destroyed during the wait. After a replacement, the overlay belongs
    // to the newer request's routine, so it is left alone here.
    if (rewardedInterstitialAd != ad) co_return;
    if (!ad->canShowAd()) {
        co_await notAvailable();
        co_return;
    }
    // Read after the wait, so it is the tag of the latest request.
    ShowRewardedInterstitial(RewardedInter_rewardType);
    ShowLoading(false);
}

// The tag rides along and grants nothing: the reward only sets rewardAssigned.
void AdsController::ShowRewardedInterstitial([[maybe_unused]] const std::string& RewardType) {
    // Checked again here because this method is also registered in reflect and can be called by
    // name with no ad loaded.
    if (!rewardedInterstitialAd) return;
    rewardedInterstitialAd->show(onMain([](AdsController& c, const ads::Reward& reward) {
        // Stays set until CheckOnCancelRI has logged it, half a second after the ad closes.
        c.rewardAssigned = true;
        c.PrintStatus("Rewarded interstitial ad rewarded : " + decimalText(reward.amount));
    }));
}

void AdsController::HandleOnRewardedInterstitialClosed() {
    eng::Log::info("Rewarded Interstitial dismissed.");
    startRoutine(CheckOnCancelRI());
}

eng::Routine AdsController::CheckOnCancelRI() {
    co_await eng::realSeconds(kRewardCheckDelaySeconds);
    PrintStatus(std::string("rewardAssigned val is oncancel : ") + (rewardAssigned ? "True" : "False"));
    // Reset after logging, so the reward of one ad is not counted for the next.
    rewardAssigned = false;
}

void AdsController::Destroy_RewardedInterAd() {
    if (!rewardedInterstitialAd) return;
    rewardedInterstitialAd->destroy();
    rewardedInterstitialAd.reset();
}

// ---- App open --------------------------------------------------------------------------

void AdsController::ShowAppOpenAd() {
    // No overlay is raised for this format, so a failed network test ends the request without
    // telling the player.
    if (!InternetStatus()) return;
    if (!IsAdsIntitialized) {
        // Starts the SDK but leaves no app-open request behind; the caller has to ask again once
        // it is ready.
        Initialization();
        return;
    }
    RequestAndLoadAppOpenAd();
}

void AdsController::RequestAndLoadAppOpenAd() {
    // Dropping the held ad also stops a show routine still in its short wait, since appOpenAd no
    // longer matches its copy.
    Destroy_AppOpenAd();
    PrintStatus("Requesting App Open ad.");
    AppOpenAdUnitId = unitFor(Test_AppOpen_ID, LiveAppOpen_ID);
    const std::uint32_t request = ++requests_.appOpen;
    ads::AppOpenAd::load(AppOpenAdUnitId, ads::ScreenOrientation::LandscapeLeft, CreateAdRequest(),
                         onMain([request](AdsController& c, std::shared_ptr<ads::AppOpenAd> ad,
                                          const std::optional<ads::AdError>& error) {
                             if (overtaken(request, c.requests_.appOpen, ad)) return;
                             if (!ad || error) {
                                 c.PrintStatus("App open ad failed to load with error: " + messageOf(error));
                                 c.startRoutine(c.Show_AppOpenAd(false));
                                 return;
                             }
                             c.PrintStatus("App Open ad loaded. Please background the app and return.");
                             c.appOpenAd = std::move(ad);
                             c.attachAppOpenHandlers(c.appOpenAd);
                             // Shown as soon as it has loaded, apart from the short wait; like the
                             // rewarded formats, none is kept for later.
                             c.startRoutine(c.Show_AppOpenAd(true));
                         }));
}

void AdsController::attachAppOpenHandlers(const std::shared_ptr<ads::AppOpenAd>& ad) {
    ad->events.onFullScreenOpened = onMain([](AdsController& c) {
        c.PrintStatus("App open ad opened.");
        c.OnAdOpeningEvent.invoke();
        // Clears the top banner away while the ad is up. The helper leads back to HideBannerAd on
        // the live controller.
        Ads_Calling_Helper::HideBanner();
    });
    ad->events.onFullScreenClosed = onMain([](AdsController& c) {
        c.PrintStatus("App open ad closed.");
        c.OnAdClosedEvent.invoke();
        // Undoes the hiding above. If no banner view exists and the SDK is ready, this call
        // requests one.
        Ads_Calling_Helper::ShowBanner();
        AppOpenAdTimer::restart();
        c.ShowBlackCanvas(false);
    });
    ad->events.onImpression =
        onMain([](AdsController& c) { c.PrintStatus("App open ad recorded an impression."); });
    ad->events.onClicked = onMain([](AdsController& c) { c.PrintStatus("App open ad recorded a click."); });
    ad->events.onFullScreenFailedToShow = onMain([](AdsController& c, const ads::AdError& error) {
        c.PrintStatus("App open ad failed to show with error: " + error.getMessage());
        Ads_Calling_Helper::ShowBanner();
        // A failed show marks the timer due, whereas a closed ad restarts it.
        AppOpenAdTimer::markDue();
    });
    ad->events.onPaid = paidHandler(ad, &AdsController::AppOpenAdUnitId);
}

eng::Routine AdsController::Show_AppOpenAd(bool Check) {
    // Only a failed load leads to the message. The other early exits below end quietly, as this
    // format puts up no overlay that would have to come down.
    if (!Check) {
        co_await notAvailable();
        co_return;
    }
    std::shared_ptr<ads::AppOpenAd> ad = appOpenAd;
    if (!ad || !ad->canShowAd()) co_return;
    co_await eng::realSeconds(kAppOpenShowDelaySeconds);
    // One test covers an ad that was replaced, destroyed or already shown by another routine
    // during the wait.
    if (appOpenAd != ad || !ad->canShowAd()) co_return;
    ad->show();
    ShowLoading(false);
    ShowBlackCanvas(false);
}

void AdsController::Destroy_AppOpenAd() {
    if (!appOpenAd) return;
    appOpenAd->destroy();
    appOpenAd.reset();
}

// ---- Scene controls --------------------------------------------------------------------

void AdsController::LoadConsentScene() {
    eng::Engine::current().scenes().loadScene(kConsentScene);
}

void AdsController::OpenAdInspector() {
    PrintStatus("Opening Ad inspector.");
    ads::MobileAds::openAdInspector(
        onMain([](AdsController& c, const std::optional<ads::AdInspectorError>& error) {
            if (error) {
                c.PrintStatus("Ad inspector failed to open with error: " + error->message);
            } else {
                c.PrintStatus("Ad inspector opened successfully.");
            }
        }));
}

// ---- Reflection ------------------------------------------------------------------------

void AdsController::reflect(eng::Reflection<AdsController>& r) {
    // These strings are the names by which members are found from outside, so they must keep their
    // exact spelling, `IsAdsIntitialized` and `ShwoBannerAd` included, even if the C++ member is
    // renamed. ShowRewardedAd, which takes a std::function, is not in the list and cannot be
    // called by name.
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
