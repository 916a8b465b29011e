/*
 * Simulates a mobile ad network inside the game: banners, full-screen ads, consent forms,
 * initialization and app-state events, with outcomes set by NetworkConfig. A typical call locks
 * the shared Impl, counts the request and copies the settings it needs, then schedules a job on
 * the worker. The job changes the state and hands callbacks to deliver, which queues them for the
 * main thread or runs them on the worker. Loads and new banners find the network through gCurrent,
 * so a Network has to exist first; ads and jobs keep weak links to it and check them before use.
 */
#include "kits/ads/ads.h"

#include <array>
#include <atomic>
#include <cassert>
#include <map>
#include <mutex>
#include <random>
#include <utility>

#include "engine/core/engine.h"
#include "engine/services/services.h"
#include "kits/sim/sim_worker.h"

namespace ads {
namespace {

// The network's own error codes and texts.
constexpr int kErrorCodeInternal = 0;
constexpr int kErrorCodeNotReady = 1;
constexpr int kErrorCodeNoFill = 3;
constexpr const char* kNoFillMessage = "No fill.";
constexpr const char* kFailedToShowMessage = "The ad failed to show.";
constexpr const char* kAlreadyShownMessage = "The ad has already been shown.";
constexpr const char* kAnotherAdShowingMessage = "Another full-screen ad is already showing.";
constexpr int kFormErrorCodeUnavailable = 1;
constexpr int kFormErrorCodeAlreadyShowing = 2;
constexpr const char* kNoFormMessage = "No consent form is available.";
constexpr const char* kFormShowingMessage = "A consent form is already showing.";
constexpr const char* kNotInitializedMessage = "Mobile ads not initialized.";

// How long the network's small steps take, in real seconds.
constexpr double kConsentUpdateSeconds = 0.1;
constexpr double kConsentFormLoadSeconds = 0.1;
constexpr double kAdInspectorSeconds = 0.5;

constexpr const char* kSamplePublisher = "sim-pub-0000000000000000";
constexpr long long kFirstSampleUnit = 1000000001;

// Set at the end of Network's constructor and cleared at the start of its destructor, so nobody
// finds a network half built. It is atomic because game callbacks may run on the worker and call
// the static functions from there.
std::atomic<Network*> gCurrent{nullptr};

bool isRewardedFormat(Format format) {
    return format == Format::Rewarded || format == Format::RewardedInterstitial;
}

// Medium rectangles have a format of their own, so they are configured, counted and paid apart
// from the other sizes, which all share Banner.
Format bannerFormat(AdSize size) {
    return size == AdSize::MediumRectangle ? Format::MediumRectangle : Format::Banner;
}

// Used as an index into the per-format counters, so the values of Format have to run from 0 to
// kFormatCount - 1.
std::size_t indexOf(Format format) {
    return static_cast<std::size_t>(format);
}

}  // namespace

// ---- Shared state -------------------------------------------------------------------------
//
// The network's state is read by the main thread and changed by jobs on the worker, so it
// lives under one mutex. Each ad's state has a mutex of its own; code never holds both, so
// no two threads can wait on each other. Callbacks into the game run with no lock held.

struct Network::Impl {
    Impl(eng::Engine& engine, eng::Services& services, NetworkConfig config, std::uint64_t seed)
        : engine(engine), services(services), config(std::move(config)), random(seed) {}

    // Hands a callback to the game: queued for the main thread, or called here on the
    // worker, as the delivery switch says at that moment.
    void deliver(std::function<void()> callback) {
        // The switch is read under the lock, which is released before the callback runs: the game
        // may call straight back into the network, and the mutex is not recursive. For the same
        // reason, call deliver with neither this mutex nor an ad's mutex held.
        bool onMainThread;
        {
            std::lock_guard lock(mutex);
            onMainThread = mainThreadDelivery;
        }
        if (onMainThread) {
            engine.dispatcher().post(std::move(callback));
        } else {
            callback();
        }
    }

    void schedule(double delayRealSeconds, std::function<void()> job) {
        worker->schedule(delayRealSeconds, std::move(job));
    }

    // Under mutex.
    ResponseInfo nextResponse(Format format) {
        // One counter numbers the responses of all formats, so ids stay distinct within a network.
        // An adapter is drawn from the seeded generator, which makes the choice repeatable for the
        // same order of requests; an empty list leaves the name unset and avoids a modulo by zero.
        ResponseInfo info;
        info.responseId =
            std::string("sim-") + formatName(format) + "-" + std::to_string(nextResponseNumber++);
        if (!config.mediationAdapters.empty()) {
            info.mediationAdapterClassName =
                config.mediationAdapters[random() % config.mediationAdapters.size()];
        }
        return info;
    }

