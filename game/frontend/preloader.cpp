/*
 * Runs the start-up sequence: splash, consent question if needed, then the menu scene loading
 * behind a progress bar. A stored consent skips the question, and both routes meet in
 * beginLoading(), which starts the load once.
 */
#include "game/frontend/preloader.h"

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/services.h"
#include "engine/ui/loading_bar.h"
#include "game/profile/prefs.h"

namespace game {

void Preloader::start() {
    Prefs::set(Prefs::Intercall, 0);
    eng::setActive(splashScreen, true);
    startRoutine(startUp());
}

eng::Routine Preloader::startUp() {
    // A stored 0 brings up the consent screen, so a player who declined is asked again at the next
    // start.
    const int consent = Prefs::get(Prefs::UserConsent);
    co_await eng::seconds(kSplashSeconds);
    eng::setActive(splashScreen, false);
    if (consent != 0) {
        beginLoading();
    } else {
        eng::setActive(ConsentScreen, true);
    }
}

void Preloader::AcceptConsent() {
    answerConsent(1);
}

void Preloader::DeclineConsent() {
    answerConsent(0);
}

// The loading screen goes up before the consent screen comes down, so that nothing of the
// start-up scene shows through between the two.
void Preloader::answerConsent(int consent) {
    eng::setActive(loadingScreen, true);
    eng::setActive(ConsentScreen, false);
    // Either answer leads on to the menu; only the stored value differs.
    Prefs::set(Prefs::UserConsent, consent);
    beginLoading();
}

void Preloader::OnPrivacyPolicy_Button(const std::string& url) {
    eng::Services::current().application().openUrl(url);
}

void Preloader::beginLoading() {
    eng::setActive(loadingScreen, true);
    // A second press on a consent button ends here, so the menu scene isn't requested twice.
    if (loading_) return;
    loading_ = true;
    startRoutine(loadMenu());
}

eng::Routine Preloader::loadMenu() {
    // The load is requested only after this delay, so the delay adds to the total loading time.
    co_await eng::seconds(kLoadDelaySeconds);
    std::shared_ptr<eng::AsyncLoad> load = eng::Engine::current().scenes().loadSceneAsync(kMenuScene);
    co_await eng::followOnLoadingBar(std::move(load), loadingSlider);
}

void Preloader::reflect(eng::Reflection<Preloader>& r) {
    r.field("loadingSlider", &Preloader::loadingSlider)
        .field("loadingScreen", &Preloader::loadingScreen)
        .field("ConsentScreen", &Preloader::ConsentScreen)
        .field("splashScreen", &Preloader::splashScreen)
        .method("AcceptConsent", &Preloader::AcceptConsent)
        .method("DeclineConsent", &Preloader::DeclineConsent)
        .method("OnPrivacyPolicy_Button", &Preloader::OnPrivacyPolicy_Button);
}

ENGINE_COMPONENT(Preloader);

}  // namespace game
