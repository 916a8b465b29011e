/*
 * Builds small scenes of real engine objects, lays them out for a given window size and checks the
 * resulting rectangles and pointer hits. Each test adds objects under the fixture's canvas, calls
 * build() with a made-up text measure, then looks nodes up by object. Nodes belong to the latest
 * build(), so a test that changes the scene or the window builds again and looks them up afresh.
 * Windows of 1280 by 720 give a scale of 1, where window pixels equal canvas units.
 */
#include "app/window/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/raycast.h"
#include "engine/ui/widgets.h"

namespace window {
namespace {

using eng::SceneObject;
using eng::Vec2;

// Text as wide as half its size a letter, one size high.
Vec2 measure(std::string_view text, float size, float) {
    // The wrap width is ignored, so a text stays on one line whatever room it has: "Accept" at
    // size 20 measures 60 by 20.
    return {0.5f * size * float(text.size()), size};
}

// Members are initialised in the order they are declared, so the engine exists before the canvas
// object is created and outlives the layout.
class UiLayoutTest : public testing::Test {
protected:
    SceneObject& add(const char* name, SceneObject& parent) {
        SceneObject& o = SceneObject::create(name);
        o.transform().setParent(&parent.transform());
        return o;
    }
    // The label is the button's first child. The layout draws it as part of the button's own node,
    // so looking up the label itself finds nothing.
    SceneObject& button(const char* name, const char* label, SceneObject& parent) {
        SceneObject& b = add(name, parent);
        b.addComponent<eng::Button>();
        add("Label", b).addComponent<eng::Text>().text = label;
        return b;
    }