    eng::Engine& engine;
    eng::Services& services;

    mutable std::mutex mutex;
    NetworkConfig config;
    std::mt19937_64 random;
    bool mainThreadDelivery = false;
    bool initialized = false;
    int initializeCount = 0;
    // Counts every load asked for while the network exists, filled or not.
    std::array<int, kFormatCount> loadRequests{};
    // Full-screen ads count once a show is accepted, before they open; banners count each time a
    // loaded one comes into view.
    std::array<int, kFormatCount> shows{};
    std::uint64_t nextResponseNumber = 1;
    // The ad holding the screen, null when there is none. While it is set, other full-screen ads
    // are refused; finishShow, destroy or closeShowing clears it. Being a shared owner, it keeps
    // the state alive even if the game drops its ad object.
    std::shared_ptr<FullScreenAd::State> showing;
    // Weak, so the list does not keep dropped banners alive; expired entries are swept when the
    // next banner is made.
    std::vector<std::weak_ptr<BannerView::State>> banners;
    bool consentFormShowing = false;
    int consentFormShows = 0;
    // Ordered by id, and ids rise, so listeners are notified in the order they subscribed.
    std::map<int, std::function<void(AppState)>> appStateListeners;
    int nextAppStateListener = 1;

    int focusListener = 0;
    // Not an owner: ad objects and queued callbacks hold weak copies, which expire with the
    // network, so an ad that outlives it does nothing.
    std::shared_ptr<Impl> link{this, [](Impl*) {}};
    std::unique_ptr<sim::SimWorker> worker;
};

namespace {

using Impl = Network::Impl;

// Gives null when there is no network. A load, consent update or initialize call then returns
// without ever calling its callback.
std::shared_ptr<Impl> currentLink() {
    Network* network = gCurrent.load();
    return network ? network->impl().link : nullptr;
}

}  // namespace

// Shared by the ad object, the network's showing slot and queued jobs, so it can outlive the ad
// object. The network link, format, unit id and response are filled in before the ad is made and
// stay fixed, which is why they are read without a lock; the fields below the mutex need it.
struct FullScreenAd::State {
    std::weak_ptr<Impl> network;
    Format format = Format::Interstitial;
    std::string adUnitId;
    ResponseInfo response;

    mutable std::mutex mutex;
    FullScreenAd* ad = nullptr;  // the game's object; none once it is gone
    bool shown = false;
    bool destroyed = false;
    bool closedEarly = false;  // the player closed it: no reward
    bool finished = false;     // closed, failed or taken off screen: nothing more to raise
};

// Shared by the view and its queued jobs. The network link, unit id and format are set in the
// view's constructor and read without a lock afterwards. The response sits below the mutex, unlike
// that of a full-screen ad, because each filled load replaces it.
struct BannerView::State {
    std::weak_ptr<Impl> network;
    std::string adUnitId;
    Format format = Format::Banner;

    mutable std::mutex mutex;
    BannerView* view = nullptr;
    bool loaded = false;
    // Starts false, so a banner comes on screen as soon as it loads, without a call to show().
    bool hidden = false;
    bool destroyed = false;
    bool impressionDue = false;  // loaded while hidden: the impression comes with the first show
    std::optional<ResponseInfo> response;

