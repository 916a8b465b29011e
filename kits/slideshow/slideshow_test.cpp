/*
 * Builds a small strip for each test, turns it by hand or by running engine time, and reads back
 * the current index or which slides are active. The fixture holds the engine, so each test gets a
 * new one. The interval test stops just short of a due turn and then just past it, so a turn that
 * comes early or late fails.
 */
#include "kits/slideshow/slideshow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"

namespace slideshow {
namespace {

class SlideshowTest : public testing::Test {
protected:
    Slideshow& makeStrip(int slides, float autoAdvanceSeconds = 0) {
        eng::SceneObject& strip = eng::SceneObject::create("Strip");
        eng::SceneObject& content = eng::SceneObject::create("Content");
        content.transform().setParent(&strip.transform());
        for (int i = 0; i < slides; ++i) {
            eng::SceneObject::create("Slide" + std::to_string(i)).transform().setParent(&content.transform());
        }
        Slideshow& show = strip.addComponent<Slideshow>();
        // Neither awake() nor, before the start, onEnable() reads these fields, so filling them in
        // after addComponent is soon enough.
        show.content = &content;
        show.autoAdvanceSeconds = autoAdvanceSeconds;
        return show;
    }
    // Which slides are active, as "1" and "0" in strip order.
    static std::string shown(const Slideshow& show) {
        std::string out;
        for (eng::Transform* slide : show.content->transform().children()) {
            out += slide->gameObject().activeSelf() ? '1' : '0';
        }
        return out;
    }

    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(SlideshowTest, PagingWaitsForTheStartThenShowsOneSlideAndWrapsBothWays) {
    Slideshow& show = makeStrip(3);
    show.NextSlide();
    EXPECT_EQ(shown(show), "111");
    EXPECT_EQ(show.currentSlide(), -1);

    show.InitialStartSlide();
    EXPECT_EQ(shown(show), "100");
    show.NextSlide();
    show.NextSlide();
    EXPECT_EQ(shown(show), "001");
    show.NextSlide();
    EXPECT_EQ(shown(show), "100");
    show.PreviousSlide();
    EXPECT_EQ(shown(show), "001");
    show.ShowSlide(7);
    EXPECT_EQ(show.currentSlide(), 2);
}

TEST_F(SlideshowTest, AutoAdvanceTurnsEachIntervalAndAHandTurnStartsTheWaitAgain) {
    Slideshow& show = makeStrip(3, 2.0f);
    engine.frame();
    show.InitialStartSlide();
    engine.runFor(1.9);
    EXPECT_EQ(show.currentSlide(), 0);
    engine.runFor(0.2);
    EXPECT_EQ(show.currentSlide(), 1);

    // The strip turned by itself at about 2.0 seconds and is turned by hand at 3.1. The old wait
    // would have ended near 4.0; the new one ends near 5.1, so slide 2 still shows at 5.0.
    engine.runFor(1.0);
    show.NextSlide();
    engine.runFor(1.9);
    EXPECT_EQ(show.currentSlide(), 2);
    engine.runFor(0.2);
    EXPECT_EQ(shown(show), "100");
}

TEST_F(SlideshowTest, ADeactivatedStripStandsStillAndTurnsAgainOnceBack) {
    Slideshow& show = makeStrip(2, 1.0f);
    engine.frame();
    show.InitialStartSlide();
    show.gameObject().setActive(false);
    // Five one-second turns would leave a two-slide strip on slide 1, so reading 0 shows that it
    // stood still.
    engine.runFor(5);
    EXPECT_EQ(show.currentSlide(), 0);
    show.gameObject().setActive(true);
    engine.runFor(1.1);
    EXPECT_EQ(show.currentSlide(), 1);
}

TEST_F(SlideshowTest, TheFirstStripAwakeIsSharedUntilItIsGone) {
    // Instance is static and outlasts the fixture, so this test needs the strips of earlier tests
    // to be gone.
    Slideshow& first = makeStrip(1);
    makeStrip(1);
    EXPECT_EQ(Slideshow::Instance, &first);
    eng::destroy(&first.gameObject());
    engine.frame();
    EXPECT_FALSE(Slideshow::Instance);
}

}  // namespace
}  // namespace slideshow
