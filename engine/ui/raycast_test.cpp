#include "engine/ui/raycast.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

constexpr Vec2 kScreen{1000, 500};

RectLayout& place(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 position = {0, 0},
                  Vec2 pivot = {0.5f, 0.5f}) {
    RectLayout& layout = object.addComponent<RectLayout>();
    layout.anchorMin = anchorMin;
    layout.anchorMax = anchorMax;
    layout.sizeDelta = sizeDelta;
    layout.anchoredPosition = position;
    layout.pivot = pivot;
    return layout;
}

void stretch(SceneObject& object) {
    place(object, {0, 0}, {1, 1}, {0, 0});
}

std::string rectText(const ScreenRect& r) {
    return std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " " +
           std::to_string(int(r.max.x)) + "," + std::to_string(int(r.max.y));
}

TEST(PlaceIn, PutsARectangleByItsAnchorsSizePositionAndPivot) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, sizeDelta, position, pivot;
        const char* rect;
    } cases[] = {
        {"stretched", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, "0,0 1000,500"},
        {"stretched with margins", {0, 0}, {1, 1}, {-40, -20}, {0, 0}, {0.5f, 0.5f}, "20,10 980,490"},
        {"centred and moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, 20},
         {0.5f, 0.5f},
         "460,245 560,295"},
        {"in the bottom-left corner", {0, 0}, {0, 0}, {200, 80}, {20, 30}, {0, 0}, "20,30 220,110"},
        {"hung from the top-right corner", {1, 1}, {1, 1}, {200, 80}, {-20, -30}, {1, 1}, "780,390 980,470"},
        {"a strip along the bottom", {0, 0}, {1, 0}, {0, 60}, {0, 0}, {0.5f, 0}, "0,0 1000,60"},
    };
    const ScreenRect parent{{0, 0}, kScreen};
    for (const Case& c : cases) {
        RectLayout layout;
        layout.anchorMin = c.anchorMin;
        layout.anchorMax = c.anchorMax;
        layout.sizeDelta = c.sizeDelta;
        layout.anchoredPosition = c.position;
        layout.pivot = c.pivot;
        EXPECT_EQ(rectText(placeIn(layout, parent)), c.rect) << c.what;
    }
}

// A menu: a canvas, a panel that is not placed, a button with a placed label, and a cover
// drawn after the button that is off until a test turns it on.
class HitTestTest : public testing::Test {
public:
    HitTestTest() {
        canvas.addComponent<Canvas>();
        panel.transform().setParent(&canvas.transform());
        button.transform().setParent(&panel.transform());
        place(button, {0, 0}, {0, 0}, {200, 100}, {100, 50}, {0, 0});  // 100,50 to 300,150
        button.addComponent<Image>();
        button.addComponent<Button>();
        label.transform().setParent(&button.transform());
        stretch(label);
        label.addComponent<Text>().text = "Play";
        cover.transform().setParent(&panel.transform());
        stretch(cover);
        cover.addComponent<Image>();
        cover.setActive(false);
    }

    SceneObject* receiverAt(Vec2 point) { return raycastScreen(point, kScreen).receiver; }
    SceneObject* targetAt(Vec2 point) { return raycastScreen(point, kScreen).target; }

    Engine engine;
    SceneObject& canvas = SceneObject::create("Canvas");
    SceneObject& panel = SceneObject::create("Panel");
    SceneObject& button = SceneObject::create("Button");
    SceneObject& label = SceneObject::create("Label");
    SceneObject& cover = SceneObject::create("Cover");
};

TEST_F(HitTestTest, APressOnALabelReachesItsButtonAndMissesElsewhere) {
    EXPECT_EQ(targetAt({150, 100}), &label);
    EXPECT_EQ(receiverAt({150, 100}), &button);
    EXPECT_EQ(receiverAt({100, 50}), &button);  // the low edges belong to the button
    EXPECT_EQ(targetAt({300, 100}), nullptr);   // the high ones to what is beyond
    EXPECT_EQ(targetAt({600, 400}), nullptr);
    label.getComponent<Text>()->raycastTarget = false;
    EXPECT_EQ(targetAt({150, 100}), &button);
    EXPECT_EQ(rectText(*screenRectOf(label, kScreen)), "100,50 300,150");
}

struct CoverCase {
    const char* what;
    void (*arrange)(HitTestTest&);
    bool buttonReached;
};

void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.what;
}

class HitTestCover : public HitTestTest, public testing::WithParamInterface<CoverCase> {};