    // Call with the mutex held, since it reads three fields that have to agree.
    bool visible() const { return loaded && !hidden && !destroyed; }
};

struct ConsentForm::State {
    std::weak_ptr<Impl> network;
};

namespace {

// Raises one event of a full-screen ad, unless the ad is destroyed or gone by the time
// the callback runs (which, with main-thread delivery, is later than it was raised).
template <class... Args>
void raise(Impl& net, const std::shared_ptr<FullScreenAd::State>& state,
           std::function<void(Args...)> AdEvents::*event, std::remove_cvref_t<Args>... args) {
    // The handler is looked up when the callback runs, copied under the ad's lock and called after
    // the lock is released. A handler may therefore destroy its own ad, which takes the same
    // mutex, and the copy stays valid while it runs.
    net.deliver([state, event, args...] {
        std::function<void(Args...)> handler;
        {
            std::lock_guard lock(state->mutex);
            if (state->destroyed || !state->ad) return;
            handler = state->ad->events.*event;
        }
        if (handler) handler(args...);
    });
}

// The same for a banner view; `handlerOf` picks the handler from the view.
template <class HandlerOf, class... Args>
void raiseBanner(Impl& net, const std::shared_ptr<BannerView::State>& state, HandlerOf handlerOf,
                 Args... args) {
    net.deliver([state, handlerOf, args...] {
        // The pickers return by value, so this is a copy of the view's handler and can still be
        // called if the view goes away once the lock is released. Its type follows from the
        // picker, which lets load errors and ad events share this path.
        decltype(handlerOf(std::declval<BannerView&>())) handler;
        {
            std::lock_guard lock(state->mutex);
            if (state->destroyed || !state->view) return;
            handler = handlerOf(*state->view);
        }
        if (handler) handler(args...);
    });
}

// Call with the network's mutex held. The value is worked out ahead of the event that carries it,
// so a change of revenue in between does not reach that payment.
AdValue paidValue(const NetworkConfig& config, Format format) {
    return AdValue{config.of(format).revenueMicros, config.currencyCode, config.precision};
}

// Raises the impression ahead of its payment. Call it with no lock held, as either handler may run
// at once on this thread.
void raiseBannerImpression(Impl& net, const std::shared_ptr<BannerView::State>& state, const AdValue& value) {
    raiseBanner(net, state, [](BannerView& v) { return v.events.onImpression; });
    raiseBanner(
        net, state, [](BannerView& v) { return v.events.onPaid; }, value);
}

// How a shown full-screen ad plays out, fixed when it is shown.
struct ShowPlan {
    AdValue value;
    // Empty in the default plan that closeShowing passes, so that path grants nothing.
    std::optional<Reward> reward;  // granted when watched to the end
    double onScreenSeconds = 0;
    std::function<void(const Reward&)> onReward;
};

// Closes a shown ad once, by the clock or by the player, whichever comes first.
void finishShow(Impl& net, const std::shared_ptr<FullScreenAd::State>& state, const ShowPlan& plan) {
    // Both the timer set by playShownAd and the job from closeShowing can arrive here for one ad.
    // The first to set finished goes on and the other returns, so the closed event is raised once.
    bool rewarded;
    {
        std::lock_guard lock(state->mutex);
        if (state->finished) return;
        state->finished = true;
        rewarded = !state->closedEarly && !state->destroyed && plan.reward && plan.onReward;
    }
    {
        std::lock_guard lock(net.mutex);
        // Compared before clearing, because the slot may belong to another ad by now: closeShowing
        // frees it at once, and a second ad can take it before this job runs.
        if (net.showing == state) net.showing.reset();
    }
    if (rewarded) {
        // The reward goes out ahead of the closed event. It is checked again on delivery because
        // the ad may be destroyed while it waits in the queue. Unlike raise, it does not need the
        // ad object, so a game that merely dropped its pointer still gets the reward.
        net.deliver([state, onReward = plan.onReward, reward = *plan.reward] {
            {
                std::lock_guard lock(state->mutex);
                if (state->destroyed) return;
            }
            onReward(reward);
        });
    }
    raise(net, state, &AdEvents::onFullScreenClosed);
}

void playShownAd(Impl& net, const std::shared_ptr<FullScreenAd::State>& state, ShowPlan plan) {
    {
        std::lock_guard lock(state->mutex);
        // An ad destroyed or finished before this job ran raises no events and starts no timer.
        if (state->finished || state->destroyed) return;
    }
    raise(net, state, &AdEvents::onFullScreenOpened);
    raise(net, state, &AdEvents::onImpression);
    raise(net, state, &AdEvents::onPaid, plan.value);
    std::weak_ptr<Impl> link = net.link;
    // Copied out first: the call below moves plan into the job, and the order in which a call's
    // arguments are evaluated is not fixed.
    double seconds = plan.onScreenSeconds;
    net.schedule(seconds, [link, state, plan = std::move(plan)] {
        if (auto net = link.lock()) finishShow(*net, state, plan);
    });
}

template <class Ad>
void loadFullScreen(Format format, const std::string& adUnitId,
                    std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> callback) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    // Fill, delay and response are settled at the request, under one lock, so a configuration
    // change made while the load waits affects later loads and not this one.
    bool fill;
    double seconds;
    ResponseInfo response;
    {
        std::lock_guard lock(net->mutex);
        ++net->loadRequests[indexOf(format)];
        fill = net->config.of(format).fill;
        seconds = net->config.loadSeconds;
        // Unfilled requests take no response number, so they leave no gap in the ids.
        if (fill) response = net->nextResponse(format);
    }
    std::weak_ptr<Impl> link = net;
    net->schedule(seconds, [link, format, adUnitId, fill, response, callback = std::move(callback)] {
        auto net = link.lock();
        if (!net) return;
        if (!fill) {
            net->deliver([callback] {
                if (callback) callback(nullptr, AdError{kErrorCodeNoFill, kNoFillMessage});
            });
            return;
        }
        // The state is filled in before the ad is made from it, because its fixed fields are later
        // read without a lock.
        auto state = std::make_shared<FullScreenAd::State>();
        state->network = link;
        state->format = format;
        state->adUnitId = adUnitId;
        state->response = response;
        auto ad = std::make_shared<Ad>(state);
        // The queued callback owns the ad until the game takes a copy of the pointer. If the game
        // keeps none, the ad goes away with the callback.
        net->deliver([callback, ad] {
            if (callback) callback(ad, std::nullopt);
        });
    });
}

}  // namespace

