// The simulated mobile ad network the game is written against: initialisation, ad requests,
// banner views, the four full-screen formats, revenue, the consent module, the ad inspector
// and the application-state notifier. It behaves as a real network does from the game's side:
// loads take time, fill or fail, full-screen ads open, pay, reward and close, and every
// callback comes from the network's own worker thread. With main-thread delivery on, a
// callback is queued to the engine's main-thread dispatcher instead and runs there during
// the frame. What it does is set by a NetworkConfig (ads_config.h) and is repeatable under
// the run's seed.
//
// One Network exists at a time (made by whoever starts the game, after the engine). The ad
// objects hold a weak link to it: an object outliving its network does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kits/ads/ads_config.h"

namespace eng {
class Engine;
class Services;
}

namespace ads {

class Network;

struct AdError {
    int code = 0;
    std::string message;
    const std::string& getMessage() const { return message; }
};

// Revenue of one paid event: value in micro-units of `currencyCode`.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
    int precision = 0;  // 0 unknown, 1 estimated, 2 publisher provided, 3 precise
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
};

class AdRequest {
public:
    class Builder {
    public:
        Builder& addKeyword(std::string keyword);
        AdRequest build() const;

    private:
        std::vector<std::string> keywords_;
    };
    const std::vector<std::string>& keywords() const { return keywords_; }

private:
    std::vector<std::string> keywords_;
};

// Events every ad object raises; a handler left empty is not called.
struct AdEvents {
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void()> onFullScreenOpened;
    std::function<void()> onFullScreenClosed;
    std::function<void(const AdError&)> onFullScreenFailedToShow;  // full-screen formats
    std::function<void(const AdValue&)> onPaid;
};

enum class AdSize { AnchoredAdaptive, MediumRectangle };
enum class AdPosition { Top, BottomLeft };
enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };

// A banner or medium rectangle. A view that has loaded is visible without a show call.
class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvents events;
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;

    void loadAd(const AdRequest& request);
    void show();
    void hide();
    // Removes the view; no event is raised for it afterwards.
    void destroy();

    const std::string& adUnitId() const;
    Format format() const;
    bool loaded() const;
    bool visible() const;
    bool destroyed() const;
    std::optional<ResponseInfo> getResponseInfo() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Shared by the four full-screen formats.
class FullScreenAd {
public:
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdEvents events;

    // False once shown, destroyed, or when the network is gone. An ad is shown once: showing
    // it again, or while another full-screen ad is on screen, raises failed-to-show.
    bool canShowAd() const;
    void destroy();
    bool destroyed() const;
    const std::string& adUnitId() const;
    Format format() const;
    std::optional<ResponseInfo> getResponseInfo() const;

    struct State;

protected:
    explicit FullScreenAd(std::shared_ptr<State> state);
    void showAd(std::function<void(const Reward&)> onReward);
    std::shared_ptr<State> state_;
};

class InterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    static void load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    void show();
    explicit InterstitialAd(std::shared_ptr<State> state) : FullScreenAd(std::move(state)) {}
};

class RewardedAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
    static void load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    // `onReward` once per reward earned (the player watched to the end).
    void show(std::function<void(const Reward&)> onReward);
    explicit RewardedAd(std::shared_ptr<State> state) : FullScreenAd(std::move(state)) {}
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;
    static void load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    void show(std::function<void(const Reward&)> onReward);
    explicit RewardedInterstitialAd(std::shared_ptr<State> state) : FullScreenAd(std::move(state)) {}
};

class AppOpenAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    static void load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback callback);
    void show();
    explicit AppOpenAd(std::shared_ptr<State> state) : FullScreenAd(std::move(state)) {}
};

// ---- Consent -----------------------------------------------------------------------------

enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

class ConsentForm {
public:
    using LoadCallback = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;
    // Loads the form of the last update; fails when none is available.
    static void load(LoadCallback callback);
    // The player sees the form; `onDismissed` when they close it (after the configured
    // time), with the status then set by the configuration.
    void show(std::function<void(std::optional<FormError>)> onDismissed);

    struct State;
    explicit ConsentForm(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

class ConsentInformation {
public:
    static void update(const ConsentRequestParameters& parameters,
                       std::function<void(std::optional<FormError>)> onUpdated);
    static bool isConsentFormAvailable();
    static ConsentStatus consentStatus();
};

// ---- The network -------------------------------------------------------------------------

struct InitializationStatus {
    std::vector<std::string> adapterClassNames;
};

enum class AppState { Foreground, Background };
const char* appStateName(AppState state);  // "Foreground", "Background"

struct AdInspectorError {
    std::string message;
};

// The SDK's static face, as the game calls it.
class MobileAds {
public:
    static void initialize(std::function<void(const InitializationStatus&)> onComplete);
    static void setMainThreadDelivery(bool on);
    static void openAdInspector(std::function<void(std::optional<AdInspectorError>)> onClosed);
};

// Application-state notifications (foreground, background), raised when the application's
// focus changes, from the worker thread (or through main-thread delivery).
class AppStateEventNotifier {
public:
    static int subscribe(std::function<void(AppState)> listener);
    static void unsubscribe(int id);
};

// The simulation itself: owned by the launch, reached by the static faces above.
class Network {
public:
    Network(eng::Engine& engine, eng::Services& services, NetworkConfig config, std::uint64_t seed);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    static Network* current();  // none outside a launch or a test that made one

    // The configuration can change mid-run (scenario switches); it applies to what is
    // requested, shown or updated from then on. Main thread, or a callback delivered on the
    // worker: the worker's jobs only run while the main thread waits for them.
    NetworkConfig& config();

    // The network's own sample ad-unit identifiers ("publisher/unit").
    static std::string sampleAdUnitId(Format format);

    // What the player sees.
    std::optional<Format> showingFullScreen() const;
    bool bannerVisible(Format format) const;  // Banner or MediumRectangle
    bool consentFormShowing() const;
    // The player closes the full-screen ad on screen early: closed without a reward. False
    // when none is showing.
    bool closeShowing();

    // Counters for tests and scenarios.
    int initializeCount() const;
    int loadRequests(Format format) const;
    int shows(Format format) const;  // times an ad of the format went on screen
    int consentFormShows() const;
    bool mainThreadDelivery() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ads