TEST_P(HitTestCover, ACoverDrawnAfterTheButtonTakesThePressUnlessItLetsItThrough) {
    cover.setActive(true);
    GetParam().arrange(*this);
    engine.frame();  // a destroyed component goes at the end of the frame
    SceneObject* receiver = receiverAt({150, 100});
    EXPECT_EQ(receiver, GetParam().buttonReached ? &button : nullptr);
    EXPECT_EQ(targetAt({150, 100}) == &cover, !GetParam().buttonReached);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitTestCover,
    testing::Values(
        CoverCase{"cover up", [](HitTestTest&) {}, false},
        CoverCase{"cover not a target",
                  [](HitTestTest& t) { t.cover.getComponent<Image>()->raycastTarget = false; }, true},
        CoverCase{"cover's image disabled",
                  [](HitTestTest& t) { t.cover.getComponent<Image>()->setEnabled(false); }, true},
        CoverCase{"cover in a group that lets raycasts through",
                  [](HitTestTest& t) { t.cover.addComponent<CanvasGroup>().blocksRaycasts = false; }, true},
        CoverCase{"a locked group still blocks",
                  [](HitTestTest& t) { t.cover.addComponent<CanvasGroup>().interactable = false; }, false},
        CoverCase{"cover not placed", [](HitTestTest& t) { destroy(t.cover.getComponent<RectLayout>()); },
                  true},
        CoverCase{"cover drawn before the button",
                  [](HitTestTest& t) { t.cover.transform().setSiblingIndex(0); }, true}));

TEST_F(HitTestTest, CanvasesStackBySortingOrderAndOnlyScreenCanvasesAreHit) {
    // A canvas of its own inside the panel, before the button in the hierarchy: its sorting
    // order, not its place, decides whether its full-screen picture is on top.
    SceneObject& overlay = SceneObject::create("Overlay");
    overlay.transform().setParent(&panel.transform());
    overlay.transform().setSiblingIndex(0);
    Canvas& overlayCanvas = overlay.addComponent<Canvas>();
    overlay.addComponent<Image>();
    overlayCanvas.sortingOrder = 5;
    EXPECT_EQ(targetAt({150, 100}), &overlay);
    overlayCanvas.sortingOrder = -1;
    EXPECT_EQ(receiverAt({150, 100}), &button);
    overlayCanvas.sortingOrder = 5;
    overlayCanvas.renderMode = RenderMode::WorldSpace;
    EXPECT_EQ(receiverAt({150, 100}), &button);
    EXPECT_FALSE(screenRectOf(overlay, kScreen));
    overlayCanvas.renderMode = RenderMode::ScreenSpaceOverlay;
    overlayCanvas.setEnabled(false);
    EXPECT_EQ(receiverAt({150, 100}), &button);
    EXPECT_EQ(rectText(*screenRectOf(canvas, kScreen)), "0,0 1000,500");
}

TEST_F(HitTestTest, AnObjectWithoutALayoutIsNotPlacedAndItsChildrenUseTheRectangleItSitsIn) {
    SceneObject& loose = SceneObject::create("Loose");
    loose.transform().setParent(&canvas.transform());
    loose.addComponent<Image>();
    EXPECT_FALSE(screenRectOf(loose, kScreen));
    EXPECT_EQ(targetAt({600, 400}), nullptr);
    SceneObject& badge = SceneObject::create("Badge");
    badge.transform().setParent(&loose.transform());
    place(badge, {1, 1}, {1, 1}, {100, 100}, {0, 0}, {1, 1});
    badge.addComponent<Image>();
    EXPECT_EQ(rectText(*screenRectOf(badge, kScreen)), "900,400 1000,500");
    EXPECT_EQ(targetAt({950, 450}), &badge);
    EXPECT_EQ(receiverAt({950, 450}), nullptr);
    // Nothing outside a canvas is on the screen.
    SceneObject& stray = SceneObject::create("Stray");
    stretch(stray);
    stray.addComponent<Image>();
    EXPECT_FALSE(screenRectOf(stray, kScreen));
    EXPECT_EQ(targetAt({600, 300}), nullptr);
}

TEST_F(HitTestTest, PointerEventsAndTogglesReceivePressesAsButtonsDo) {
    SceneObject& arrow = SceneObject::create("Arrow");
    arrow.transform().setParent(&panel.transform());
    place(arrow, {1, 0}, {1, 0}, {100, 100}, {0, 0}, {1, 0});
    arrow.addComponent<Image>();
    arrow.addComponent<PointerEvents>();
    EXPECT_EQ(receiverAt({950, 50}), &arrow);
    SceneObject& toggle = SceneObject::create("Toggle");
    toggle.transform().setParent(&panel.transform());
    place(toggle, {0, 1}, {0, 1}, {100, 100}, {0, 0}, {0, 1});
    toggle.addComponent<Toggle>();
    SceneObject& mark = SceneObject::create("Mark");
    mark.transform().setParent(&toggle.transform());
    stretch(mark);
    mark.addComponent<Image>();
    EXPECT_EQ(receiverAt({50, 450}), &toggle);
}

}  // namespace
}  // namespace eng
