// Screen and Quality: the display's resolution, full-screen flag, refresh rates and sleep
// timeout, and the quality level, vertical sync and target frame rate the game chooses.
// Plain state that the game sets and tests read; headless, nothing here drives a display.
#pragma once

#include <string>
#include <vector>

#include "engine/services/device.h"

namespace eng {

class Screen {
public:
    // Special values of sleepTimeout; any other value is seconds of inactivity.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    static constexpr int kDefaultRefreshRateHz = 60;

    // Starts at the device's resolution at 60 Hz; full screen except on desktops.
    explicit Screen(const DeviceInfo& device = DeviceInfo{});

    // Pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    bool fullScreen() const { return fullScreen_; }
    // Width and height at least 1.
    void setResolution(int width, int height, bool fullScreen);
    void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }

    // Hertz. Stands in for the display: the rates it offers (ascending, each at least 1)
    // and the one it runs at, which must be among them.
    int currentRefreshRate() const { return currentRefreshRateHz_; }
    const std::vector<int>& supportedRefreshRates() const { return supportedRefreshRatesHz_; }
    void setRefreshRates(std::vector<int> supportedHz, int currentHz);

    int sleepTimeout() const { return sleepTimeout_; }
    // Seconds (at least 1), kNeverSleep or kSystemSetting.
    void setSleepTimeout(int timeout);

private:
    int width_;
    int height_;
    bool fullScreen_;
    int currentRefreshRateHz_ = kDefaultRefreshRateHz;
    std::vector<int> supportedRefreshRatesHz_{kDefaultRefreshRateHz};
    int sleepTimeout_ = kSystemSetting;
};

class Quality {
public:
    // Levels are indices into levelNames(), lowest first.
    static constexpr int kDefaultLevel = 2;  // "Medium": where a phone starts
    // The platform's own rate (30 on phones); any other value is frames per second.
    static constexpr int kPlatformDefaultFrameRate = -1;
    static constexpr int kMaxVSyncCount = 4;

    // "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
    static const std::vector<std::string>& levelNames();
    static int levelCount() { return static_cast<int>(levelNames().size()); }

    int qualityLevel() const { return level_; }
    // A level outside the list (say, saved by another build) is clamped into it and
    // logged as a warning. applyExpensiveChanges is kept for the renderer to read; headless
    // it changes nothing else.
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    bool expensiveChangesApplied() const { return expensiveChangesApplied_; }

    // Vertical blanks per frame, 0 (off) to kMaxVSyncCount.
    int vSyncCount() const { return vSyncCount_; }
    void setVSyncCount(int count);

    int targetFrameRate() const { return targetFrameRate_; }
    // Frames per second, or kPlatformDefaultFrameRate; 0 and below also mean the default.
    void setTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }

private:
    int level_ = kDefaultLevel;
    bool expensiveChangesApplied_ = true;
    int vSyncCount_ = 0;
    int targetFrameRate_ = kPlatformDefaultFrameRate;
};

}  // namespace eng
