/*
 * Checks how presses on a control begin, end and are reported, by driving PointerEvents directly
 * with no hit test in between. The fixture's three listeners append words to one string, so
 * comparing that string shows which hooks ran and in what order. Refusals, lifts, hiding and
 * destruction are tried from the same small hierarchy. The last test also holds two lookups
 * against each other: findPointerHolder searches the loaded scenes, while pointerHeldByWidget
 * reads a list shared by all PointerEvents, and both must forget a pointer when its press ends.
 */
#include "engine/ui/pointer_events.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

// A held arrow under a panel under a canvas, and a log of what its hooks heard.
// Public: the case tables' arrangements reach into it.
class PointerEventsTest : public testing::Test {
public:
    PointerEventsTest() {
        canvas.addComponent<Canvas>();
        panel.transform().setParent(&canvas.transform());
        arrow.transform().setParent(&panel.transform());
        events.onPointerDown.addListener([this] { heard += "down "; });
        events.onPointerUp.addListener([this] { heard += "up "; });
        events.onPointerClick.addListener([this] { heard += "click "; });
    }

    // Members are built in the order declared: the engine comes before the objects created below,
    // and arrow before the component added to it.
    Engine engine;
    SceneObject& canvas = SceneObject::create("Canvas");
    SceneObject& panel = SceneObject::create("Panel");
    SceneObject& arrow = SceneObject::create("Arrow");
    PointerEvents& events = arrow.addComponent<PointerEvents>();
    std::string heard;
};

TEST_F(PointerEventsTest, ALiftOverTheObjectIsAClickAndALiftElsewhereIsNot) {
    EXPECT_TRUE(events.pointerDown(0));
    EXPECT_TRUE(events.isPressed(0));
    EXPECT_TRUE(events.pointerUp(0, true));
    EXPECT_EQ(heard, "down up click ");

    heard.clear();
    events.pointerDown(0);
    EXPECT_TRUE(events.pointerUp(0, false));
    EXPECT_EQ(heard, "down up ");
    EXPECT_FALSE(events.isPressed());
}

// A refused press must leave no trace: no hook runs and the pointer is not recorded, so a later
// lift would find nothing to end.
TEST_F(PointerEventsTest, APressIsRefusedWhereTheCanvasWouldRefuseAClick) {
    struct Case {
        const char* what;
        void (*arrange)(PointerEventsTest&);
    } cases[] = {
        {"disabled", [](PointerEventsTest& t) { t.events.setEnabled(false); }},
        {"inactive object", [](PointerEventsTest& t) { t.arrow.setActive(false); }},
        {"inactive parent", [](PointerEventsTest& t) { t.panel.setActive(false); }},
        {"locked group above",
         [](PointerEventsTest& t) { t.panel.addComponent<CanvasGroup>().interactable = false; }},
        {"hidden canvas", [](PointerEventsTest& t) { t.canvas.getComponent<Canvas>()->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        EXPECT_FALSE(events.pointerDown(0)) << c.what;
        EXPECT_FALSE(events.isPressed(0)) << c.what;
        EXPECT_EQ(heard, "") << c.what;
        // Back to reachable for the next case.
        events.setEnabled(true);
        arrow.setActive(true);
        panel.setActive(true);
        canvas.getComponent<Canvas>()->setEnabled(true);
        // The group added by the locked case stays on the panel, so it is unlocked here rather
        // than removed; otherwise the hidden canvas case would be refused for two reasons.
        if (auto* group = panel.getComponent<CanvasGroup>()) group->interactable = true;
        ASSERT_TRUE(reachableByPlayer(events)) << c.what;
    }
}

TEST_F(PointerEventsTest, EachPointerIsPressedAndLiftedOnItsOwn) {
    EXPECT_TRUE(events.pointerDown(0));
    EXPECT_FALSE(events.pointerDown(0));  // already down
    EXPECT_TRUE(events.pointerDown(3));
    EXPECT_FALSE(events.pointerUp(1));  // never pressed
    EXPECT_TRUE(events.pointerUp(0));
    EXPECT_FALSE(events.pointerUp(0));  // already lifted
    EXPECT_TRUE(events.isPressed(3));
    // Pointers 0 and 3 give the two downs, and lifting 0 gives the up and the click, since
    // overThis defaults to true. The three refused calls add nothing.
    EXPECT_EQ(heard, "down down up click ");
}

// pointerUp looks only at the recorded press, not at whether the player could still reach the
// object.
TEST_F(PointerEventsTest, TheReleaseReachesAPressedObjectThatWasLockedMeanwhile) {
    events.pointerDown(0);
    panel.addComponent<CanvasGroup>().interactable = false;
    EXPECT_TRUE(events.pointerUp(0, false));
    EXPECT_EQ(heard, "down up ");
}

TEST_F(PointerEventsTest, HidingAPressedObjectEndsThePressAtOnce) {
    struct Case {
        const char* what;
        void (*hide)(PointerEventsTest&, bool hidden);
    } cases[] = {
        {"object deactivated", [](PointerEventsTest& t, bool hidden) { t.arrow.setActive(!hidden); }},
        {"parent deactivated", [](PointerEventsTest& t, bool hidden) { t.panel.setActive(!hidden); }},
        {"component disabled", [](PointerEventsTest& t, bool hidden) { t.events.setEnabled(!hidden); }},
    };
    for (const Case& c : cases) {
        heard.clear();
        events.pointerDown(0);
        events.pointerDown(1);
        c.hide(*this, true);
        // One up for each of the two pointers, and no click. No frame is run first, so the presses
        // have to end inside the call that hides the object.
        EXPECT_EQ(heard, "down down up up ") << c.what;
        c.hide(*this, false);
        // Nothing stays held: the lift that follows reaches nobody.
        EXPECT_FALSE(events.isPressed()) << c.what;
        EXPECT_FALSE(events.pointerUp(0)) << c.what;
        EXPECT_EQ(heard, "down down up up ") << c.what;
    }
}

TEST_F(PointerEventsTest, DestroyingAPressedObjectEndsThePressSilently) {
    events.pointerDown(0);
    // Drops the "down " of the press, so anything heard afterwards comes from the destruction.
    heard.clear();
    destroy(&panel);
    // The arrow goes with its panel in this frame, so events must not be used after it.
    engine.frame();
    EXPECT_EQ(heard, "");
    EXPECT_EQ(findPointerHolder(0), nullptr);
}

TEST_F(PointerEventsTest, TheHolderOfAPointerIsFoundUntilItIsLifted) {
    PointerEvents& other = SceneObject::create("Other").addComponent<PointerEvents>();
    EXPECT_EQ(findPointerHolder(0), nullptr);
    events.pointerDown(0);
    other.pointerDown(1);
    EXPECT_EQ(findPointerHolder(0), &events);
    EXPECT_EQ(findPointerHolder(1), &other);
    EXPECT_TRUE(pointerHeldByWidget(0) && pointerHeldByWidget(1));
    EXPECT_FALSE(pointerHeldByWidget(2));
    events.pointerUp(0);
    EXPECT_EQ(findPointerHolder(0), nullptr);
    EXPECT_FALSE(pointerHeldByWidget(0));
    // A hidden or destroyed holder lets its pointer go as well.
    other.gameObject().setActive(false);
    // Deactivating runs onDisable, which takes pointer 1 off the shared list as a lift would.
    EXPECT_FALSE(pointerHeldByWidget(1));
    events.pointerDown(3);
    destroy(&panel);
    engine.frame();
    EXPECT_FALSE(pointerHeldByWidget(3));
}

}  // namespace
}  // namespace eng