// ---- Requests -----------------------------------------------------------------------------

AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
    keywords_.push_back(std::move(keyword));
    return *this;
}

// Copies the keywords, so one builder can make several requests, and keywords added later do not
// reach those already built.
AdRequest AdRequest::Builder::build() const {
    AdRequest request;
    request.keywords_ = keywords_;
    return request;
}

// ---- Banner views -------------------------------------------------------------------------

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition /*position*/)
    : state_(std::make_shared<State>()) {
    state_->adUnitId = std::move(adUnitId);
    state_->format = bannerFormat(size);
    state_->view = this;
    // A view made while there is no network stays without one: its link is set here alone, so
    // loadAd does nothing even if a network is created later.
    if (std::shared_ptr<Impl> net = currentLink()) {
        state_->network = net;
        std::lock_guard lock(net->mutex);
        std::erase_if(net->banners, [](const auto& banner) { return banner.expired(); });
        // Added after its fields are filled, because bannerVisible can reach the state from this
        // moment on.
        net->banners.push_back(state_);
    }
}

BannerView::~BannerView() {
    // The lock makes the destructor wait for a raiseBanner that is just copying a handler out of
    // this view.
    std::lock_guard lock(state_->mutex);
    state_->view = nullptr;
    state_->destroyed = true;  // a view that is gone is off screen, whatever queued for it
}

void BannerView::loadAd(const AdRequest& /*request*/) {
    std::shared_ptr<Impl> net = state_->network.lock();
    if (!net || destroyed()) return;
    Format format = state_->format;
    bool fill;
    double seconds;
    AdValue value;
    std::optional<ResponseInfo> response;
    {
        std::lock_guard lock(net->mutex);
        ++net->loadRequests[indexOf(format)];
        fill = net->config.of(format).fill;
        seconds = net->config.loadSeconds;
        value = paidValue(net->config, format);
        if (fill) response = net->nextResponse(format);
    }
    std::weak_ptr<Impl> link = net;
    net->schedule(seconds, [link, state = state_, fill, value, response] {
        auto net = link.lock();
        if (!net) return;
        bool visibleNow;
        {
            std::lock_guard lock(state->mutex);
            // Checked again because the view may have been destroyed during the load; it then
            // counts no show and raises no event.
            if (state->destroyed) return;
            // Without a fill, loaded and response keep what an earlier load gave them, so a banner
            // already on screen stays there.
            if (fill) {
                state->loaded = true;
                state->response = response;
            }
            // A filled banner that is not hidden has its impression now; a hidden one leaves it to
            // show(). After hide(), loadAd() and a fill, for example, impressionDue is set and the
            // next show() raises the impression.
            visibleNow = fill && state->visible();
            state->impressionDue = fill && !visibleNow;
        }
        if (!fill) {
            raiseBanner(
                *net, state, [](BannerView& v) { return v.onLoadFailed; },
                AdError{kErrorCodeNoFill, kNoFillMessage});
            return;
        }
        if (visibleNow) {
            std::lock_guard lock(net->mutex);
            ++net->shows[indexOf(state->format)];
        }
        // The game hears that the banner loaded before it hears of the impression and the payment.
        raiseBanner(*net, state, [](BannerView& v) { return v.onLoaded; });
        if (visibleNow) raiseBannerImpression(*net, state, value);
    });
}

