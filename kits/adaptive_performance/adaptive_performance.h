// AdaptivePerformance: the stand-in for a device maker's adaptive-performance service. It
// times every frame (real seconds) and, while its level-of-detail scaler is switched on,
// lowers the scene's detail when frames run slower than the target frame rate and raises it
// again as they recover. Only a device whose profile offers the service has it
// (DeviceInfo::adaptivePerformance): elsewhere Instance() is null. Main thread only.
#pragma once

#include <array>

#include "engine/core/engine.h"

namespace adaptive {

struct FrameTiming {
    float currentFrameTime = 0;  // real seconds of the last timed frame
    // Real seconds, the mean of the last kAveragedFrames frames; 0 before the first.
    float averageFrameTime = 0;
};

class PerformanceStatus {
public:
    static constexpr int kAveragedFrames = 20;

    const FrameTiming& frameTiming() const { return timing_; }
    // One frame's real duration; a duration of 0 or less is not a frame and is ignored.
    void addFrame(float realSeconds);

private:
    FrameTiming timing_;
    std::array<float, kAveragedFrames> recent_{};
    int count_ = 0;  // frames held in recent_, up to kAveragedFrames
    int next_ = 0;   // where the next frame goes
    float sum_ = 0;
};

// A scaler's switch and the range it scales within.
struct ScalerSettings {
    bool enabled = false;
    float minBound = 0.4f;  // lowest detail scale it goes to
    float maxBound = 1;     // full detail
};

// What the active loader of the service was set up with.
struct ProviderSettings {
    ScalerSettings lodScaler;  // the adaptive level-of-detail scaler
};

class AdaptivePerformance final : public eng::EngineSystem {
public:
    // How far the scale moves at each decision, and how often it decides (real seconds).
    static constexpr float kScaleStep = 0.1f;
    static constexpr float kDecisionIntervalSeconds = 0.5f;
    // The frame rate the scaler holds when the game leaves it to the platform.
    static constexpr int kDefaultTargetFrameRate = 30;

    // Made by install(); one per engine, which owns it.
    AdaptivePerformance();
    ~AdaptivePerformance() override;

    // Gives the running engine the service (once; a second call returns the same one).
    static AdaptivePerformance& install(eng::Engine& engine);
    // The running engine's service; null on a device without one.
    static AdaptivePerformance* Instance();

    // A service can be there and not running (it failed to start on this device).
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }

    PerformanceStatus& performanceStatus() { return status_; }
    // The active loader's settings; null when no loader is active.
    ProviderSettings* activeLoaderSettings() { return loaderActive_ ? &settings_ : nullptr; }
    void setLoaderActive(bool active) { loaderActive_ = active; }

    // The detail the level-of-detail scaler asks for, in [minBound, maxBound]; maxBound
    // while the scaler is off.
    float lodScale() const { return lodScale_; }

    // Times the frame that has just run its updates.
    void afterUpdate(float deltaSeconds) override;

private:
    void decideLodScale();

    bool active_ = true;
    bool loaderActive_ = true;
    PerformanceStatus status_;
    ProviderSettings settings_;
    float lodScale_ = 1;
    float sinceDecision_ = 0;
};

}  // namespace adaptive
