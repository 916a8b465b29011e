/*
 * Compares the ad network's state with `held_` on each update and acts on the change alone,
 * freezing scaled time when an ad appears and releasing it when the ad goes.
 */
#include "game/level/full_screen_ad_hold.h"

#include "engine/core/time.h"
#include "kits/ads/ads.h"

namespace game {

void FullScreenAdHold::update() {
    const ads::Network* network = ads::Network::current();
    // A missing network counts as no ad, so it also ends a hold.
    const bool adOnScreen = network && network->showingFullScreen().has_value();
    if (adOnScreen && !held_) {
        held_ = true;
        // Saved before the scale is zeroed; a later read would return the hold's own 0.
        scaleBefore_ = eng::Time::timeScale();
        eng::Time::setTimeScale(0);
    } else if (!adOnScreen && held_) {
        held_ = false;
        if (eng::Time::timeScale() == 0) eng::Time::setTimeScale(scaleBefore_);
    }
}

}  // namespace game