void BannerView::show() {
    bool becameVisible;
    bool impressionDue;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->destroyed) return;
        // True just for a loaded banner coming out of hiding. Calling show() on one already in
        // view counts nothing, and on one not yet loaded it clears hidden and leaves the counting
        // to the load job.
        becameVisible = state_->hidden && state_->loaded;
        state_->hidden = false;
        // Each hidden load owes one impression, and it is used up here. Loaded while hidden, then
        // shown, hidden and shown again, a banner counts two shows but raises one impression.
        impressionDue = becameVisible && state_->impressionDue;
        if (impressionDue) state_->impressionDue = false;
    }
    std::shared_ptr<Impl> net = state_->network.lock();
    if (!net || !becameVisible) return;
    AdValue value;
    {
        std::lock_guard lock(net->mutex);
        ++net->shows[indexOf(state_->format)];
        value = paidValue(net->config, state_->format);
    }
    if (!impressionDue) return;
    std::weak_ptr<Impl> link = net;
    // Sent through the worker even with no delay, so the game's handlers are not called from
    // inside show().
    net->schedule(0, [link, state = state_, value] {
        if (auto net = link.lock()) raiseBannerImpression(*net, state, value);
    });
}

// Works before a load as well: the banner then loads out of sight and waits for show().
void BannerView::hide() {
    std::lock_guard lock(state_->mutex);
    state_->hidden = true;
}

// Final, as nothing clears the flag: later loads and shows return early, and queued events find it
// and stay silent.
void BannerView::destroy() {
    std::lock_guard lock(state_->mutex);
    state_->destroyed = true;
}

const std::string& BannerView::adUnitId() const {
    return state_->adUnitId;
}
Format BannerView::format() const {
    return state_->format;
}

bool BannerView::loaded() const {
    std::lock_guard lock(state_->mutex);
    return state_->loaded;
}

bool BannerView::visible() const {
    std::lock_guard lock(state_->mutex);
    return state_->visible();
}

bool BannerView::destroyed() const {
    std::lock_guard lock(state_->mutex);
    return state_->destroyed;
}

// Empty until a load fills, then the response of the latest fill.
std::optional<ResponseInfo> BannerView::getResponseInfo() const {
    std::lock_guard lock(state_->mutex);
    return state_->response;
}

// ---- Full-screen ads ----------------------------------------------------------------------

FullScreenAd::FullScreenAd(std::shared_ptr<State> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    state_->ad = this;
}

FullScreenAd::~FullScreenAd() {
    // Clearing the pointer silences the ad's events but does not take it off screen: a showing ad
    // keeps its slot until its time is up or it is closed. Call destroy() to free the screen at
    // once.
    std::lock_guard lock(state_->mutex);
    state_->ad = nullptr;
}

// Looks at this ad alone. A true result does not promise a successful show, since another ad may
// hold the screen or the format may be configured to fail.
bool FullScreenAd::canShowAd() const {
    if (state_->network.expired()) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->shown && !state_->destroyed;
}

// The flag is set first, so whatever is still queued for the ad, the closed event and the reward
// included, stays silent. The screen is freed afterwards under the network's lock, once the ad's
// own lock has been released.
void FullScreenAd::destroy() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->destroyed) return;
        state_->destroyed = true;
    }
    // A destroyed ad leaves the screen with it.
    if (std::shared_ptr<Impl> net = state_->network.lock()) {
        std::lock_guard lock(net->mutex);
        if (net->showing == state_) net->showing.reset();
    }
}

bool FullScreenAd::destroyed() const {
    std::lock_guard lock(state_->mutex);
    return state_->destroyed;
}

const std::string& FullScreenAd::adUnitId() const {
    return state_->adUnitId;
}
Format FullScreenAd::format() const {
    return state_->format;
}
std::optional<ResponseInfo> FullScreenAd::getResponseInfo() const {
    return state_->response;
}

void FullScreenAd::showAd(std::function<void(const Reward&)> onReward) {
    std::shared_ptr<Impl> net = state_->network.lock();
    if (!net) return;
    bool alreadyShown;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->destroyed) return;
        alreadyShown = state_->shown;
        state_->shown = true;  // one show per ad, whatever comes of it
    }
    Format format = state_->format;
    std::optional<AdError> failure;
    ShowPlan plan;
    {
        std::lock_guard lock(net->mutex);
        const NetworkConfig& config = net->config;
        // The first reason that applies is the one reported. Since shown was set above, an ad
        // refused because another is on screen cannot be tried again; a new one has to be loaded.
        if (alreadyShown) {
            failure = AdError{kErrorCodeNotReady, kAlreadyShownMessage};
        } else if (net->showing) {
            failure = AdError{kErrorCodeNotReady, kAnotherAdShowingMessage};
        } else if (config.of(format).failToShow) {
            failure = AdError{kErrorCodeInternal, kFailedToShowMessage};
        } else {
            // Taken under the same lock as the check, so of two ads shown at the same time one
            // gets the screen. The slot is held from here, before the opened event is raised.
            net->showing = state_;
            ++net->shows[indexOf(format)];
            plan.value = paidValue(config, format);
            plan.onScreenSeconds = config.watchToEnd ? config.adSeconds : config.closeEarlySeconds;
            // The reward callback is kept just for a rewarded format watched to the end. In the
            // other cases it is dropped here, and the game sees the ad close without a reward.
            if (config.watchToEnd && isRewardedFormat(format)) {
                plan.reward = Reward{config.rewardType, config.rewardAmount};
                plan.onReward = std::move(onReward);
            }
        }
    }
    std::weak_ptr<Impl> link = net;
    if (failure) {
        // A refused show reports through the worker as well, so the failure handler is not called
        // from inside showAd.
        net->schedule(0, [link, state = state_, error = *failure] {
            if (auto net = link.lock()) raise(*net, state, &AdEvents::onFullScreenFailedToShow, error);
        });
        return;
    }
    net->schedule(0, [link, state = state_, plan = std::move(plan)]() mutable {
        if (auto net = link.lock()) playShownAd(*net, state, std::move(plan));
    });
}

