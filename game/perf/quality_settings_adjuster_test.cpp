/*
 * Plays whole scenes of the adjuster on simulated devices: a test sets the device, preference keys
 * or frame rate, runs the engine for some frames or seconds, then reads back the screen, the
 * quality service, the keys and the adjuster's fields. The fixture's engine runs at 16 frames per
 * second, below the 20 that counts as slow, so a mission on a phone loses resolution unless a test
 * speeds it up or pauses it. Keys and device have to be set before makeAdjuster, because waking
 * the adjuster already reads the stored sizes and switches the screen. One test can pass through
 * several scenes, which share the same keys and screen.
 */
#include "game/perf/quality_settings_adjuster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

using SceneType = QualitySettingsAdjuster::SceneType;

// The defaults give quality level 1: 4096 MB under a name that has no stricter limits. The upright
// 1080x2400 screen divides evenly at the four steps, for example 90 percent is exactly 972x2160.
eng::DeviceInfo phone(int memoryMB = 4096, const char* name = "Phone",
                      eng::DeviceType type = eng::DeviceType::Handheld) {
    eng::DeviceInfo device;
    device.systemMemorySizeMB = memoryMB;
    device.deviceName = name;
    device.deviceType = type;
    device.screenWidth = 1080;
    device.screenHeight = 2400;
    return device;
}

// Holds one set of services and one engine per test. makeAdjuster and leave stand for entering and
// ending a scene, so what a later adjuster finds has come through the keys, the screen or the
// profile.
class QualitySettingsAdjusterTest : public testing::Test {
protected:
    // An adjuster as a scene gives it: fields set before it wakes.
    QualitySettingsAdjuster& makeAdjuster(SceneType type, float lowSeconds = 5) {
        // The object is switched off before the component is added, so the adjuster does not wake
        // with default fields. Switching it on at the end wakes it at once, and several tests
        // check the screen size straight after this call, with no frame run.
        eng::SceneObject& object = eng::SceneObject::create("QualitySettingsAdjuster");
        object.setActive(false);
        QualitySettingsAdjuster& adjuster = object.addComponent<QualitySettingsAdjuster>();
        adjuster.thisSceneType = type;
        adjuster.timerForFPS_Low = lowSeconds;
        adjuster.frameRateText = &eng::SceneObject::create("FrameRateText").addComponent<eng::Text>();
        object.setActive(true);
        return adjuster;
    }
    // A scene that ends, taking its adjuster with it.
    void leave(QualitySettingsAdjuster& adjuster) {
        eng::destroy(&adjuster.gameObject());
        engine.frame();
    }
    std::string screenSize() {
        eng::Screen& s = services.screen();
        return std::to_string(s.width()) + "x" + std::to_string(s.height());
    }

    // The order of these three members matters: services takes data.path() while it is built, and
    // members are destroyed in reverse, so the folder outlasts both the services and the engine.
    eng::ScratchFolder data;
    eng::Services services{data.path(), phone()};
    eng::Engine engine{{.framesPerSecond = 16}};  // slow, and exact in binary
};

TEST(QualityTable, LevelFollowsMemoryWithStricterLimitsForTwoBrands) {
    struct Case {
        int memoryMB;
        const char* name;
        int level;
    };
    // Pairs of neighbours pin the limits. A plain phone passes from level 0 to 1 between 3072 and
    // 3073 MB and from 1 to 2 at 5120, while "Redmi" still gets 0 at 4096 and reaches 1 at 4097.
    // "Redmi Note" and "redmi" get the plain phone's 1 at 4096, so the name must match whole and
    // in the same case.
    for (const Case& c : {Case{3072, "Phone", 0}, Case{3073, "Phone", 1}, Case{4096, "Phone", 1},
                          Case{5119, "Phone", 1}, Case{5120, "Phone", 2}, Case{4096, "Redmi", 0},
                          Case{4097, "Redmi", 1}, Case{6144, "Redmi", 2}, Case{4096, "INFINIX", 0},
                          Case{4096, "Redmi Note", 1}, Case{4096, "redmi", 1}}) {
        EXPECT_EQ(QualitySettingsAdjuster::memoryQualityLevel(phone(c.memoryMB, c.name)), c.level)
            << c.memoryMB << " MB " << c.name;
    }
}

