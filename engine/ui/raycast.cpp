/*
 * Places widgets on the canvas and finds what lies on top at a point. raycastCanvas takes the
 * top-level screen canvases in drawing order and walks each one parent first, passing rectangles
 * down through placeIn; each target hit replaces the last, so the one left at the end is on top.
 * From that target pressReceiverOf climbs to the control that takes the press. canvasRectOf gets
 * the rectangle of a single object the other way round, climbing to the canvas first and then
 * placing back down. Both start from currentCanvasSize, so their rectangles follow the screen's
 * shape.
 */
#include "engine/ui/raycast.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/services/services.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

// Tests every component rather than the first of its type, so a disabled one does not hide an
// enabled one after it. The cast also accepts types derived from T.
template <class T>
const T* enabledComponent(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (auto* t = dynamic_cast<const T*>(c.get()); t && t->enabled()) return t;
    }
    return nullptr;
}

bool isControl(const SceneObject& object) {
    return enabledComponent<Selectable>(object) || enabledComponent<PointerEvents>(object);
}

bool isRaycastTarget(const SceneObject& object) {
    if (isControl(object)) return true;
    const Image* image = enabledComponent<Image>(object);
    return image && image->raycastTarget;
}

// Reads the object's own group only; the walk stops at such an object, which is how the group
// covers everything beneath it.
bool letsRaycastsThrough(const SceneObject& object) {
    const CanvasGroup* group = enabledComponent<CanvasGroup>(object);
    return group && !group->blocksRaycasts;
}

bool isScreenCanvas(const Canvas& canvas) {
    return canvas.renderMode != RenderMode::WorldSpace;
}

// The canvases that are drawn on their own, in drawing order; nested ones go with their parent.
std::vector<const Canvas*> topLevelCanvases() {
    std::vector<const Canvas*> canvases;
    for (const Canvas* canvas : Canvas::allEnabled()) {
        const Transform* parent = canvas->transform().parent();
        if (parent && parent->gameObject().getComponentInParent<Canvas>()) continue;
        if (isScreenCanvas(*canvas)) canvases.push_back(canvas);
    }
    // Stable, so canvases with equal sorting order keep the order in which allEnabled gave them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

// The last target drawn under the point is the one on top.
class Raycast {
public:
    explicit Raycast(Vec2 point) : point_(point) {}

    // `area` is the rectangle the object sits in. `placed` is true from the start only for a
    // top-level canvas, which fills the canvas without a RectLayout; other objects need a layout
    // to be hit.
    void walk(const SceneObject& object, const CanvasRect& area, bool placed) {
        if (!object.activeInHierarchy() || object.destroyPending() || letsRaycastsThrough(object)) return;
        CanvasRect rect = area;
        if (const RectLayout* layout = object.getComponent<RectLayout>()) {
            rect = placeIn(*layout, area);
            placed = true;
        }
        if (placed && isRaycastTarget(object) && rect.contains(point_))
            top_ = &object.transform().gameObject();
        for (const Transform* child : object.transform().children()) {
            const SceneObject& next = child->gameObject();
            // A nested canvas draws with its parent; a disabled one draws nothing.
            if (const Canvas* canvas = next.getComponent<Canvas>(); canvas && !canvas->enabled()) continue;
            // An object without a layout hands on its own area unchanged, so its children are
            // still placed and tested.
            walk(next, rect, false);
        }
    }

    SceneObject* top() const { return top_; }

private:
    Vec2 point_;
    SceneObject* top_ = nullptr;
};

}  // namespace

// The smaller ratio sets the scale, so the whole 1280 by 720 fits. A 2400 by 1080 screen has
// ratios 1.875 and 1.5: the scale is 1.5, the width grows to 1600 and no offset is left. At 1280
// by 2400 the size stays as it is, and the spare 1680 pixels give an offset of 840.
CanvasFit CanvasFit::into(Vec2 screenPixels) {
    CanvasFit fit;
    const Vec2 ratio{screenPixels.x / kCanvasSize.x, screenPixels.y / kCanvasSize.y};
    fit.scale = std::min(ratio.x, ratio.y);
    if (ratio.x > ratio.y)
        fit.size.x = screenPixels.x / fit.scale;
    else if (ratio.y > ratio.x && screenPixels.x >= screenPixels.y)
        fit.size.y = screenPixels.y / fit.scale;
    fit.offset = (screenPixels - fit.size * fit.scale) * 0.5f;
    return fit;
}

Vec2 currentCanvasSize() {
    if (!Services::exists()) return kCanvasSize;
    const Screen& screen = Services::current().screen();
    return CanvasFit::into({float(screen.width()), float(screen.height())}).size;
}

CanvasRect placeIn(const RectLayout& layout, const CanvasRect& parent) {
    const Vec2 parentSize = parent.size();
    // RectLayout counts up from the parent's bottom left; the canvas counts down from its top.
    const Vec2 anchorMin = layout.anchorMin * parentSize;
    const Vec2 anchorMax = layout.anchorMax * parentSize;
    // Where the two anchors meet, their difference is zero and sizeDelta is the size itself; where
    // they are apart, it is added to the stretch between them.
    const Vec2 size = anchorMax - anchorMin + layout.sizeDelta;
    const Vec2 pivot = anchorMin + (anchorMax - anchorMin) * layout.pivot + layout.anchoredPosition;
    const Vec2 lowerLeft = pivot - size * layout.pivot;
    // For a 200 by 80 layout hung from the top right of a 1000 by 500 parent, moved by -20, -30,
    // the lower left is 780,390, its top is at 470, and so min.y is 500 - 470 = 30.
    const Vec2 min{parent.min.x + lowerLeft.x, parent.min.y + parentSize.y - (lowerLeft.y + size.y)};
    return {min, min + size};
}

std::optional<CanvasRect> canvasRectOf(const SceneObject& object) {
    // The placed objects from the nearest screen canvas down to `object`.
    std::vector<const RectLayout*> layouts;
    // Layouts are gathered from the object outwards and applied in reverse, since each needs its
    // parent's rectangle first. Active and enabled flags are not read.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const SceneObject& here = t->gameObject();
        if (const Canvas* canvas = here.getComponent<Canvas>()) {
            if (!isScreenCanvas(*canvas)) return std::nullopt;
            // A nested canvas is placed as any object is, by its own RectLayout.
            const Transform* parent = t->parent();
            if (!parent || !parent->gameObject().getComponentInParent<Canvas>()) {
                if (layouts.empty() && &here != &object) return std::nullopt;
                CanvasRect rect{{0, 0}, currentCanvasSize()};
                for (auto it = layouts.rbegin(); it != layouts.rend(); ++it) rect = placeIn(**it, rect);
                return rect;
            }
        }
        if (const RectLayout* layout = here.getComponent<RectLayout>()) {
            layouts.push_back(layout);
        } else if (&here == &object) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

UiHit raycastCanvas(Vec2 point) {
    Raycast raycast(point);
    const CanvasRect whole{{0, 0}, currentCanvasSize()};
    for (const Canvas* canvas : topLevelCanvases()) raycast.walk(canvas->gameObject(), whole, true);
    UiHit hit;
    hit.target = raycast.top();
    if (hit.target) hit.receiver = pressReceiverOf(*hit.target);
    return hit;
}

// Starts at the object itself. The control found need not be placed or lie under the point: a
// picture may stick out of its button, or the button may have no layout.
SceneObject* pressReceiverOf(const SceneObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (isControl(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace eng
