/*
 * Checks canvas geometry first with plain numbers, then presses on a small menu built from real
 * scene objects. PlaceIn and CanvasFit run tables through the two pure calculations. RaycastTest
 * builds the menu, and its tests compare the target, meaning what is on top, with the receiver,
 * meaning the control that takes the press; a cover over the button is varied by a parameterised
 * table. Without Services the canvas is 1280 by 720, and the coordinates in these tests count on
 * that, except in the last one, which sets a wider screen.
 */
#include "engine/ui/raycast.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

// Anchors, position and pivot count up from the parent's bottom left, while the points the tests
// press count down from the top left. The defaults centre the pivot and leave it unmoved.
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

// Fractions are cut off by the conversion to int, so this suits rectangles with whole edges.
std::string rectText(const CanvasRect& r) {
    return std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " " +
           std::to_string(int(r.max.x)) + "," + std::to_string(int(r.max.y));
}

// Rectangles from the top left, y down: a layout's bottom-left corner is the rectangle's
// lower left on the screen.
TEST(PlaceIn, PutsARectangleByItsAnchorsSizePositionAndPivot) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, sizeDelta, position, pivot;
        const char* rect;
    } cases[] = {
        {"stretched", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, "0,0 1000,500"},
        {"stretched with margins", {0, 0}, {1, 1}, {-40, -20}, {0, 0}, {0.5f, 0.5f}, "20,10 980,490"},
        {"centred and moved up and right",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, 20},
         {0.5f, 0.5f},
         "460,205 560,255"},
        {"in the bottom-left corner", {0, 0}, {0, 0}, {200, 80}, {20, 30}, {0, 0}, "20,390 220,470"},
        {"hung from the top-right corner", {1, 1}, {1, 1}, {200, 80}, {-20, -30}, {1, 1}, "780,30 980,110"},
        {"a strip along the bottom", {0, 0}, {1, 0}, {0, 60}, {0, 0}, {0.5f, 0}, "0,440 1000,500"},
    };
    // The centred case, worked through: the pivot is at 500 + 10, 250 + 20, the lower left at
    // 460,245 and the top at 295. Counted from the top, y runs from 500 - 295 = 205 to 255.
    const CanvasRect parent{{0, 0}, {1000, 500}};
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

// The tablet's ratios are 0.8 across and about 1.07 down, so the scale is 0.8 and the height shown
// is 768 / 0.8 = 960. The upright phone keeps 720 units of height, centred by an offset of (2400 -
// 720) / 2 = 840.
TEST(CanvasFit, ALandscapeScreenShowsMoreCanvasAlongItsLongerSideAndAnUprightOneTheWholeCanvas) {
    struct Case {
        const char* what;
        Vec2 screen;
        float scale;
        Vec2 size, offset;
    } cases[] = {
        {"16:9", {1920, 1080}, 1.5f, {1280, 720}, {0, 0}},
        {"a tall phone on its side", {2400, 1080}, 1.5f, {1600, 720}, {0, 0}},
        {"a tablet on its side", {1024, 768}, 0.8f, {1280, 960}, {0, 0}},
        {"a phone held upright", {1280, 2400}, 1, {1280, 720}, {0, 840}},
    };
    for (const Case& c : cases) {
        CanvasFit fit = CanvasFit::into(c.screen);
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.what;
        EXPECT_FLOAT_EQ(fit.size.x, c.size.x) << c.what;
        EXPECT_FLOAT_EQ(fit.size.y, c.size.y) << c.what;
        EXPECT_FLOAT_EQ(fit.offset.x, c.offset.x) << c.what;
        EXPECT_FLOAT_EQ(fit.offset.y, c.offset.y) << c.what;
        // A round trip has to undo both the offset and the scale, so it would catch one applied in
        // the wrong order.
        EXPECT_EQ(fit.toCanvas(fit.toScreen({100, 200})), Vec2(100, 200)) << c.what;
    }
}

// A menu: a canvas, a panel that is not placed, a button with a placed image inside it, and
// a cover drawn after the button that is off until a test turns it on. The button is 200 by
// 100 canvas units at the canvas's bottom left, 100 in from the left and 50 up.
class RaycastTest : public testing::Test {
public:
    // Sibling order is drawing order here: the cover is parented to the panel after the button, so
    // it is walked later and wins wherever both lie under the point.
    RaycastTest() {
        canvas.addComponent<Canvas>();
        panel.transform().setParent(&canvas.transform());
        button.transform().setParent(&panel.transform());
        place(button, {0, 0}, {0, 0}, {200, 100}, {100, 50}, {0, 0});  // 100,570 to 300,670
        button.addComponent<Button>();
        icon.transform().setParent(&button.transform());
        // The anchors meet in x and span the button in y, so the icon is 50 wide and as tall as
        // the button: 100,570 to 150,670.
        place(icon, {0, 0}, {0, 1}, {50, 0}, {0, 0}, {0, 0.5f});  // its left quarter
        icon.addComponent<Image>();
        cover.transform().setParent(&panel.transform());
        stretch(cover);
        cover.addComponent<Image>();
        cover.setActive(false);
    }

