/*
 * Stores display and quality settings as plain values that the getters in the header hand back.
 * The display setters and the vertical sync setter assert on a bad value, while the quality level
 * is corrected and logged instead.
 */
#include "engine/services/screen.h"

#include <algorithm>
#include <cassert>

#include "engine/services/log.h"

namespace eng {

Screen::Screen(const DeviceInfo& device)
    : width_(device.screenWidth),
      height_(device.screenHeight),
      fullScreen_(device.deviceType != DeviceType::Desktop) {}

void Screen::setResolution(int width, int height, bool fullScreen) {
    assert(width >= 1 && height >= 1);
    width_ = width;
    height_ = height;
    fullScreen_ = fullScreen;
}

// The ascending order lets the front element alone prove that each rate is at least 1. The checks
// must come before the move, which takes the list's contents.
void Screen::setRefreshRates(std::vector<int> supportedHz, int currentHz) {
    assert(!supportedHz.empty() && supportedHz.front() >= 1);
    assert(std::is_sorted(supportedHz.begin(), supportedHz.end()));
    assert(std::find(supportedHz.begin(), supportedHz.end(), currentHz) != supportedHz.end());
    supportedRefreshRatesHz_ = std::move(supportedHz);
    currentRefreshRateHz_ = currentHz;
}

void Screen::setSleepTimeout(int timeout) {
    assert(timeout >= 1 || timeout == kNeverSleep || timeout == kSystemSetting);
    sleepTimeout_ = timeout;
}

const std::vector<std::string>& Quality::levelNames() {
    static const std::vector<std::string> kNames = {"Very Low", "Low",       "Medium",
                                                    "High",     "Very High", "Ultra"};
    return kNames;
}

void Quality::setQualityLevel(int level, bool applyExpensiveChanges) {
    // With six level names the range is 0 to 5, so 7 becomes 5 and -3 becomes 0. The clamped value
    // is also what makes the name lookup in the warning stay in bounds.
    int clamped = std::clamp(level, 0, levelCount() - 1);
    if (clamped != level) {
        Log::warning("Quality: there is no quality level " + std::to_string(level) + "; using " +
                     std::to_string(clamped) + " (" + levelNames()[clamped] + ")");
    }
    level_ = clamped;
    expensiveChangesApplied_ = applyExpensiveChanges;
}

void Quality::setVSyncCount(int count) {
    assert(count >= 0 && count <= kMaxVSyncCount);
    vSyncCount_ = count;
}

}  // namespace eng
