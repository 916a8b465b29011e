/*
 * Checks the UI widgets through their public calls: button, slider, toggle, dropdown, scroll and
 * label lookup, then a loading bar fed by an asynchronous scene load. The widget tests share a
 * fixture with a live engine and one canvas object. Most of them hang a listener on a widget,
 * change it, and compare both the state it ends in and the notifications heard on the way. The
 * loading bar test builds its own engine and steps its frames by hand.
 */
#include "engine/ui/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/loading_bar.h"

namespace eng {
namespace {

// Parents by transform, which is the link the "inactive parent" and "locked group above" cases
// rely on to reach the button.
SceneObject& child(SceneObject& parent, const std::string& name) {
    SceneObject& o = SceneObject::create(name);
    o.transform().setParent(&parent.transform());
    return o;
}

class WidgetsTest : public testing::Test {
protected:
    WidgetsTest() : canvas(SceneObject::create("Canvas")) { canvas.addComponent<Canvas>(); }
    // Declared before `canvas`, so it is constructed first and SceneObject::create already has an
    // engine to work with. Swapping the two members would reverse that.
    Engine engine;
    SceneObject& canvas;
};

TEST_F(WidgetsTest, ButtonClicksOnlyWhenAPlayerCouldReachIt) {
    struct Case {
        const char* what;
        void (*arrange)(Button&, SceneObject& panel, SceneObject& canvas);
        bool clicks;
    } cases[] = {
        {"plain", [](Button&, SceneObject&, SceneObject&) {}, true},
        {"not interactable", [](Button& b, SceneObject&, SceneObject&) { b.interactable = false; }, false},
        {"disabled", [](Button& b, SceneObject&, SceneObject&) { b.setEnabled(false); }, false},
        {"inactive object", [](Button& b, SceneObject&, SceneObject&) { b.gameObject().setActive(false); },
         false},
        {"inactive parent", [](Button&, SceneObject& p, SceneObject&) { p.setActive(false); }, false},
        {"locked group above",
         [](Button&, SceneObject& p, SceneObject&) { p.addComponent<CanvasGroup>().interactable = false; },
         false},
        {"disabled locked group",
         [](Button&, SceneObject& p, SceneObject&) {
             // A disabled group no longer locks what lies below it, so this case expects the click
             // that the case before it refuses.
             auto& g = p.addComponent<CanvasGroup>();
             g.interactable = false;
             g.setEnabled(false);
         },
         true},
        {"hidden canvas",
         [](Button&, SceneObject&, SceneObject& c) { c.getComponent<Canvas>()->setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SceneObject& panel = child(canvas, "Panel");
        Button& button = child(panel, "Play").addComponent<Button>();
        int clicks = 0;
        button.onClick.addListener([&] { ++clicks; });
        // Arranged after the listener is attached, so each case spoils a button that would
        // otherwise click.
        c.arrange(button, panel, canvas);
        // The return value and the listener count are checked separately: a refused click that
        // still notified would pass here and fail on the next line.
        EXPECT_EQ(button.click(), c.clicks) << c.what;
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.what;
        // The hidden canvas case switches off the canvas that all cases share, so it is switched
        // back on after each one.
        canvas.getComponent<Canvas>()->setEnabled(true);
        destroy(&panel);
        engine.frame();
    }
}

TEST_F(WidgetsTest, SliderClampsAndRoundsIntoItsRange) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    } cases[] = {
        {0, 1, false, 0.4f, 0.4f}, {0, 1, false, 1.5f, 1}, {0, 1, false, -2, 0},      {1, 10, true, 3.4f, 3},
        {1, 10, true, 3.6f, 4},    {1, 10, true, 40, 10},  {-5, 5, false, -5.5f, -5},
    };
    Slider& slider = SceneObject::create("Slider").addComponent<Slider>();
    for (const Case& c : cases) {
        // One slider serves all the cases, so limits and rounding go in before the value that is
        // judged by them. In 1..10 with whole numbers, 3.4 reads 3, 3.6 reads 4 and 40 reads 10.
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        slider.setValueWithoutNotify(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.expected) << c.set << " in " << c.min << ".." << c.max;
    }
}

TEST_F(WidgetsTest, SliderNotifiesOnlyForRealChangesMadeWithNotify) {
    // No range is set here: the clamp of 7 to 1 below relies on the slider's default maximum.
    Slider& slider = SceneObject::create("Volume").addComponent<Slider>();
    std::vector<float> heard;
    slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    slider.setValue(0.5f);
    slider.setValue(0.5f);  // unchanged: silent
    slider.setValue(7);     // clamped to 1
    slider.setValue(3);     // still 1 after clamping: silent
    // Changes the value without adding to `heard`, so the list ends at 1 while the slider reads
    // 0.2.
    slider.setValueWithoutNotify(0.2f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1}));
    EXPECT_FLOAT_EQ(slider.value(), 0.2f);

