// Ads_Calling_Helper: the one door through which the game asks for ads. Every operation may
// be called at any moment on the main thread; each does nothing with the controller while no
// AdsController is live, and none blocks or reports success.
#pragma once

#include <functional>
#include <string>

namespace game {

class Ads_Calling_Helper {
public:
    Ads_Calling_Helper() = delete;

    static void ShowInterstitialStart();
    static void ShowTimeBaseInterstitial();
    // Shows the loaded interstitial exactly as ShowInterstitialStart does.
    static void ShowInterstitial();
    static void showAppOpen();
    // `Reward` runs later, on the main thread, once per reward the network reports; never
    // during this call. Sets the interstitial scheduler running whether or not a controller
    // exists.
    static void ShowRewardedVideo(std::function<void()> Reward);
    // Forwards to the controller's ShowRewardedInterstitialAd.
    static void ShowRewardedInterstitial(const std::string& reward);
    static void ShowMediumBanner();
    static void HideMediumBanner();
    static void DestroyMediumBanner();
    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
};

}  // namespace game
