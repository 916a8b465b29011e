#include "game/analytics/analytics_bootstrap.h"

#include <utility>
#include <vector>

#include "engine/core/owned_call.h"
#include "engine/services/log.h"
#include "game/kestrel/event_log.h"
#include "game/kestrel/routines.h"

namespace game {

ENGINE_COMPONENT(AnalyticsBootstrap);

namespace {

// A burst of queued names goes out this far apart, in real seconds, so a pause does not
// hold it back.
constexpr float kDrainStepSeconds = 0.1f;

// The sample events' fractional values are the game's 32-bit floats; the SDK takes them
// widened, so dashboards see 0.4000000059604645, not 0.4.
constexpr float kProgressPercent = 0.4f;
constexpr float kLevelUpHitAccuracy = 3.14f;

// Without an SDK (a test or tool that made none) there is nowhere to send: nothing happens.
analytics::Sdk* sdk() {
    return analytics::Sdk::current();
}

}  // namespace

void AnalyticsBootstrap::awake() {
    Singleton::awake();
    if (!isInstance()) return;
    logEvents = {};
    analytics::Sdk* analyticsSdk = sdk();
    if (!analyticsSdk) return;
    // The check may end after this bootstrap is gone (its scene torn down with the engine).
    analyticsSdk->checkAndFixDependencies(
        eng::onMainThread(*this, [](AnalyticsBootstrap& bootstrap, analytics::DependencyStatus status) {
            bootstrap.onDependenciesChecked(status);
        }));
}

void AnalyticsBootstrap::onDestroy() {
    // A copy that left at creation never queued anything.
    if (!analyticsInitialized) return;
    while (!logEvents.empty()) sendFirstQueued();
}

void AnalyticsBootstrap::onDependenciesChecked(analytics::DependencyStatus status) {
    dependencyStatus = status;
    if (status == analytics::DependencyStatus::Available) {
        InitializeAnalytics();
        return;
    }
    eng::Log::error(std::string("Could not resolve all analytics dependencies: ") +
                    analytics::dependencyStatusName(status));
}

void AnalyticsBootstrap::InitializeAnalytics() {
    DebugLog("Enabling data collection.");
    if (analytics::Sdk* analyticsSdk = sdk()) analyticsSdk->setAnalyticsCollectionEnabled(true);
    InitSuccessful = true;
    DebugLog("Set user properties.");
    analyticsInitialized = true;
    AnalyticsLogin();
    flushQueue();
}

void AnalyticsBootstrap::LogEvent(const std::string& info) {
    logEvents.push_back(info);
    DebugLog(info);
    if (analyticsInitialized) flushQueue();
}

void AnalyticsBootstrap::LogEvent(const std::string& info, const std::string& parameterName,
                                  std::int32_t parameterValue) {
    if (analytics::Sdk* analyticsSdk = sdk())
        analyticsSdk->logEvent(info, parameterName, std::int64_t{parameterValue});
}

void AnalyticsBootstrap::sendFirstQueued() {
    if (logEvents.empty()) return;
    std::string name = std::move(logEvents.front());
    logEvents.pop_front();
    if (analytics::Sdk* analyticsSdk = sdk()) analyticsSdk->logEvent(name);
}

void AnalyticsBootstrap::flushQueue() {
    if (logEvents.size() < 2) {
        sendFirstQueued();
        return;
    }
    // Each burst gets a loop of its own; loops that meet on one queue share it, and one
    // that wakes to an empty queue sends nothing. Run by this component, the loop cannot
    // outlive the queue it drains.
    Kestrel::RoutineStatic::WaitLoop(
        *this, [this] { sendFirstQueued(); }, [this] { return logEvents.empty(); }, kDrainStepSeconds,
        /*realTime=*/true);
}

void AnalyticsBootstrap::DebugLog(const std::string& s) {
    if (!IsLogEnabled) return;
    // The event log is a diagnostic aid: a file that cannot be written must not stop the
    // events themselves, so the failure goes to the engine's log and the caller goes on.
    if (KestrelLog::LogResult written = KestrelLog::Logger::Log(*this, s); !written)
        eng::Log::error(written.error);
}

void AnalyticsBootstrap::AnalyticsLogin() {
    DebugLog("Logging a login event.");
    if (analytics::Sdk* analyticsSdk = sdk()) analyticsSdk->logEvent(analytics::kEventLogin);
}

void AnalyticsBootstrap::AnalyticsProgress() {
    DebugLog("Logging a progress event.");
    if (analytics::Sdk* analyticsSdk = sdk())
        analyticsSdk->logEvent("progress", "percent", static_cast<double>(kProgressPercent));
}

void AnalyticsBootstrap::AnalyticsScore() {
    DebugLog("Logging a post-score event.");
    if (analytics::Sdk* analyticsSdk = sdk())
        analyticsSdk->logEvent(analytics::kEventPostScore, analytics::kParameterScore, std::int64_t{42});
}

void AnalyticsBootstrap::AnalyticsGroupJoin() {
    DebugLog("Logging a group join event.");
    if (analytics::Sdk* analyticsSdk = sdk())
        analyticsSdk->logEvent(analytics::kEventJoinGroup, analytics::kParameterGroupId,
                               std::string_view("spoon_welders"));
}

void AnalyticsBootstrap::AnalyticsLevelUp() {
    DebugLog("Logging a level up event.");
    analytics::Sdk* analyticsSdk = sdk();
    if (!analyticsSdk) return;
    analyticsSdk->logEvent(analytics::kEventLevelUp,
                           std::vector<analytics::Parameter>{
                               {analytics::kParameterLevel, std::int64_t{5}},
                               {analytics::kParameterCharacter, std::string("mrspoon")},
                               {"hit_accuracy", static_cast<double>(kLevelUpHitAccuracy)},
                           });
}

void AnalyticsBootstrap::ResetAnalyticsData() {
    DebugLog("Reset analytics data.");
    if (analytics::Sdk* analyticsSdk = sdk()) analyticsSdk->resetAnalyticsData();
}

void AnalyticsBootstrap::reflect(eng::Reflection<AnalyticsBootstrap>& r) {
    r.field("dependencyStatus", &AnalyticsBootstrap::dependencyStatus)
        .field("analyticsInitialized", &AnalyticsBootstrap::analyticsInitialized)
        .field("IsLogEnabled", &AnalyticsBootstrap::IsLogEnabled)
        .field("InitSuccessful", &AnalyticsBootstrap::InitSuccessful)
        .method("LogEvent",
                static_cast<void (AnalyticsBootstrap::*)(const std::string&)>(&AnalyticsBootstrap::LogEvent))
        .method("AnalyticsLogin", &AnalyticsBootstrap::AnalyticsLogin)
        .method("AnalyticsProgress", &AnalyticsBootstrap::AnalyticsProgress)
        .method("AnalyticsScore", &AnalyticsBootstrap::AnalyticsScore)
        .method("AnalyticsGroupJoin", &AnalyticsBootstrap::AnalyticsGroupJoin)
        .method("AnalyticsLevelUp", &AnalyticsBootstrap::AnalyticsLevelUp)
        .method("ResetAnalyticsData", &AnalyticsBootstrap::ResetAnalyticsData);
}

}  // namespace game
