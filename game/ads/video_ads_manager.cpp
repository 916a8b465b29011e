/*
 * Claims the single instance and exposes the configuration and both calls to reflection; the calls
 * have empty bodies.
 */
#include "game/ads/video_ads_manager.h"

#include "engine/core/engine.h"
#include "engine/core/single_instance.h"

namespace game {

void VideoAdsManager::awake() {
    // Claimed in awake() rather than start(), so Instance is set and a copy is turned away without
    // waiting for a first frame.
    eng::claimSingleInstance(Instance, *this);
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