void InterstitialAd::load(const std::string& adUnitId, const AdRequest& /*request*/, LoadCallback callback) {
    loadFullScreen<InterstitialAd>(Format::Interstitial, adUnitId, std::move(callback));
}

// Passes no reward callback, as showAd grants rewards to the two rewarded formats alone.
void InterstitialAd::show() {
    showAd(nullptr);
}

void RewardedAd::load(const std::string& adUnitId, const AdRequest& /*request*/, LoadCallback callback) {
    loadFullScreen<RewardedAd>(Format::Rewarded, adUnitId, std::move(callback));
}

void RewardedAd::show(std::function<void(const Reward&)> onReward) {
    showAd(std::move(onReward));
}

void RewardedInterstitialAd::load(const std::string& adUnitId, const AdRequest& /*request*/,
                                  LoadCallback callback) {
    loadFullScreen<RewardedInterstitialAd>(Format::RewardedInterstitial, adUnitId, std::move(callback));
}

void RewardedInterstitialAd::show(std::function<void(const Reward&)> onReward) {
    showAd(std::move(onReward));
}

void AppOpenAd::load(const std::string& adUnitId, ScreenOrientation /*orientation*/,
                     const AdRequest& /*request*/, LoadCallback callback) {
    loadFullScreen<AppOpenAd>(Format::AppOpen, adUnitId, std::move(callback));
}

void AppOpenAd::show() {
    showAd(nullptr);
}

// ---- Consent ------------------------------------------------------------------------------

void ConsentInformation::update(const ConsentRequestParameters& /*parameters*/,
                                std::function<void(std::optional<FormError>)> onUpdated) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    std::weak_ptr<Impl> link = net;
    // Has no failure case: it waits, then reports no error. The update itself changes nothing, and
    // consentStatus() gives the configured status both before and after it.
    net->schedule(kConsentUpdateSeconds, [link, onUpdated = std::move(onUpdated)] {
        auto net = link.lock();
        if (!net) return;
        net->deliver([onUpdated] {
            if (onUpdated) onUpdated(std::nullopt);
        });
    });
}

bool ConsentInformation::isConsentFormAvailable() {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return false;
    std::lock_guard lock(net->mutex);
    return net->config.consentFormAvailable;
}

ConsentStatus ConsentInformation::consentStatus() {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return ConsentStatus::Unknown;
    std::lock_guard lock(net->mutex);
    return net->config.consentStatus;
}

void ConsentForm::load(LoadCallback callback) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    bool available;
    {
        std::lock_guard lock(net->mutex);
        available = net->config.consentFormAvailable;
    }
    std::weak_ptr<Impl> link = net;
    net->schedule(kConsentFormLoadSeconds, [link, available, callback = std::move(callback)] {
        auto net = link.lock();
        if (!net) return;
        std::shared_ptr<ConsentForm> form;
        // The form carries its own weak link, so it can be shown any time after loading, and more
        // than once, as long as this network exists.
        if (available) form = std::make_shared<ConsentForm>(std::make_shared<State>(State{link}));
        net->deliver([callback, form] {
            if (!callback) return;
            if (form) {
                callback(form, std::nullopt);
            } else {
                callback(nullptr, FormError{kFormErrorCodeUnavailable, kNoFormMessage});
            }
        });
    });
}

