/*
 * Checks a screen's starting state against each device preset, and the clamping of quality levels
 * together with its warning.
 */
#include "engine/services/screen.h"

#include <gtest/gtest.h>

#include "engine/services/log.h"

namespace eng {
namespace {

TEST(ScreenTest, StartsAtTheDeviceResolutionFullScreenExceptOnDesktops) {
    for (const std::string& preset : deviceProfilePresetNames()) {
        DeviceInfo device;
        std::string error;
        // Stops at a preset that fails to load, since the comparisons below need its values.
        ASSERT_TRUE(loadDeviceProfile(preset, device, error));
        Screen screen(device);
        EXPECT_EQ(screen.width(), device.screenWidth) << preset;
        EXPECT_EQ(screen.height(), device.screenHeight) << preset;
        EXPECT_EQ(screen.fullScreen(), device.deviceType != DeviceType::Desktop) << preset;
        EXPECT_EQ(screen.sleepTimeout(), Screen::kSystemSetting);
    }
}

TEST(QualityTest, LevelsOutsideTheListAreClampedAndLogged) {
    struct Case {
        int requested;
        int expected;
        bool logged;
    };
    const int top = Quality::levelCount() - 1;
    for (Case c : {Case{0, 0, false}, Case{top, top, false}, Case{-1, 0, true}, Case{top + 1, top, true},
                   Case{1000, top, true}}) {
        // The capture and the quality object are made anew per case, so an earlier warning cannot
        // satisfy this case's check.
        LogCapture log;
        Quality quality;
        // The flag starts as true, so passing false lets the last check show that it was stored.
        quality.setQualityLevel(c.requested, false);
        EXPECT_EQ(quality.qualityLevel(), c.expected) << c.requested;
        EXPECT_EQ(log.contains("no quality level " + std::to_string(c.requested)), c.logged) << c.requested;
        EXPECT_FALSE(quality.expensiveChangesApplied());
    }
}

}  // namespace
}  // namespace eng
