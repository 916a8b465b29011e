/*
 * Steps a tween on a 0 to 100 slider through simulated time and counts its completions, to check
 * the fill, the hold, the restart and the paused case.
 */
#include "kits/loading_screen/slider_tween.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace loading_screen {
namespace {

class SliderTweenTest : public testing::Test {
protected:
    SliderTweenTest() {
        slider.minValue = 0;
        slider.maxValue = 100;
        tween.slider = &slider;
        tween.from = 0;
        tween.to = 100;
        tween.seconds = 2;
        tween.completed.addListener([this] { ++completions; });
    }

    eng::Engine engine{{.framesPerSecond = 50}};
    eng::SceneObject& screen = eng::SceneObject::create("Screen");
    eng::Slider& slider = screen.addComponent<eng::Slider>();
    SliderTween& tween = screen.addComponent<SliderTween>();
    int completions = 0;
};

TEST_F(SliderTweenTest, FillsOverItsSecondsHoldsThenCompletesOnce) {
    tween.holdSeconds = 0.5f;
    engine.runFor(1.0);
    // Halfway through 2 s is 50. A frame of 0.02 s moves the bar by 1, so the tolerance allows for
    // one frame more or less.
    EXPECT_NEAR(slider.value(), 50, 1.5);
    // Now at 2.2 s: past the fill, but short of the 2.5 s at which the hold ends.
    engine.runFor(1.2);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(completions, 0);
    engine.runFor(0.4);
    EXPECT_EQ(completions, 1);
    engine.runFor(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(SliderTweenTest, ReenablingStartsOverFromTheBeginning) {
    engine.runFor(2.5);
    ASSERT_EQ(completions, 1);
    screen.setActive(false);
    screen.setActive(true);
    // No frame has run since re-enabling: onEnable itself puts the slider back.
    EXPECT_EQ(slider.value(), 0);
    engine.runFor(2.5);
    EXPECT_EQ(completions, 2);
}

TEST_F(SliderTweenTest, RealTimeKeepsFillingWhilePaused) {
    tween.ignoreTimeScale = true;
    eng::Time::setTimeScale(0);
    // At time scale 0 the scaled delta adds nothing, so completion proves the unscaled one is
    // used.
    engine.runForRealTimeOnly(2.5);
    EXPECT_EQ(completions, 1);
    eng::Time::setTimeScale(1);
}

}  // namespace
}  // namespace loading_screen