void ConsentForm::show(std::function<void(std::optional<FormError>)> onDismissed) {
    std::shared_ptr<Impl> net = state_->network.lock();
    if (!net) return;
    bool alreadyShowing;
    double seconds;
    std::optional<ConsentStatus> statusAfter;
    {
        std::lock_guard lock(net->mutex);
        // Checked and claimed under one lock, so two forms cannot both open. A refused show is not
        // counted and leaves the open form's timer alone.
        alreadyShowing = net->consentFormShowing;
        if (!alreadyShowing) {
            net->consentFormShowing = true;
            ++net->consentFormShows;
        }
        seconds = net->config.consentFormSeconds;
        statusAfter = net->config.consentStatusAfterDismiss;
    }
    std::weak_ptr<Impl> link = net;
    if (alreadyShowing) {
        net->schedule(0, [link, onDismissed = std::move(onDismissed)] {
            auto net = link.lock();
            if (!net) return;
            net->deliver([onDismissed] {
                if (onDismissed) onDismissed(FormError{kFormErrorCodeAlreadyShowing, kFormShowingMessage});
            });
        });
        return;
    }
    // The form closes by itself after its configured time. The job holds the network link and not
    // the form, so the dismissal arrives even if the game has dropped the form meanwhile.
    net->schedule(seconds, [link, statusAfter, onDismissed = std::move(onDismissed)] {
        auto net = link.lock();
        if (!net) return;
        {
            std::lock_guard lock(net->mutex);
            net->consentFormShowing = false;
            // Written before the callback is delivered, so a game that reads consentStatus() in
            // onDismissed gets the new status. An empty statusAfter keeps the old one.
            if (statusAfter) net->config.consentStatus = *statusAfter;
        }
        net->deliver([onDismissed] {
            if (onDismissed) onDismissed(std::nullopt);
        });
    });
}

// ---- The static faces ---------------------------------------------------------------------

const char* appStateName(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

void MobileAds::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    bool completes;
    double seconds;
    InitializationStatus status;
    {
        std::lock_guard lock(net->mutex);
        ++net->initializeCount;
        completes = net->config.initializeCompletes;
        seconds = net->config.initializeSeconds;
        status.adapterClassNames = net->config.mediationAdapters;
    }
    // The call has been counted, but onComplete will not come and initialized stays as it was.
    // This lets a game's handling of an initialization that hangs be tried out.
    if (!completes) return;
    std::weak_ptr<Impl> link = net;
    net->schedule(seconds, [link, status, onComplete = std::move(onComplete)] {
        auto net = link.lock();
        if (!net) return;
        {
            std::lock_guard lock(net->mutex);
            // Set before onComplete is delivered, so the game can open the ad inspector from that
            // callback.
            net->initialized = true;
        }
        net->deliver([onComplete, status] {
            if (onComplete) onComplete(status);
        });
    });
}

void MobileAds::setMainThreadDelivery(bool on) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    std::lock_guard lock(net->mutex);
    // Read anew at each delivery, so the change also covers loads already waiting on the worker.
    // Callbacks already posted to the main thread stay there.
    net->mainThreadDelivery = on;
}

void MobileAds::openAdInspector(std::function<void(std::optional<AdInspectorError>)> onClosed) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    bool initialized;
    {
        std::lock_guard lock(net->mutex);
        // Decided at the call: before initialization has completed, the inspector does not open
        // and the error is sent with no delay.
        initialized = net->initialized;
    }
    std::weak_ptr<Impl> link = net;
    // The inspector opens over the game and the player closes it a moment later.
    net->schedule(initialized ? kAdInspectorSeconds : 0, [link, initialized, onClosed = std::move(onClosed)] {
        auto net = link.lock();
        if (!net) return;
        net->deliver([onClosed, initialized] {
            if (!onClosed) return;
            if (initialized) {
                onClosed(std::nullopt);
            } else {
                onClosed(AdInspectorError{kNotInitializedMessage});
            }
        });
    });
}

// Ids start at 1, so 0 tells the caller that there was no network to subscribe to. Passing 0 to
// unsubscribe is harmless, as erasing an unknown id does nothing.
int AppStateEventNotifier::subscribe(std::function<void(AppState)> listener) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return 0;
    std::lock_guard lock(net->mutex);
    int id = net->nextAppStateListener++;
    net->appStateListeners.emplace(id, std::move(listener));
    return id;
}

void AppStateEventNotifier::unsubscribe(int id) {
    std::shared_ptr<Impl> net = currentLink();
    if (!net) return;
    std::lock_guard lock(net->mutex);
    net->appStateListeners.erase(id);
}