    // Each call casts again, so a test may change the scene between two calls and see the effect.
    SceneObject* receiverAt(Vec2 point) { return raycastCanvas(point).receiver; }
    SceneObject* targetAt(Vec2 point) { return raycastCanvas(point).target; }

    Engine engine;
    SceneObject& canvas = SceneObject::create("Canvas");
    SceneObject& panel = SceneObject::create("Panel");
    SceneObject& button = SceneObject::create("Button");
    SceneObject& icon = SceneObject::create("Icon");
    SceneObject& cover = SceneObject::create("Cover");
};

TEST_F(RaycastTest, APressOnAControlOrAPictureInsideItReachesTheControl) {
    // The panel has no layout, so the button is placed straight in the canvas: 50 up and 100 tall
    // puts its top at 720 - 150 = 570.
    EXPECT_EQ(rectText(*canvasRectOf(button)), "100,570 300,670");
    EXPECT_EQ(targetAt({250, 600}), &button);
    EXPECT_EQ(targetAt({120, 600}), &icon);
    EXPECT_EQ(receiverAt({120, 600}), &button);
    EXPECT_EQ(receiverAt({100, 570}), &button);  // the low edges belong to the button
    EXPECT_EQ(targetAt({300, 600}), nullptr);    // the high ones to what is beyond
    EXPECT_EQ(targetAt({600, 300}), nullptr);
    // A top-level canvas has a rectangle without a RectLayout of its own; the panel, which has
    // neither layout nor canvas, has none.
    EXPECT_EQ(rectText(*canvasRectOf(canvas)), "0,0 1280,720");
    EXPECT_FALSE(canvasRectOf(panel));
}

// One way of changing the cover, and whether a press at a point they share then gets to the button
// beneath.
struct CoverCase {
    const char* what;
    void (*arrange)(RaycastTest&);
    bool buttonReached;
};

// GoogleTest finds this by argument lookup and prints the case's description instead of its raw
// bytes.
void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.what;
}

class RaycastCover : public RaycastTest, public testing::WithParamInterface<CoverCase> {};

TEST_P(RaycastCover, ACoverDrawnAfterTheButtonTakesThePressUnlessItLetsItThrough) {
    // Turned on before the case is arranged, so each case starts from a cover that blocks and
    // changes one thing about it.
    cover.setActive(true);
    GetParam().arrange(*this);
    engine.frame();  // a destroyed component goes at the end of the frame
    EXPECT_EQ(receiverAt({250, 600}), GetParam().buttonReached ? &button : nullptr);
    // Tells a press the cover took from one that found nothing: when the button is not reached,
    // the target must be the cover itself.
    EXPECT_EQ(targetAt({250, 600}) == &cover, !GetParam().buttonReached);
}

// A blocked press has a null receiver because the cover has no control among its ancestors. A
// cover moved to sibling index 0 is walked first, so the button's later hit replaces it.
INSTANTIATE_TEST_SUITE_P(
    Table, RaycastCover,
    testing::Values(
        CoverCase{"cover up", [](RaycastTest&) {}, false},
        CoverCase{"cover not a target",
                  [](RaycastTest& t) { t.cover.getComponent<Image>()->raycastTarget = false; }, true},
        CoverCase{"cover's image disabled",
                  [](RaycastTest& t) { t.cover.getComponent<Image>()->setEnabled(false); }, true},
        CoverCase{"cover in a group that lets raycasts through",
                  [](RaycastTest& t) { t.cover.addComponent<CanvasGroup>().blocksRaycasts = false; }, true},
        CoverCase{"a locked group still blocks",
                  [](RaycastTest& t) { t.cover.addComponent<CanvasGroup>().interactable = false; }, false},
        CoverCase{"cover not placed", [](RaycastTest& t) { destroy(t.cover.getComponent<RectLayout>()); },
                  true},
        CoverCase{"cover drawn before the button",
                  [](RaycastTest& t) { t.cover.transform().setSiblingIndex(0); }, true}));