TEST_F(QualitySettingsAdjusterTest, FirstFrameSetsPacingAndTheMemoryLevelWithoutExpensiveChanges) {
    // 3073 MB is one above the level 0 limit, so the expected level is 1.
    services.setDevice(phone(3073));
    makeAdjuster(SceneType::Mainmenu);
    engine.frame();
    EXPECT_EQ(services.quality().qualityLevel(), 1);
    EXPECT_FALSE(services.quality().expensiveChangesApplied());
    EXPECT_EQ(services.quality().vSyncCount(), 0);
    EXPECT_EQ(services.quality().targetFrameRate(), QualitySettingsAdjuster::kTargetFrameRate);
    EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime(), 0.0334f);
    EXPECT_TRUE(services.screen().fullScreen());
}

TEST_F(QualitySettingsAdjusterTest, FirstLaunchRecordsTheNativeSizeOnce) {
    services.screen().setResolution(1080, 2400, false);
    leave(makeAdjuster(SceneType::Mainmenu));
    EXPECT_EQ(Prefs::get(Prefs::OriginalResolutionWidth), 1080);
    EXPECT_EQ(Prefs::get(Prefs::OriginalResolutionHeight), 2400);
    EXPECT_EQ(Prefs::get(Prefs::GotOriginals), 1);
    // The screen is now smaller than the recorded size. With GotOriginals already 1 the second
    // adjuster must keep the record; taking 720x1600 as native would make every later step a
    // percentage of an already lowered size.
    services.screen().setResolution(720, 1600, true);
    QualitySettingsAdjuster& menu = makeAdjuster(SceneType::Mainmenu);
    EXPECT_EQ(Prefs::get(Prefs::OriginalResolutionWidth), 1080);
    EXPECT_EQ(menu.screenWidth, 1080);
    EXPECT_EQ(screenSize(), "1080x2400") << "the menu returns to the native size";
}

TEST_F(QualitySettingsAdjusterTest, SlowMissionStepsDownFourTimesThenStops) {
    QualitySettingsAdjuster& mission = makeAdjuster(SceneType::Gameplay, 5);
    // The first second holds the load frame and is not believed; from the second measured
    // second on, five slow seconds take each step.
    engine.runFor(6.5);
    EXPECT_EQ(screenSize(), "1080x2400");
    // The text is the device's memory in megabytes, then the measured frame rate.
    EXPECT_EQ(mission.frameRateText->text, "4096 : 16");
    struct Step {
        double after;  // seconds from the last check
        const char* size;
        int record;
    };
    // Sizes are percentages of the native size, not of the previous step: 80 percent of 1080x2400
    // is 864x1920, whereas 80 percent of 972x2160 would be smaller. The record is the value of the
    // counter key, which reads 1 after both the first and the second step.
    for (const Step& step : {Step{1, "972x2160", 1}, Step{5, "864x1920", 1}, Step{5, "756x1680", 2},
                             Step{5, "648x1440", 3}}) {
        engine.runFor(step.after);
        EXPECT_EQ(screenSize(), step.size);
        EXPECT_TRUE(services.screen().fullScreen());
        EXPECT_EQ(std::to_string(Prefs::get(Prefs::ScreenResolutionWidth)) + "x" +
                      std::to_string(Prefs::get(Prefs::ScreenResolutionHeight)),
                  step.size);
        EXPECT_EQ(Prefs::get(Prefs::ScreenResolutionCounter), step.record) << step.size;
    }
    // Twenty slow seconds would be enough for further steps at five seconds apiece. The counter
    // has reached kStepCount, so the size stays at 60 percent.
    engine.runFor(20);
    EXPECT_EQ(screenSize(), "648x1440");
    EXPECT_EQ(mission.counter, 4);
}