    // A range narrowed after the value reads the value inside it.
    slider.maxValue = 0.1f;
    EXPECT_FLOAT_EQ(slider.value(), 0.1f);

    slider.interactable = false;
    // The refusal shows twice: slideTo returns false, and the value stays at 0.1 instead of going
    // to 0.
    EXPECT_FALSE(slider.slideTo(0));
    EXPECT_FLOAT_EQ(slider.value(), 0.1f);
}

TEST_F(WidgetsTest, ToggleGroupKeepsOneOn) {
    ToggleGroup& group = canvas.addComponent<ToggleGroup>();
    std::vector<std::string> heard;
    std::vector<Toggle*> toggles;
    for (const char* name : {"Easy", "Normal", "Hard"}) {
        Toggle& t = child(canvas, name).addComponent<Toggle>();
        // State and group are written as plain fields before the listener exists, so the set-up
        // leaves `heard` empty.
        t.isOn = false;
        t.group = &group;
        t.onValueChanged.addListener(
            [&heard, name](bool on) { heard.push_back(std::string(name) + (on ? "+" : "-")); });
        toggles.push_back(&t);
    }
    toggles[0]->setIsOn(true);
    // Clicking Normal first switches Easy off, which is why "Easy-" is heard before "Normal+".
    EXPECT_TRUE(toggles[1]->click());
    EXPECT_EQ(heard, (std::vector<std::string>{"Easy+", "Easy-", "Normal+"}));
    EXPECT_EQ(group.activeToggles(), std::vector<Toggle*>{toggles[1]});

    // The one that is on stays on: the group does not allow switching off.
    heard.clear();
    EXPECT_TRUE(toggles[1]->click());
    EXPECT_TRUE(toggles[1]->isOn);
    EXPECT_TRUE(heard.empty());

    // Unlike a click, this may leave the group with nothing on, and the toggle it clears still
    // notifies.
    group.setAllTogglesOff();
    EXPECT_TRUE(group.activeToggles().empty());
    EXPECT_EQ(heard, std::vector<std::string>{"Normal-"});

    toggles[2]->setIsOnWithoutNotify(true);
    EXPECT_EQ(heard, std::vector<std::string>{"Normal-"});
}

TEST_F(WidgetsTest, DropdownClampsItsChoiceAndShowsIt) {
    Dropdown& dropdown = SceneObject::create("Quality").addComponent<Dropdown>();
    Text& caption = child(dropdown.gameObject(), "Label").addComponent<Text>();
    dropdown.captionText = &caption;
    dropdown.options = {"Low", "Medium", "High"};
    std::vector<int> heard;
    dropdown.onValueChanged.addListener([&](int v) { heard.push_back(v); });
    dropdown.setValue(2);
    // 9 is clamped to the last index, 2, which is already chosen, so `heard` keeps a single entry.
    dropdown.setValue(9);
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(caption.text, "High");
    // choose refuses an index past the end instead of clamping it as setValue does: 3 returns
    // false and notifies nobody.
    EXPECT_FALSE(dropdown.choose(3));
    EXPECT_TRUE(dropdown.choose(0));
    EXPECT_EQ(caption.text, "Low");
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
}