namespace {

// Each listener is looked up again when its call runs, so one that unsubscribed while the
// notification waited for the main thread hears nothing.
void notifyAppState(Impl& net, AppState state) {
    // The ids are copied out because deliver may run a listener at once, and that listener may
    // subscribe or unsubscribe, which needs the same mutex and changes the map. One added during
    // the round first hears the next change.
    std::vector<int> ids;
    {
        std::lock_guard lock(net.mutex);
        for (const auto& [id, listener] : net.appStateListeners) ids.push_back(id);
    }
    std::weak_ptr<Impl> link = net.link;
    for (int id : ids) {
        net.deliver([link, id, state] {
            std::function<void(AppState)> listener;
            // Locked again here, as the call may have waited in the main thread's queue until
            // after the network was gone.
            if (auto net = link.lock()) {
                std::lock_guard lock(net->mutex);
                auto it = net->appStateListeners.find(id);
                if (it != net->appStateListeners.end()) listener = it->second;
            }
            if (listener) listener(state);
        });
    }
}

}  // namespace

// ---- The network --------------------------------------------------------------------------

Network::Network(eng::Engine& engine, eng::Services& services, NetworkConfig config, std::uint64_t seed)
    : impl_(std::make_unique<Impl>(engine, services, std::move(config), seed)) {
    assert(!gCurrent.load() && "one Network at a time");
    // Made before the focus listener is added, because the listener schedules its work on it.
    impl_->worker = std::make_unique<sim::SimWorker>(engine);
    std::weak_ptr<Impl> link = impl_->link;
    impl_->focusListener = services.application().addFocusListener([link](bool focused) {
        auto net = link.lock();
        if (!net) return;
        AppState state = focused ? AppState::Foreground : AppState::Background;
        // Goes through the worker, so listeners are called where deliver sends them: on the worker
        // while main-thread delivery is off, not inside the focus event.
        net->schedule(0, [link, state] {
            if (auto net = link.lock()) notifyAppState(*net, state);
        });
    });
    gCurrent = this;
}

Network::~Network() {
    // Cleared before anything is taken down, so new loads and static calls find no network.
    gCurrent = nullptr;
    // The services may already be gone or replaced by others. Comparing addresses avoids using a
    // dangling reference and removing a listener from the wrong instance.
    if (eng::Services::exists() && &eng::Services::current() == &impl_->services) {
        impl_->services.application().removeFocusListener(impl_->focusListener);
    }
    // The worker goes first, so no job runs against what follows it out.
    impl_->worker.reset();
    impl_->link.reset();
}

Network* Network::current() {
    return gCurrent.load();
}

NetworkConfig& Network::config() {
    return impl_->config;
}

// Each format gets a number of its own: the format with value 0 ends in 1000000001, the next in
// 1000000002.
std::string Network::sampleAdUnitId(Format format) {
    return std::string(kSamplePublisher) + "/" +
           std::to_string(kFirstSampleUnit + static_cast<long long>(indexOf(format)));
}

std::optional<Format> Network::showingFullScreen() const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->showing) return std::nullopt;
    return impl_->showing->format;
}

bool Network::bannerVisible(Format format) const {
    // Strong copies are gathered under the network's lock, and the banners are locked one by one
    // after its release, which keeps to the rule of never holding both.
    std::vector<std::shared_ptr<BannerView::State>> banners;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& weak : impl_->banners) {
            if (auto banner = weak.lock()) banners.push_back(std::move(banner));
        }
    }
    for (const auto& banner : banners) {
        std::lock_guard lock(banner->mutex);
        if (banner->format == format && banner->visible()) return true;
    }
    return false;
}

bool Network::consentFormShowing() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->consentFormShowing;
}

bool Network::closeShowing() {
    std::shared_ptr<FullScreenAd::State> state;
    {
        std::lock_guard lock(impl_->mutex);
        // Moving the pointer out frees the screen at once, so another ad can be shown before this
        // one's closed event arrives.
        state = std::move(impl_->showing);
        impl_->showing.reset();
    }
    if (!state) return false;
    {
        std::lock_guard lock(state->mutex);
        // Set before the closing job is scheduled: if the ad's own timer reaches finishShow first,
        // with its full plan, it finds the flag and grants no reward.
        state->closedEarly = true;
    }
    std::weak_ptr<Impl> link = impl_->link;
    impl_->schedule(0, [link, state] {
        if (auto net = link.lock()) finishShow(*net, state, ShowPlan{});
    });
    return true;
}

int Network::initializeCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->initializeCount;
}

int Network::loadRequests(Format format) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->loadRequests[indexOf(format)];
}

int Network::shows(Format format) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->shows[indexOf(format)];
}

int Network::consentFormShows() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->consentFormShows;
}

bool Network::mainThreadDelivery() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->mainThreadDelivery;
}

}  // namespace ads