TEST_F(QualitySettingsAdjusterTest, NextMissionResumesLoweredTheMenuRestoresAndAStoredStepIsClamped) {
    Prefs::set(Prefs::OriginalResolutionWidth, 1080);
    Prefs::set(Prefs::OriginalResolutionHeight, 2400);
    Prefs::set(Prefs::GotOriginals, 1);
    Prefs::set(Prefs::ScreenResolutionWidth, 864);
    Prefs::set(Prefs::ScreenResolutionHeight, 1920);
    struct Case {
        int stored;
        int counter;
    };
    // The size comes from the stored width and height, not from the counter: all four cases open
    // at 864x1920. The counter decides which step is next and is held within 0 to 4, so 9 becomes
    // 4 (no steps left) and -3 becomes 0.
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{9, 4}, Case{-3, 0}}) {
        Prefs::set(Prefs::ScreenResolutionCounter, c.stored);
        QualitySettingsAdjuster& mission = makeAdjuster(SceneType::Gameplay);
        EXPECT_EQ(screenSize(), "864x1920");
        EXPECT_EQ(mission.counter, c.counter) << c.stored;
        leave(mission);
        // The menu goes back to the native size but must leave the lowered size in its keys, since
        // the next round expects 864x1920 again without storing it anew.
        leave(makeAdjuster(SceneType::Mainmenu));
        EXPECT_EQ(screenSize(), "1080x2400");
    }
}

TEST_F(QualitySettingsAdjusterTest, SlowSecondsCountOnlyWhileUnbrokenAndASlowLoadIsNotBelieved) {
    QualitySettingsAdjuster& mission = makeAdjuster(SceneType::Gameplay, 5);
    engine.setFramesPerSecond(4);  // a slow load: the first interval
    engine.runFor(1);
    engine.setFramesPerSecond(32);
    // Two seconds, so that at least one full one-second interval is measured at 32 whatever point
    // the running interval had reached.
    engine.runFor(2);
    EXPECT_EQ(mission.timer, 0);
    EXPECT_EQ(mission.frameRateText->text, "4096 : 32");
    // Four slow seconds, a recovery, four slow seconds again: never five in a row.
    for (int round = 0; round < 3; ++round) {
        engine.setFramesPerSecond(16);
        engine.runFor(4);
        engine.setFramesPerSecond(32);
        engine.runFor(2);
        // Three rounds add up to twelve slow seconds, well over the limit of 5, so a timer that
        // kept its value through the recoveries would have taken a step.
        EXPECT_EQ(mission.timer, 0);
    }
    EXPECT_EQ(screenSize(), "1080x2400");
    EXPECT_FALSE(Prefs::has(Prefs::ScreenResolutionCounter));
}

TEST_F(QualitySettingsAdjusterTest, APausedGameMeasuresNothingAndTakesNoStep) {
    QualitySettingsAdjuster& mission = makeAdjuster(SceneType::Gameplay, 5);
    engine.runFor(3);
    const int framesBefore = mission.frames;
    const float timerBefore = mission.timer;
    eng::Time::setTimeScale(0);
    engine.runFor(20);
    // With the time scale at 0 a frame lasts zero game seconds, and a rate got by dividing by it
    // would turn accum infinite or NaN and spoil the averages that follow.
    EXPECT_TRUE(std::isfinite(mission.accum));
    EXPECT_EQ(mission.frames, framesBefore);
    EXPECT_EQ(mission.timer, timerBefore);
    EXPECT_EQ(screenSize(), "1080x2400");
}

TEST_F(QualitySettingsAdjusterTest, QualityChangeReturnsToTheNativeSizeAndStartsTheStepsAfresh) {
    QualitySettingsAdjuster& mission = makeAdjuster(SceneType::Gameplay, 5);
    // Thirteen seconds cover the disbelieved first interval and two steps, 972x2160 and then
    // 864x1920.
    engine.runFor(13);
    ASSERT_EQ(screenSize(), "864x1920");
    mission.QualityChange();
    EXPECT_EQ(screenSize(), "1080x2400");
    EXPECT_FALSE(Prefs::has(Prefs::ScreenResolutionWidth));
    EXPECT_FALSE(Prefs::has(Prefs::ScreenResolutionCounter));
    EXPECT_EQ(mission.counter, 0);
    EXPECT_EQ(mission.timer, 0);
    // Shorter than the 6.5 seconds that pass without a step at the start of a mission: the
    // first-interval exception belongs to the scene's load and is not repeated after
    // QualityChange.
    engine.runFor(5.5);
    EXPECT_EQ(screenSize(), "972x2160") << "the steps start again from the first";
}

