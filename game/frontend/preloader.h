// Preloader: the start-up scene's controller. Splash for a fixed time, then the game's own
// consent screen until the player has accepted once, then a loading screen whose bar
// follows the background load of the main menu. Re-arms the menu's once-per-launch start
// interstitial. Not the ad network's consent flow, which runs on its own.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class Preloader : public eng::Component {
public:
    static constexpr const char* kMenuScene = "MainMenu";
    // Scaled seconds the splash stays, and the loading screen waits before the load starts.
    static constexpr float kSplashSeconds = 10;
    static constexpr float kLoadDelaySeconds = 3;

    eng::Ref<eng::Slider> loadingSlider;  // 0 to 1
    eng::Ref<eng::SceneObject> loadingScreen;
    eng::Ref<eng::SceneObject> ConsentScreen;
    eng::Ref<eng::SceneObject> splashScreen;

    // Bound to the consent screen's buttons. Both answers lead to the same loading screen.
    void AcceptConsent();
    void DeclineConsent();
    // Opens the button's address; the consent screen stays.
    void OnPrivacyPolicy_Button(const std::string& url);

    static void reflect(eng::Reflection<Preloader>& r);

protected:
    void start() override;

private:
    void answerConsent(int consent);
    void beginLoading();
    eng::Routine startUp();
    eng::Routine loadMenu();

    // A second press while the load is under way starts nothing more.
    bool loading_ = false;
};

}  // namespace game