    eng::Engine engine;
    SceneObject& canvas = [] () -> SceneObject& {
        SceneObject& c = SceneObject::create("Canvas");
        c.addComponent<eng::Canvas>();
        return c;
    }();
    UiLayout layout;
};

// The loading bar of the loading screen: 1200 × 40, 300 below the middle.
TEST_F(UiLayoutTest, AnchoredRectanglesScaleWithTheCanvasAndAWiderWindowShowsMoreCanvasAcross) {
    SceneObject& bar = add("Bar", canvas);
    bar.addComponent<eng::Image>();
    auto& r = bar.addComponent<eng::RectLayout>();
    r.anchoredPosition = {0, -300};
    r.sizeDelta = {1200, 40};
    layout.build({1280, 720}, measure);
    const UiNode* node = layout.find(bar);
    ASSERT_TRUE(node);
    // Anchored positions count upwards while window pixels count down: the middle is 360, 300
    // lower is 660, and half the height of 40 back up gives 640.
    EXPECT_EQ(node->rect.min, Vec2(40, 640));
    EXPECT_EQ(node->rect.size, Vec2(1200, 40));

    SceneObject& corner = add("Corner", canvas);
    corner.addComponent<eng::Image>();
    auto& c = corner.addComponent<eng::RectLayout>();
    c.anchorMin = c.anchorMax = c.pivot = {1, 1};
    c.sizeDelta = {100, 100};
    layout.build({2560, 1080}, measure);  // 1.5 times; the canvas is 1706.7 units across
    // The second build() refilled the node list, so the pointer from the first one must not be
    // used again.
    node = layout.find(bar);
    // The smaller of 2560 / 1280 and 1080 / 720 sets the scale of 1.5. The bar becomes 1800 pixels
    // wide and stays centred, 380 from the left; its top goes from 640 to 960.
    EXPECT_NEAR(node->rect.min.x, (2560 - 1800) / 2, 0.01);
    EXPECT_NEAR(node->rect.min.y, 960, 0.01);
    EXPECT_EQ(node->rect.size, Vec2(1800, 60));
    node = layout.find(corner);
    EXPECT_NEAR(node->rect.max().x, 2560, 0.01) << "the corner's picture reaches the window's edge";
    EXPECT_NEAR(node->rect.min.y, 0, 0.01);
}

// A 4:3 window shows more canvas down: a shade over the whole canvas covers the window, and
// what hangs from the bottom edge sits at the window's bottom.
TEST_F(UiLayoutTest, ATallerWindowShowsMoreCanvasDownToItsEdges) {
    SceneObject& shade = add("Shade", canvas);
    shade.addComponent<eng::Image>();
    auto& whole = shade.addComponent<eng::RectLayout>();
    // Anchors at opposite corners with no size of its own stretch the shade over the whole canvas,
    // whatever size the window gives it.
    whole.anchorMin = {0, 0};
    whole.anchorMax = {1, 1};
    whole.sizeDelta = {0, 0};
    SceneObject& fire = button("Fire", "Fire", canvas);
    auto& corner = fire.addComponent<eng::RectLayout>();
    // Anchor y counts from the bottom, so {1, 0} ties the button's bottom right corner to the
    // canvas's. It spans 860 to 960 canvas units down, which is 688 to 768 pixels.
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 0};
    corner.sizeDelta = {100, 100};
    layout.build({1024, 768}, measure);  // 0.8 times: 1280 by 960 canvas units
    EXPECT_EQ(layout.find(shade)->rect.min, Vec2(0, 0));
    EXPECT_EQ(layout.find(shade)->rect.size, Vec2(1024, 768));
    const Rect r = layout.find(fire)->rect;
    EXPECT_NEAR(r.max().x, 1024, 0.01);
    EXPECT_NEAR(r.max().y, 768, 0.01);
}

TEST_F(UiLayoutTest, APanelFillsTheCanvasWithItsTitleAboveARowOfButtons) {
    // With no rectangle of its own and active children, an object directly under the canvas fills
    // it.
    SceneObject& panel = add("Panel", canvas);
    SceneObject& title = add("Title", panel);
    // A text takes a row to itself, which pushes the two buttons into a row below.
    title.addComponent<eng::Text>().text = "Your privacy";
    SceneObject& yes = button("Yes", "Accept", panel);
    SceneObject& no = button("No", "Decline", panel);
    add("Hidden", panel).setActive(false);
    layout.build({1280, 720}, measure);

    EXPECT_EQ(layout.find(panel)->rect.size, eng::kCanvasSize);
    const Rect t = layout.find(title)->rect, a = layout.find(yes)->rect, b = layout.find(no)->rect;
    EXPECT_LE(t.max().y, a.min.y) << "the title is above the buttons";
    EXPECT_EQ(a.min.y, b.min.y) << "the buttons share a row";
    EXPECT_LE(a.max().x, b.min.x) << "in order, without overlapping";
    // Half of the 1280 canvas width; the row is centred as a whole, gap included.
    EXPECT_NEAR((a.min.x + b.max().x) / 2, 640, 1) << "the row is centred";
    EXPECT_EQ(layout.find(yes)->text->text, "Accept");
    EXPECT_FALSE(layout.find(yes.transform().child(0).gameObject())) << "a label is drawn by its button";
    EXPECT_FALSE(layout.find(panel.transform().child(3).gameObject())) << "an inactive object takes no room";
}

// A mission tile: a labelled button with a badge in its top right and one in its bottom left,
// and a group without a rectangle that holds an anchored mark. Each is drawn where the
// engine's hit test places it, whatever the window does to flow the rest.
TEST_F(UiLayoutTest, NestedAnchoredObjectsAreDrawnWhereTheHitTestPlacesThem) {
    // One point serves as both anchors and the pivot, so the object's corner is tied to the same
    // corner of its parent and the position is an offset from there, y up.
    auto rectOf = [](SceneObject& o, Vec2 anchor, Vec2 position, Vec2 size) -> SceneObject& {
        auto& r = o.addComponent<eng::RectLayout>();
        r.anchorMin = r.anchorMax = r.pivot = anchor;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return o;
    };
    // Centred on the canvas, the tile runs from (560, 316) to (720, 404). The lock's offset of -4,
    // -4 puts its right edge at 716 and its top at 320.
    SceneObject& tile = rectOf(button("Tile", "2", canvas), {0.5f, 0.5f}, {0, 0}, {160, 88});
    tile.addComponent<eng::Image>();
    SceneObject& lock = rectOf(add("Lock", tile), {1, 1}, {-4, -4}, {36, 36});
    lock.addComponent<eng::Image>();
    SceneObject& video = rectOf(add("Video", tile), {0, 0}, {4, 4}, {40, 40});
    video.addComponent<eng::Image>();
    // Holding just an anchored child, the group measures 0 by 0 and is left out of the flow. It is
    // still placed, and hands the tile's rectangle down, so the mark lands in the tile's top left
    // corner.
    SceneObject& group = add("Marks", tile);
    SceneObject& mark = rectOf(add("Mark", group), {0, 1}, {0, 0}, {20, 20});
    mark.addComponent<eng::Image>();
    layout.build({1280, 720}, measure);

    for (SceneObject* o : {&tile, &lock, &video, &mark}) {
        const UiNode* node = layout.find(*o);
        ASSERT_TRUE(node) << o->name();
        std::optional<eng::CanvasRect> placed = eng::canvasRectOf(*o);
        ASSERT_TRUE(placed) << o->name();
        EXPECT_EQ(node->rect.min, placed->min) << o->name();
        EXPECT_EQ(node->rect.size, placed->size()) << o->name();
    }
    const Rect t = layout.find(tile)->rect, l = layout.find(lock)->rect;
    EXPECT_EQ(l.max().x, t.max().x - 4) << "the lock in the right";
    EXPECT_EQ(l.min.y, t.min.y + 4) << "and top corner";
}

TEST_F(UiLayoutTest, ThePointerTakesTheFrontWidgetAndAShadeOnAHigherCanvasStopsIt) {
    SceneObject& yes = button("Yes", "Accept", canvas);
    layout.build({1280, 720}, measure);
    const Vec2 centre = layout.find(yes)->rect.centre();
    ASSERT_TRUE(layout.hit(centre));
    EXPECT_EQ(layout.hit(centre)->object, &yes);
    // The canvas's own node covers this point, but it has no widget, pointer events or image, so
    // nothing is hit.
    EXPECT_FALSE(layout.hit({2, 2}));

    SceneObject& overlay = SceneObject::create("Overlay");
    overlay.addComponent<eng::Canvas>().sortingOrder = 10;
    // An image without a rectangle or children, directly under a canvas, fills it. Its alpha of
    // 0.6 is above 0, so it stops the pointer although it takes no press itself.
    add("Shade", overlay).addComponent<eng::Image>().color = {0, 0, 0, 0.6f};
    layout.build({1280, 720}, measure);
    // The search runs from the front node back and ends with null at the shade, before it reaches
    // the button.
    EXPECT_FALSE(layout.hit(centre));
    overlay.setActive(false);
    layout.build({1280, 720}, measure);
    EXPECT_EQ(layout.hit(centre)->object, &yes);
}

}  // namespace
}  // namespace window