TEST_F(QualitySettingsAdjusterTest, LevelIsTheLowerOfThePlayersSettingAndTheDevicesAndFollowsItsChanges) {
    // 6144 MB allows level 2, so settings of 3 and 5 both end at 2 and a setting of 0 ends at 0.
    services.setDevice(phone(6144));
    SaveManager& store = eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    makeAdjuster(SceneType::Gameplay, 5);
    engine.frame();
    EXPECT_EQ(services.quality().qualityLevel(), 2) << "a fresh profile's 3 is the device's best";
    engine.runFor(8);
    ASSERT_EQ(screenSize(), "972x2160");
    // The menu's slider writes the profile and sets the level itself; the rule follows.
    store.state.quality = 5;
    // Puts the level above what the device allows, so the 2 expected after the next frame shows
    // that the adjuster applied its rule again.
    services.quality().setQualityLevel(5);
    engine.frame();
    EXPECT_EQ(services.quality().qualityLevel(), 2);
    EXPECT_EQ(screenSize(), "1080x2400") << "a changed setting starts the resolution afresh";
    store.state.quality = 0;
    engine.frame();
    EXPECT_EQ(services.quality().qualityLevel(), 0);
}

TEST_F(QualitySettingsAdjusterTest, OnADesktopItOnlyMeasuresAndShows) {
    // On a phone 2048 MB would give level 0, and thirty seconds at 16 frames per second would take
    // all four steps. Here level, size, pacing and keys must stay as set above.
    services.setDevice(phone(2048, "Desktop", eng::DeviceType::Desktop));
    services.screen().setResolution(1280, 720, false);
    services.quality().setQualityLevel(4);
    services.quality().setTargetFrameRate(60);
    services.quality().setVSyncCount(1);
    QualitySettingsAdjuster& adjuster = makeAdjuster(SceneType::Gameplay, 5);
    engine.runFor(30);
    EXPECT_EQ(adjuster.frameRateText->text, "2048 : 16");
    EXPECT_EQ(screenSize(), "1280x720");
    EXPECT_FALSE(services.screen().fullScreen());
    EXPECT_FALSE(Prefs::has(Prefs::GotOriginals));
    EXPECT_FALSE(Prefs::has(Prefs::ScreenResolutionWidth));
    EXPECT_EQ(services.quality().qualityLevel(), 4);
    EXPECT_EQ(services.quality().targetFrameRate(), 60);
    EXPECT_EQ(services.quality().vSyncCount(), 1);
}

// Both stored sizes lie on their side, 2400x1080 and 2160x972, and both must be turned on waking
// to suit an upright phone.
TEST_F(QualitySettingsAdjusterTest, ANativeSizeRecordedSidewaysIsTurnedBackOnAPhone) {
    Prefs::set(Prefs::OriginalResolutionWidth, 2400);
    Prefs::set(Prefs::OriginalResolutionHeight, 1080);
    Prefs::set(Prefs::GotOriginals, 1);
    Prefs::set(Prefs::ScreenResolutionWidth, 2160);
    Prefs::set(Prefs::ScreenResolutionHeight, 972);
    QualitySettingsAdjuster& mission = makeAdjuster(SceneType::Gameplay);
    EXPECT_EQ(mission.screenWidth, 1080);
    EXPECT_EQ(mission.screenHeight, 2400);
    EXPECT_EQ(screenSize(), "972x2160");
    leave(mission);
    leave(makeAdjuster(SceneType::Mainmenu));
    EXPECT_EQ(screenSize(), "1080x2400");
    // A lowered size stored since, from the turned native size, is already the right way up.
    Prefs::set(Prefs::ScreenResolutionWidth, 864);
    Prefs::set(Prefs::ScreenResolutionHeight, 1920);
    makeAdjuster(SceneType::Gameplay);
    // Turning has to depend on the stored shape: swapping the two numbers every time would give
    // 1920x864 here.
    EXPECT_EQ(screenSize(), "864x1920");
}

}  // namespace
}  // namespace game
