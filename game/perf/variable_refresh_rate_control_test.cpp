/*
 * Runs the component through engine frames at ten a second and reads the outcome from the quality
 * and application services and from the widgets. The fixture wires every widget before the first
 * frame runs, so each test only moves the slider or lets time pass.
 */
#include "game/perf/variable_refresh_rate_control.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"

namespace game {
namespace {

class VariableRefreshRateControlTest : public testing::Test {
protected:
    VariableRefreshRateControlTest() {
        control.targetRefreshRate = &eng::SceneObject::create("Slider").addComponent<eng::Slider>();
        control.targetRefreshRate->maxValue = 120;
        control.targetRefreshRateLabel = &eng::SceneObject::create("Label").addComponent<eng::Text>();
        control.supportedRefreshRates = &eng::SceneObject::create("Rates").addComponent<eng::Dropdown>();
        // Starts filled, and the panel starts hidden, so the first test proves that the component
        // itself empties the list and shows the panel.
        control.supportedRefreshRates->options = {"60 Hz", "90 Hz"};
        eng::SceneObject& panel = eng::SceneObject::create("NotSupported");
        panel.setActive(false);
        control.notSupportedPanel = &panel;
    }

    // Members are built in this order: the services need the folder's path, and all of them exist
    // before the constructor body wires the widgets.
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 10}};
    VariableRefreshRateControl& control =
        eng::SceneObject::create("RefreshRate").addComponent<VariableRefreshRateControl>();
};

TEST_F(VariableRefreshRateControlTest, StartsAtSixtyAndTheSliderSetsTheTargetShownInTheLabel) {
    engine.frame();
    EXPECT_EQ(services.quality().targetFrameRate(), 60);
    EXPECT_EQ(control.targetRefreshRate->value(), 60);
    EXPECT_TRUE(control.notSupportedPanel->activeSelf());
    EXPECT_TRUE(control.supportedRefreshRates->options.empty());
    EXPECT_EQ(control.targetRefreshRateLabel->text, "Target Refresh Rate: 60 Hz");
    // The fraction is dropped, not rounded: 72.6 gives 72, where rounding would give 73.
    control.targetRefreshRate->setValue(72.6f);
    engine.frame();
    EXPECT_EQ(services.quality().targetFrameRate(), 72);
    EXPECT_EQ(control.targetRefreshRateLabel->text, "Target Refresh Rate: 72 Hz");
}

TEST_F(VariableRefreshRateControlTest, QuitsAfterItsTimeOutOfGameTimeAndAPauseDoesNotCount) {
    engine.runFor(30);
    eng::Time::setTimeScale(0);
    engine.runFor(100);
    EXPECT_FALSE(services.application().quitRequested());
    eng::Time::setTimeScale(1);
    // 30 + 49.9 = 79.9 seconds of game time, just short of 80; the next 0.2 passes it.
    engine.runFor(49.9);
    EXPECT_FALSE(services.application().quitRequested());
    engine.runFor(0.2);
    EXPECT_TRUE(services.application().quitRequested());
}

}  // namespace
}  // namespace game
