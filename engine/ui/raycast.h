// Where placed widgets sit on the canvas, and what a finger put down at a point reaches: the
// topmost raycast target there, in the order things are drawn, and the control that takes
// the press. Not a layout engine (nothing moves or stretches to fit content) and nothing
// here draws: the runner and a window read the same rectangles.
//
// The canvas. The menus and the HUD are laid out for kCanvasSize canvas units (a landscape
// 16:9 phone), scaled uniformly into the screen (CanvasFit). A landscape screen of another
// shape shows more canvas along its longer side (a wide phone more across, a 4:3 tablet more
// down), so what is anchored to an edge sits at that edge of the screen. A screen held upright
// (only a headless stand-in reports one: the game turns landscape) shows the 16:9 canvas
// whole, centred. Rectangles and points are in canvas units from the canvas's top left, y
// down, as a screen shows them.
//
// Placing. An object with a RectLayout is placed in the rectangle of its nearest placed
// ancestor (its anchors, size and pivot, as RectLayout says); a canvas fills the canvas. An
// object without a RectLayout is not placed (nothing says where it is): it takes no press
// and covers nothing, and its children place themselves in the rectangle it sits in.
//
// Drawing order, and so what is on top: top-level canvases by sorting order (then in the
// order they were enabled), a nested canvas with its parent; within a canvas parents before
// their children and earlier siblings before later ones. A raycast target is a placed object,
// active, that is a control (an enabled Selectable or PointerEvents) or shows an enabled
// Image whose raycastTarget is set, under no CanvasGroup that lets raycasts through
// (blocksRaycasts false). A target that is no control still takes the finger: a panel covers
// whatever is under it.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class RectLayout;

inline constexpr Vec2 kCanvasSize{1280, 720};

// The canvas on a screen: canvas units times `scale`, then moved by `offset` pixels (both
// from the top left); `size` is the canvas the screen shows, in canvas units.
struct CanvasFit {
    float scale = 1;
    Vec2 offset{0, 0};
    Vec2 size = kCanvasSize;
    static CanvasFit into(Vec2 screenPixels);
    Vec2 toScreen(Vec2 canvas) const { return canvas * scale + offset; }
    Vec2 toCanvas(Vec2 screen) const { return (screen - offset) / scale; }
};

// Canvas units from the top left, y down.
struct CanvasRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    // Edges included on the low side only, so abutting rectangles share no point.
    bool contains(Vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y;
    }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

// The canvas the running game's screen shows (kCanvasSize when no game is running).
Vec2 currentCanvasSize();

// `layout`'s rectangle inside `parent` (anchors and the pivot count from the bottom left, as
// RectLayout's fields do).
CanvasRect placeIn(const RectLayout& layout, const CanvasRect& parent);

// The rectangle of `object`; nullopt when it is not placed (no RectLayout and no canvas of
// its own) or under no screen-space canvas.
std::optional<CanvasRect> canvasRectOf(const SceneObject& object);

struct UiHit {
    // The topmost raycast target at the point; null when there is none.
    SceneObject* target = nullptr;
    // The control that takes the press: the target or its nearest ancestor that is a control;
    // null when none is.
    SceneObject* receiver = nullptr;
};

// What a press at `point` (canvas units) reaches in the loaded scenes. Walks every drawn
// object: once a press, not every frame.
UiHit raycastCanvas(Vec2 point);

// The control that takes presses on `object` (itself or its nearest ancestor that is one);
// null when there is none.
SceneObject* pressReceiverOf(const SceneObject& object);

}  // namespace eng
