// Where the UI models go on screen. The menus were laid out for a landscape 16:9 phone, so
// every canvas is a 1280 × 720 canvas scaled uniformly into the window and centred in it.
// Within a canvas:
//   - an object with a RectLayout sits where its anchors, pivot, size and position put it in
//     the rectangle of its nearest ancestor with one (or the canvas), as the engine's hit test
//     places it (engine/ui/raycast.h), so a finger finds what the eye sees;
//   - without one, a panel (an object with children or an image, directly under the canvas)
//     fills the canvas, an image with nothing inside fills the rectangle it sits in, and
//     everything else flows inside its parent: texts on rows of their own, widgets and
//     groups side by side in centred rows, the block centred;
//   - a widget's label (its first text) is drawn across the widget.
// Inactive objects and disabled canvases take no room. Plain geometry: nothing here draws;
// text is measured through the function the caller gives.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/raycast.h"

namespace eng {
class Canvas;
class SceneObject;
class Text;
class Image;
class Selectable;
class PointerEvents;
}  // namespace eng

namespace window {

// Top-left origin, y down.
struct Rect {
    eng::Vec2 min{0, 0};
    eng::Vec2 size{0, 0};
    eng::Vec2 max() const { return min + size; }
    eng::Vec2 centre() const { return min + size * 0.5f; }
    bool contains(eng::Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

// The canvas in the window, fitted as the engine fits it to a screen (engine/ui/raycast.h),
// so what is drawn is where a headless script's finger finds it: canvas units times `scale`,
// then moved by `offset` pixels; `size` is the canvas the window shows.
struct CanvasFit {
    float scale = 1;
    eng::Vec2 offset{0, 0};
    eng::Vec2 size = eng::kCanvasSize;
    static CanvasFit into(eng::Vec2 windowPixels);
    eng::Vec2 toWindow(eng::Vec2 canvas) const { return canvas * scale + offset; }
    Rect toWindow(const Rect& r) const { return {toWindow(r.min), r.size * scale}; }
};

// One drawn object, in window pixels.
struct UiNode {
    eng::SceneObject* object = nullptr;
    Rect rect;
    float alpha = 1;              // CanvasGroup alphas above it, multiplied
    const eng::Image* image = nullptr;
    const eng::Text* text = nullptr;       // its own text, or a widget's label drawn across it
    const eng::Selectable* widget = nullptr;
    eng::PointerEvents* pointerEvents = nullptr;
    float fontPixels = 0;         // the text's size in window pixels
};

class UiLayout {
public:
    UiLayout();
    ~UiLayout();
    UiLayout(const UiLayout&) = delete;
    UiLayout& operator=(const UiLayout&) = delete;

    // Size of `text` at `fontSize` canvas units, wrapped at `wrapWidth` units (0: no wrap).
    using MeasureText = std::function<eng::Vec2(std::string_view text, float fontSize, float wrapWidth)>;

    // Lays out every enabled canvas, lowest sorting order first (then in enabling order).
    // Keeps its storage between calls.
    void build(eng::Vec2 windowPixels, const MeasureText& measure);

    // Back to front.
    const std::vector<UiNode>& nodes() const { return nodes_; }
    const CanvasFit& fit() const { return fit_; }
    // The node drawn for `object`; null when it was not drawn.
    const UiNode* find(const eng::SceneObject& object) const;
    // The front-most node under `pixel` that takes the pointer (a widget, or PointerEvents).
    const UiNode* hit(eng::Vec2 pixel) const;

private:
    struct Box;
    struct RowList;
    class Flow;
    RowList& acquireRows();
    eng::Vec2 measure(const eng::SceneObject& object, float maxWidth);
    // `anchorArea`: the rectangle anchored children of an object without a RectLayout sit in.
    void place(const eng::SceneObject& object, const Rect& rect, const Rect& anchorArea, float alpha);
    void placeChildren(const eng::SceneObject& object, const Rect& inner, const Rect& anchors, float alpha,
                       bool canvasLevel);
    void addNode(const eng::SceneObject& object, const Rect& canvasRect, float alpha);

    MeasureText measure_;
    CanvasFit fit_;
    std::vector<UiNode> nodes_;
    std::vector<const eng::Canvas*> canvases_;
    std::vector<std::unique_ptr<RowList>> rowPool_;  // one list for each depth of nesting
    std::size_t rowDepth_ = 0;
};

}  // namespace window
