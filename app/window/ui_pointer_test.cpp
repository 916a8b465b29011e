/*
 * Drives UiPointer with presses, moves and releases at chosen pixels and checks what the button,
 * slider and dropdown make of them. The fixture sets up an engine, a canvas with a button and a
 * slider, and a layout for a 1280 by 720 screen; the tests ask that layout where a widget lies and
 * aim there. The layout does not follow the scene by itself, so the test that adds an object
 * builds it again before looking the object up.
 */
#include "app/window/ui_pointer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace window {
namespace {

using eng::SceneObject;
using eng::Vec2;

// Text size without a font: half the size per character, so "120" at size 20 is 30 wide and 20
// high on every machine.
Vec2 measure(std::string_view text, float size, float) {
    return {0.5f * size * float(text.size()), size};
}

class UiPointerTest : public testing::Test {
protected:
    UiPointerTest() {
        canvas.addComponent<eng::Canvas>();
        for (SceneObject* o : {&okObject, &sliderObject}) o->transform().setParent(&canvas.transform());
        ok.onClick.addListener([this] { ++clicks; });
        slider.maxValue = 10;
        layout.build({1280, 720}, measure);
    }
    // The object must be in the layout as last built, since the result of the lookup is used
    // without a null check.
    Rect rectOf(const SceneObject& o) const { return layout.find(o)->rect; }

    // Members are made in this order: the engine before the first object, each object before its
    // component.
    eng::Engine engine;
    SceneObject& canvas = SceneObject::create("Canvas");
    SceneObject& okObject = SceneObject::create("Ok");
    eng::Button& ok = okObject.addComponent<eng::Button>();
    SceneObject& sliderObject = SceneObject::create("Volume");
    eng::Slider& slider = sliderObject.addComponent<eng::Slider>();
    UiLayout layout;
    UiPointer pointer;
    int clicks = 0;
};

TEST_F(UiPointerTest, AClickIsAPressAndAReleaseOnTheSameButton) {
    const Vec2 on = rectOf(okObject).centre();
    EXPECT_TRUE(pointer.down(on, layout));
    EXPECT_TRUE(pointer.up(on, layout));
    EXPECT_EQ(clicks, 1);
    // Pressed, then dragged off before letting go: no click, as on a phone.
    pointer.down(on, layout);
    pointer.up({2, 2}, layout);
    EXPECT_EQ(clicks, 1);
    // A press on nothing is the game's.
    EXPECT_FALSE(pointer.down({2, 2}, layout));
    ok.interactable = false;
    pointer.down(on, layout);
    pointer.up(on, layout);
    EXPECT_EQ(clicks, 1) << "a locked button refuses the player";
}

TEST_F(UiPointerTest, ASliderFollowsTheDragAlongItsTrack) {
    const Rect r = rectOf(sliderObject);
    pointer.down({r.min.x, r.centre().y}, layout);
    EXPECT_EQ(slider.value(), 0);
    pointer.move(r.centre(), layout);
    EXPECT_NEAR(slider.value(), 5, 1e-4);
    // 50 pixels past the right end, the value stops at maxValue.
    pointer.move({r.max().x + 50, r.centre().y}, layout);
    EXPECT_EQ(slider.value(), 10);
    pointer.up(r.centre(), layout);
    // Were the slider still held, this move would take it to 0.
    pointer.move({r.min.x, r.centre().y}, layout);
    EXPECT_EQ(slider.value(), 10) << "let go, it stays";
}

// A click opens the list under the dropdown; a click on an option chooses it; a click off the
// list closes it and reaches nothing beneath.
TEST_F(UiPointerTest, ADropdownOpensItsListAndAClickOnAnOptionChoosesIt) {
    SceneObject& rateObject = SceneObject::create("Rate");
    rateObject.transform().setParent(&canvas.transform());
    auto& rate = rateObject.addComponent<eng::Dropdown>();
    rate.options = {"30", "60", "120"};
    layout.build({1280, 720}, measure);
    const UiNode& node = *layout.find(rateObject);
    auto click = [&](Vec2 at) {
        pointer.down(at, layout);
        pointer.up(at, layout);
    };

    click(node.rect.centre());
    ASSERT_EQ(pointer.openList(layout), &node);
    EXPECT_EQ(rate.value(), 0) << "opening chooses nothing";
    const Rect third = UiPointer::optionRect(node, 2, layout);
    EXPECT_GE(third.min.y, node.rect.max().y) << "the options hang under it";
    click(third.centre());
    EXPECT_EQ(rate.value(), 2);
    EXPECT_FALSE(pointer.openList(layout));

    click(node.rect.centre());
    // Makes sure the button lies clear of the open list; under an option, the next click would
    // choose that option instead of falling outside.
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(UiPointer::optionRect(node, i, layout).contains(rectOf(okObject).centre()));
    click(rectOf(okObject).centre());
    EXPECT_FALSE(pointer.openList(layout));
    EXPECT_EQ(clicks, 0) << "the click that closes the list is the list's";
    EXPECT_EQ(rate.value(), 2);
}

}  // namespace
}  // namespace window
