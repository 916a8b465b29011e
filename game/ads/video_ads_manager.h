// VideoAdsManager: the place of a second, video-only ad network beside AdsController. It
// keeps that network's configuration and shows nothing: the game ships no client for it,
// and every ad the player sees comes from AdsController.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace game {

class VideoAdsManager : public eng::Component {
public:
    // The first manager; later copies destroy their object at creation.
    static inline eng::Ref<VideoAdsManager> Instance;

    bool isVideoWatched = false;
    bool isVideoReady = false;
    std::string androidGameID = "5150731";  // the second network's game, Android build
    bool enableTestMode = false;

    // Without a client of the second network these show nothing.
    void ShowVideoAd();
    void ShowRewardedVideoAd();

    static void reflect(eng::Reflection<VideoAdsManager>& r);

protected:
    void awake() override;
};

}  // namespace game
