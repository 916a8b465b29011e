// AnalyticsBootstrap: starts the analytics SDK (dependency check, collection on, a login
// event) and forwards event names to it. Names that come before the SDK is ready wait in a
// queue and go out in order once it is; a burst drains 0.1 s of real time apart.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/reflection.h"
#include "game/kestrel/singleton.h"
#include "kits/analytics/analytics.h"

namespace game {

class AnalyticsBootstrap : public Kestrel::Singleton<AnalyticsBootstrap> {
public:
    analytics::DependencyStatus dependencyStatus = analytics::DependencyStatus::UnavailableOther;
    bool analyticsInitialized = false;
    std::deque<std::string> logEvents;
    bool IsLogEnabled = true;
    bool InitSuccessful = false;

    void awake() override;
    // What is still queued goes out at once: there are no frames left to space it.
    void onDestroy() override;

    void LogEvent(const std::string& info);
    // Straight to the SDK with one integer parameter: no queue, no readiness test.
    void LogEvent(const std::string& info, const std::string& parameterName, std::int32_t parameterValue);
    void DebugLog(const std::string& s);
    void AnalyticsLogin();
    void AnalyticsProgress();
    void AnalyticsScore();
    void AnalyticsGroupJoin();
    void AnalyticsLevelUp();
    void ResetAnalyticsData();

    static void reflect(eng::Reflection<AnalyticsBootstrap>& r);

private:
    // The dependency check's continuation, on the main thread.
    void onDependenciesChecked(analytics::DependencyStatus status);
    void InitializeAnalytics();
    void flushQueue();
    // Takes the first queued name out and sends it; nothing when the queue is empty.
    void sendFirstQueued();
};

}  // namespace game