TEST_F(RaycastTest, TopLevelCanvasesStackBySortingOrderAndANestedOneDrawsWithItsParent) {
    SceneObject& overlay = SceneObject::create("Overlay");
    Canvas& overlayCanvas = overlay.addComponent<Canvas>();
    // The overlay needs no RectLayout to be hit, as a top-level canvas fills the screen; its image
    // then makes it a target at any point.
    overlay.addComponent<Image>();
    overlayCanvas.sortingOrder = -1;
    EXPECT_EQ(receiverAt({250, 600}), &button);
    overlayCanvas.sortingOrder = 1;
    EXPECT_EQ(targetAt({250, 600}), &overlay);
    // A world-space canvas is left out of the walk and gives its object no canvas rectangle, even
    // with the higher sorting order.
    overlayCanvas.renderMode = RenderMode::WorldSpace;
    EXPECT_EQ(receiverAt({250, 600}), &button);
    EXPECT_FALSE(canvasRectOf(overlay));
    overlayCanvas.renderMode = RenderMode::ScreenSpaceOverlay;
    // The overlay stays disabled from here on, so the nested canvas below is judged against the
    // button alone.
    overlayCanvas.setEnabled(false);
    EXPECT_EQ(receiverAt({250, 600}), &button);

    // Inside the panel before the button, a canvas of its own is drawn where it stands,
    // whatever its sorting order: under the button.
    SceneObject& nested = SceneObject::create("Nested");
    nested.transform().setParent(&panel.transform());
    nested.transform().setSiblingIndex(0);
    nested.addComponent<Canvas>().sortingOrder = 100;
    // Being a canvas does not place a nested one: without this layout its image could not be hit.
    stretch(nested);
    nested.addComponent<Image>();
    EXPECT_EQ(receiverAt({250, 600}), &button);
    // Away from the button the nested canvas is on top, which shows it was walked and merely
    // covered before.
    EXPECT_EQ(targetAt({600, 300}), &nested);
}

TEST_F(RaycastTest, AnObjectWithoutALayoutIsNotPlacedAndItsChildrenUseTheRectangleItSitsIn) {
    SceneObject& loose = SceneObject::create("Loose");
    loose.transform().setParent(&canvas.transform());
    loose.addComponent<Image>();
    loose.addComponent<Button>();
    EXPECT_FALSE(canvasRectOf(loose));
    // The image and the button on the loose object make it a target in kind, but with no rectangle
    // it can never be hit itself.
    EXPECT_EQ(targetAt({600, 300}), nullptr);
    SceneObject& badge = SceneObject::create("Badge");
    badge.transform().setParent(&loose.transform());
    place(badge, {1, 1}, {1, 1}, {100, 100}, {0, 0}, {1, 1});
    badge.addComponent<Image>();
    EXPECT_EQ(rectText(*canvasRectOf(badge)), "1180,0 1280,100");
    EXPECT_EQ(targetAt({1200, 50}), &badge);
    // The badge is the target, and the climb from it reaches the loose object's button: an object
    // that is not placed can still receive a press through a placed child.
    EXPECT_EQ(receiverAt({1200, 50}), &loose);
    // Nothing outside a canvas is on the screen.
    SceneObject& stray = SceneObject::create("Stray");
    // The stray has a layout, so only the lack of a canvas above it keeps it from having a
    // rectangle.
    stretch(stray);
    stray.addComponent<Image>();
    EXPECT_FALSE(canvasRectOf(stray));
    EXPECT_EQ(targetAt({600, 300}), nullptr);
}

TEST_F(RaycastTest, PointerEventsAndTogglesReceivePressesAsButtonsDo) {
    SceneObject& arrow = SceneObject::create("Arrow");
    arrow.transform().setParent(&panel.transform());
    // Anchored to the bottom-right corner with its pivot there too: 1180,620 to 1280,720.
    place(arrow, {1, 0}, {1, 0}, {100, 100}, {0, 0}, {1, 0});
    arrow.addComponent<PointerEvents>();
    EXPECT_EQ(receiverAt({1230, 670}), &arrow);
    SceneObject& toggle = SceneObject::create("Toggle");
    toggle.transform().setParent(&panel.transform());
    place(toggle, {0, 1}, {0, 1}, {100, 100}, {0, 0}, {0, 1});
    toggle.addComponent<Toggle>();
    EXPECT_EQ(receiverAt({50, 50}), &toggle);
    // With its only control disabled and no image, the toggle is no target, so the point reaches
    // nothing.
    toggle.getComponent<Toggle>()->setEnabled(false);
    EXPECT_EQ(targetAt({50, 50}), nullptr);
}

TEST_F(RaycastTest, OnAWideScreenWhatIsAnchoredToAnEdgeSitsAtThatEdge) {
    // Services is built on this folder's path, so the folder is declared first and is destroyed
    // after it.
    ScratchFolder data;
    Services services(data.path());
    services.screen().setResolution(2400, 1080, true);  // 1600 by 720 canvas units
    SceneObject& badge = SceneObject::create("Badge");
    badge.transform().setParent(&panel.transform());
    place(badge, {1, 1}, {1, 1}, {100, 100}, {0, 0}, {1, 1});
    badge.addComponent<Button>();
    // The badge follows the right edge out to 1600. The button is measured from the bottom left
    // and the height is still 720, so its rectangle does not change.
    EXPECT_EQ(rectText(*canvasRectOf(badge)), "1500,0 1600,100");
    EXPECT_EQ(receiverAt({1550, 50}), &badge);
    EXPECT_EQ(rectText(*canvasRectOf(button)), "100,570 300,670");
    EXPECT_EQ(receiverAt({150, 600}), &button);
}

}  // namespace
}  // namespace eng