TEST_F(WidgetsTest, ScrollPositionsStayWithinZeroAndOne) {
    ScrollRect& view = SceneObject::create("Levels").addComponent<ScrollRect>();
    std::vector<Vec2> heard;
    view.onValueChanged.addListener([&](Vec2 p) { heard.push_back(p); });
    // Three calls give two notifications, each carrying both axes: -1 is clamped and heard as (0,
    // 0), 0.5 is heard as (0.5, 0), and the repeated 0.5 is silent.
    view.setVerticalNormalizedPosition(-1);
    view.setHorizontalNormalizedPosition(0.5f);
    view.setHorizontalNormalizedPosition(0.5f);
    EXPECT_EQ(heard, (std::vector<Vec2>{{0, 0}, {0.5f, 0}}));

    Scrollbar& bar = SceneObject::create("Bar").addComponent<Scrollbar>();
    // Five steps put the stops 1 / (5 - 1) = 0.25 apart, so 0.3 settles on 0.25.
    bar.numberOfSteps = 5;
    bar.setValue(0.3f);
    EXPECT_FLOAT_EQ(bar.value(), 0.25f);
    bar.setValue(3);
    EXPECT_FLOAT_EQ(bar.value(), 1);
}

TEST_F(WidgetsTest, ButtonsAreFoundByTheirActiveLabel) {
    auto makeButton = [&](const char* name, const char* label) -> Button& {
        SceneObject& o = child(canvas, name);
        child(o, "Text").addComponent<Text>().text = label;
        return o.addComponent<Button>();
    };
    Button& hidden = makeButton("Old", "PLAY");
    // Switches off the label object, not the button. The button stays active but has no label that
    // counts, so the search passes it over for the second PLAY.
    hidden.gameObject().transform().child(0).gameObject().setActive(false);
    Button& play = makeButton("Play", "PLAY");
    makeButton("Quit", "QUIT");
    EXPECT_EQ(findButtonByLabel("PLAY"), &play);
    EXPECT_EQ(labelOf(hidden), nullptr);
    EXPECT_EQ(findButtonByLabel("SETTINGS"), nullptr);
}

TEST_F(WidgetsTest, ShownNumbersAndTextsWriteOnlyWhatChangedAndSkipAnUnsetWidget) {
    Text& text = child(canvas, "Counter").addComponent<Text>();
    showNumber(&text, -1200);
    EXPECT_EQ(text.text, "-1200");
    const char* storage = text.text.data();
    showNumber(&text, -1200);
    EXPECT_EQ(text.text.data(), storage);
    showText(&text, "$5");
    EXPECT_EQ(text.text, "$5");
    // Both calls must accept a null widget and return; there is nothing further to compare.
    showNumber(nullptr, 3);
    showText(nullptr, "x");
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// A bar fed by a load rises with it, reads full at the hold, and may go before the load ends.
TEST(LoadingBarTest, FollowsTheLoadUntilItEndsEvenWhenTheBarGoesFirst) {
    Engine engine;
    engine.scenes().registerScene("Next", [](Scene& s) { s.createObject("Fresh"); });
    SceneObject& holder = SceneObject::create("Holder");
    Slider& bar = SceneObject::create("Bar").addComponent<Slider>();
    std::shared_ptr<AsyncLoad> load = engine.scenes().loadSceneAsync("Next");
    ASSERT_TRUE(load);
    // Holds the load back from switching scenes, so the bar can be watched filling up while its
    // own scene is still there.
    load->allowSceneActivation = false;
    // Exists only to own the routine. It sits on a separate object, so destroying the bar does not
    // take the routine with it.
    struct Follower : Component {};
    Follower& follower = holder.addComponent<Follower>();
    follower.startRoutine(followOnLoadingBar(load, &bar));
    engine.frame();
    engine.frame();
    EXPECT_GT(bar.value(), 0.0f);
    for (int i = 0; i < 60; ++i) engine.frame();
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    // The routine was handed a pointer to this slider and is still running, so from here on it has
    // to cope with its target being gone.
    destroy(&bar.gameObject());
    engine.frame();
    load->allowSceneActivation = true;
    EXPECT_TRUE(engine.runUntil([&] { return load->isDone; }, 5));
    // Only the builder of "Next" creates this object, so finding it proves that the new scene was
    // really built.
    EXPECT_NE(SceneObject::find("Fresh"), nullptr);
}

}  // namespace
}  // namespace eng
