#include "game/ads/video_ads_manager.h"

#include "engine/core/engine.h"

namespace game {

void VideoAdsManager::awake() {
    if (Instance && Instance != this) {
        eng::destroy(&gameObject());
        return;
    }
    Instance = this;
    gameObject().dontDestroyOnLoad();
}

void VideoAdsManager::ShowVideoAd() {}

void VideoAdsManager::ShowRewardedVideoAd() {}

void VideoAdsManager::reflect(eng::Reflection<VideoAdsManager>& r) {
    r.field("isVideoWatched", &VideoAdsManager::isVideoWatched)
        .field("isVideoReady", &VideoAdsManager::isVideoReady)
        .field("androidGameID", &VideoAdsManager::androidGameID)
        .field("enableTestMode", &VideoAdsManager::enableTestMode)
        .method("ShowVideoAd", &VideoAdsManager::ShowVideoAd)
        .method("ShowRewardedVideoAd", &VideoAdsManager::ShowRewardedVideoAd);
}

ENGINE_COMPONENT(VideoAdsManager);

}  // namespace game
