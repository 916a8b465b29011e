// Where placed widgets sit on the screen, and what a finger put down at a point reaches: the
// topmost raycast target there, in the order things are drawn, and the control that takes
// the press. Not a layout engine (nothing moves or stretches to fit content) and not drawn:
// a window build and the runner read the same rectangles.
//
// Placing. A screen-space Canvas fills the screen. An object with a RectLayout is placed in
// the rectangle of its nearest placed ancestor (its anchors, size and pivot, as RectLayout
// says); an object without one is not placed itself (a grouping), and its children place
// themselves in the rectangle it sits in. World-space canvases are not on the screen.
//
// Drawing order, and so what is on top: canvases by sorting order (the nearest Canvas at or
// above an object decides), then the loaded scenes' hierarchy, parents before their
// children and earlier siblings before later ones. A raycast target is a placed Image or
// Text whose raycastTarget is set, active and enabled, under an enabled Canvas and no
// CanvasGroup that lets raycasts through (blocksRaycasts false). A target with nothing to
// press still takes the finger: a panel covers whatever is under it.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

// Pixels from the bottom left of the screen, as pointer positions are.
struct ScreenRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    // Edges included on the low side only, so abutting rectangles share no point.
    bool contains(Vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y;
    }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

// `layout`'s rectangle inside `parent`.
ScreenRect placeIn(const class RectLayout& layout, const ScreenRect& parent);

// The rectangle of `object` on a screen of `screenSize` pixels; nullopt when it is not
// placed (no RectLayout, and not a Canvas) or under no screen-space Canvas.
std::optional<ScreenRect> screenRectOf(const SceneObject& object, Vec2 screenSize);

struct UiHit {
    // The topmost raycast target at the point; null when there is none.
    SceneObject* target = nullptr;
    // The object that takes the press: the target or its nearest ancestor with a Button,
    // Toggle, Slider, Scrollbar, Dropdown or PointerEvents; null when none does.
    SceneObject* receiver = nullptr;
};

// What a press at `point` on a screen of `screenSize` pixels reaches in the loaded scenes.
// Walks every loaded object: once a press, not every frame.
UiHit raycastScreen(Vec2 point, Vec2 screenSize);

// The object that takes presses on `object` (itself or its nearest receiving ancestor, as
// UiHit::receiver); null when nothing does.
SceneObject* pressReceiverOf(const SceneObject& object);

}  // namespace eng
