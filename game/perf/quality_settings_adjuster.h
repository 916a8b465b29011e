// QualitySettingsAdjuster: keeps the game playable on weak phones. It picks the graphics
// quality from the device's memory (stricter for two phone brands) within the player's
// setting, fixes the frame pacing, measures the frame rate and shows it, and in mission
// scenes lowers the screen resolution in up to four steps (90, 80, 70 and 60 percent of the
// native size) while the frame rate stays below 20. The native and the lowered sizes live in
// preference keys, so the next mission starts lowered and the menu at the native size. On a
// desktop it only measures and shows: the window's own options rule its size and pacing.
// Each scene has its own.
#pragma once

#include <array>

#include "engine/core/reflection.h"
#include "engine/services/device.h"
#include "engine/ui/widgets.h"

namespace game {

class QualitySettingsAdjuster : public eng::Component {
public:
    enum class SceneType { Mainmenu = 0, Gameplay = 1 };

    static constexpr float kLowFrameRate = 20;
    // Percent of the native size at steps 0 to 3; whole numbers keep the sizes exact.
    static constexpr std::array<int, 4> kStepPercent{90, 80, 70, 60};
    static constexpr int kStepCount = static_cast<int>(kStepPercent.size());
    static constexpr float kFixedStepSeconds = 0.0334f;
    static constexpr int kTargetFrameRate = 600;
    // The profile's quality setting at or above which the device's best level is used.
    static constexpr int kDeviceBestSetting = 3;

    SceneType thisSceneType = SceneType::Mainmenu;
    float currentFrameRate = 0;  // average of the last measured interval
    float timerForFPS_Low = 0;   // seconds of low rate before each step
    eng::Ref<eng::Text> frameRateText;
    float updateRate = 1;  // measuring intervals per second
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    int counter = 0;    // next step, 0 to 3; 4 once every step is taken
    float timer = 0;    // seconds at a low rate since the last step
    float screenWidth = 0;   // the native size, as first recorded
    float screenHeight = 0;
    int RAM = 0;  // megabytes

    // The level the device's memory and name allow (0 to 2), for a device that is not a
    // desktop.
    static int memoryQualityLevel(const eng::DeviceInfo& device);

    // For controls.
    void UseOptimalResolution();
    void UseOriginalResolution();
    void QualityChange();
    void ResetTimeLeft();

    static void reflect(eng::Reflection<QualitySettingsAdjuster>& r);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void loadNativeSize();
    void closeInterval();
    void takeResolutionStep();
    void applyQualityRule();
    // Switches the screen (full screen); a stored size below 1 pixel is refused and logged.
    void switchTo(int width, int height);
    bool lowersResolution() const { return thisSceneType == SceneType::Gameplay && !desktop_; }

    bool desktop_ = false;
    bool measured_ = false;       // an interval after the first has closed
    bool firstIntervalOpen_ = true;
    bool settingSeen_ = false;
    int lastSetting_ = 0;  // the player's setting as a whole level
    int memoryLevel_ = 0;
};

}  // namespace game
