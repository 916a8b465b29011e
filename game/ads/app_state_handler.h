// AppStateHandler: asks for an app-open ad each time the app comes back to the foreground,
// as the ad network's application-state notifier reports it. No duplicate check: every
// live handler listens and reacts. showMRectBanner: shows the medium rectangle for as long
// as its object is shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "kits/ads/ads.h"

namespace game {

class AppStateHandler : public eng::Component {
public:
    // The handler whose first frame came last.
    static inline eng::Ref<AppStateHandler> instance;

    static void reflect(eng::Reflection<AppStateHandler>& r);

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void OnAppStateChanged(ads::AppState state);
    int subscription_ = 0;  // 0 while not subscribed
};

class showMRectBanner : public eng::Component {
public:
    static void reflect(eng::Reflection<showMRectBanner>& r);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
