/*
 * Tests two components that depend on the adaptive-performance service, ShowFPS and LODControl,
 * with the service running, not installed, installed but inactive, and without an active loader.
 * The fixture builds each component with its widgets, and the tests compare the widgets with the
 * service's state after some frames. The service is installed per test, before the components
 * start, because they look for it then.
 */
#include "game/perf/show_fps.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/perf/lod_control.h"
#include "kits/adaptive_performance/adaptive_performance.h"

namespace game {
namespace {

class AdaptivePerformanceViewsTest : public testing::Test {
protected:
    ShowFPS& makeShowFPS() {
        ShowFPS& show = eng::SceneObject::create("ShowFPS").addComponent<ShowFPS>();
        show.TargetFPS = &eng::SceneObject::create("Target").addComponent<eng::Text>();
        show.CurrentFPS = &eng::SceneObject::create("Current").addComponent<eng::Text>();
        show.RefreshRate = &eng::SceneObject::create("Refresh").addComponent<eng::Text>();
        return show;
    }
    LODControl& makeLODControl() {
        LODControl& control = eng::SceneObject::create("LODControl").addComponent<LODControl>();
        eng::Toggle& toggle = eng::SceneObject::create("LODToggle").addComponent<eng::Toggle>();
        // The toggle begins on, so finding it off after a frame proves that the control wrote the
        // scaler's state to it.
        toggle.setIsOnWithoutNotify(true);
        toggle.onValueChanged.addListener([&control](bool) { control.ToggleAdaptiveLOD(); });
        control.LODToggle = &toggle;
        return control;
    }

    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 40}};
    eng::LogCapture log;
};

TEST_F(AdaptivePerformanceViewsTest, ShowFPSShowsTheMeasuredTargetAndRefreshRates) {
    adaptive::AdaptivePerformance::install(engine);
    services.quality().setTargetFrameRate(60);
    // Target 60, measured 40 and refresh 90 all differ, so a value written to the wrong widget
    // would show.
    services.screen().setRefreshRates({60, 90, 120}, 90);
    ShowFPS& show = makeShowFPS();
    engine.frame();
    // This text comes from start: update returns before writing anything while the average frame
    // time is still 0.
    EXPECT_EQ(show.TargetFPS->text, "60");
    EXPECT_EQ(show.CurrentFPS->text, "") << "no frame timed yet: nothing to show, no division by 0";
    engine.runFrames(30);
    EXPECT_NEAR(show.frameAverage, 40, 1e-3f);
    EXPECT_EQ(show.CurrentFPS->text, "40.00");
    EXPECT_EQ(show.RefreshRate->text, "90");
    engine.setFramesPerSecond(30);
    // One second at the new rate has to push the old one out of the average altogether; a mixture
    // would show a figure between 30 and 40.
    engine.runFrames(30);
    EXPECT_EQ(show.CurrentFPS->text, "30.00");
}

TEST_F(AdaptivePerformanceViewsTest, WithoutARunningServiceBothSayItAndSwitchThemselvesOff) {
    // The first pass has no service at all, the second has one that is installed but inactive. The
    // order matters, since the service stays installed once added.
    for (bool installed : {false, true}) {
        if (installed) adaptive::AdaptivePerformance::install(engine).setActive(false);
        // Without this the second pass could succeed on messages logged by the first.
        log.clear();
        ShowFPS& show = makeShowFPS();
        LODControl& control = makeLODControl();
        engine.runFrames(3);
        EXPECT_FALSE(show.enabled());
        EXPECT_FALSE(control.enabled());
        EXPECT_EQ(show.CurrentFPS->text, "");
        EXPECT_TRUE(log.contains(ShowFPS::kNotActiveLog));
        EXPECT_TRUE(log.contains(LODControl::kNotActiveLog));
        // The listener still calls ToggleAdaptiveLOD on the disabled control, which must cope with
        // having no settings.
        control.LODToggle->setIsOn(false);
        EXPECT_EQ(control.LODSettings, nullptr);
    }
}

TEST_F(AdaptivePerformanceViewsTest, LODToggleShowsAndSwitchesTheScaler) {
    adaptive::AdaptivePerformance& service = adaptive::AdaptivePerformance::install(engine);
    LODControl& control = makeLODControl();
    engine.frame();
    EXPECT_FALSE(control.LODToggle->isOn) << "shows the scaler's switch, off";
    control.LODToggle->setIsOn(true);
    EXPECT_TRUE(service.activeLoaderSettings()->lodScaler.enabled);
    control.LODToggle->setIsOn(false);
    EXPECT_FALSE(service.activeLoaderSettings()->lodScaler.enabled);
    // No active loader: nothing to switch.
    service.setLoaderActive(false);
    // A new control is needed because the earlier one took its settings while the loader was
    // active.
    LODControl& late = makeLODControl();
    engine.frame();
    EXPECT_EQ(late.LODSettings, nullptr);
    late.ToggleAdaptiveLOD();
    EXPECT_FALSE(service.activeLoaderSettings());
}

}  // namespace
}  // namespace game
