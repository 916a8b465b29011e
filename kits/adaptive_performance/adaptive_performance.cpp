/*
 * Turns measured frame times into one detail scale. After the updates, afterUpdate passes the
 * frame's real time to PerformanceStatus, which keeps a ring of recent frames and their running
 * sum. Once enough real time has gathered, decideLodScale compares the average with the target
 * frame time and moves the scale by one step within its bounds.
 */
#include "kits/adaptive_performance/adaptive_performance.h"

#include <algorithm>
#include <cassert>

#include "engine/services/services.h"

namespace adaptive {
namespace {

AdaptivePerformance* gInstance = nullptr;

}  // namespace

void PerformanceStatus::addFrame(float realSeconds) {
    // Written as a negation so that NaN is turned away too; once added, it would stay in the
    // running sum.
    if (!(realSeconds > 0)) return;
    // In a full ring next_ points at the oldest frame, so its time leaves the sum before the slot
    // is overwritten.
    if (count_ == kAveragedFrames) sum_ -= recent_[static_cast<std::size_t>(next_)];
    else ++count_;
    recent_[static_cast<std::size_t>(next_)] = realSeconds;
    sum_ += realSeconds;
    next_ = (next_ + 1) % kAveragedFrames;
    timing_.currentFrameTime = realSeconds;
    timing_.averageFrameTime = sum_ / static_cast<float>(count_);
}

AdaptivePerformance::AdaptivePerformance() {
    assert(!gInstance && "one adaptive-performance service per engine");
    gInstance = this;
}

AdaptivePerformance::~AdaptivePerformance() {
    gInstance = nullptr;
}

AdaptivePerformance& AdaptivePerformance::install(eng::Engine& engine) {
    return engine.system<AdaptivePerformance>();
}

AdaptivePerformance* AdaptivePerformance::Instance() {
    return gInstance;
}

void AdaptivePerformance::afterUpdate(float /*deltaSeconds*/) {
    if (!active_) return;
    const float real = eng::Time::unscaledDeltaTime();
    status_.addFrame(real);
    sinceDecision_ += real;
    if (sinceDecision_ >= kDecisionIntervalSeconds) {
        sinceDecision_ = 0;
        decideLodScale();
    }
}

// A little slower than the target steps the detail down; comfortably faster steps it back
// up, so the scale settles instead of swinging at the edge.
void AdaptivePerformance::decideLodScale() {
    const ScalerSettings& lod = settings_.lodScaler;
    if (!lod.enabled) {
        lodScale_ = lod.maxBound;
        return;
    }
    int target = eng::Services::exists() ? eng::Services::current().quality().targetFrameRate() : 0;
    if (target <= 0) target = kDefaultTargetFrameRate;
    const float targetFrameTime = 1.0f / static_cast<float>(target);
    const float average = status_.frameTiming().averageFrameTime;
    // At the default 30 frames per second the target is 33.3 ms: an average above 35 ms steps
    // down, one below about 28.3 ms steps up, and between them the scale stays put.
    if (average > targetFrameTime * 1.05f) lodScale_ -= kScaleStep;
    else if (average < targetFrameTime * 0.85f) lodScale_ += kScaleStep;
    lodScale_ = std::clamp(lodScale_, lod.minBound, lod.maxBound);
}

}  // namespace adaptive
