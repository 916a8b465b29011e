#include "engine/ui/raycast.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

ScreenRect wholeScreen(Vec2 screenSize) {
    return {{0, 0}, screenSize};
}

// The enabled screen-space Canvas on `object`, or why its subtree is not on the screen.
enum class CanvasKind { None, Screen, Hidden };
CanvasKind canvasKind(const SceneObject& object, int& sortingOrder) {
    const Canvas* canvas = object.getComponent<Canvas>();
    if (!canvas) return CanvasKind::None;
    if (!canvas->enabled() || canvas->renderMode == RenderMode::WorldSpace) return CanvasKind::Hidden;
    sortingOrder = canvas->sortingOrder;
    return CanvasKind::Screen;
}

bool letsRaycastsThrough(const SceneObject& object) {
    const CanvasGroup* group = object.getComponent<CanvasGroup>();
    return group && group->enabled() && !group->blocksRaycasts;
}

bool isRaycastTarget(const SceneObject& object) {
    const Image* image = object.getComponent<Image>();
    if (image && image->enabled() && image->raycastTarget) return true;
    const Text* text = object.getComponent<Text>();
    return text && text->enabled() && text->raycastTarget;
}

// One walk over the drawn objects, keeping the topmost target under the point.
class Raycast {
public:
    Raycast(Vec2 point, Vec2 screenSize) : point_(point), screen_(screenSize) {}

    void walk(SceneObject& object, const std::optional<ScreenRect>& parentRect, int sortingOrder) {
        if (!object.activeInHierarchy() || object.destroyPending()) return;
        std::optional<ScreenRect> area = parentRect;
        bool placed = false;
        switch (canvasKind(object, sortingOrder)) {
            case CanvasKind::Hidden:
                return;
            case CanvasKind::Screen:
                area = wholeScreen(screen_);
                placed = true;
                break;
            case CanvasKind::None:
                break;
        }
        if (!area || letsRaycastsThrough(object)) {
            // Outside a canvas nothing is on the screen, but a canvas may sit further down.
            if (!area) walkChildren(object, area, sortingOrder);
            return;
        }
        if (const RectLayout* layout = object.getComponent<RectLayout>()) {
            area = placeIn(*layout, *area);
            placed = true;
        }
        const long order = next_++;
        if (placed && isRaycastTarget(object) && area->contains(point_) && isAbove(sortingOrder, order)) {
            top_ = &object;
            topSorting_ = sortingOrder;
            topOrder_ = order;
        }
        walkChildren(object, area, sortingOrder);
    }

    SceneObject* top() const { return top_; }

private:
    void walkChildren(SceneObject& object, const std::optional<ScreenRect>& area, int sortingOrder) {
        Transform& transform = object.transform();
        for (int i = 0; i < transform.childCount(); ++i)
            walk(transform.child(i).gameObject(), area, sortingOrder);
    }

    bool isAbove(int sortingOrder, long order) const {
        if (!top_) return true;
        return sortingOrder != topSorting_ ? sortingOrder > topSorting_ : order > topOrder_;
    }

    Vec2 point_;
    Vec2 screen_;
    long next_ = 0;
    SceneObject* top_ = nullptr;
    int topSorting_ = 0;
    long topOrder_ = 0;
};

bool receivesPresses(const SceneObject& object) {
    return object.getComponent<Selectable>() || object.getComponent<PointerEvents>();
}

}  // namespace

ScreenRect placeIn(const RectLayout& layout, const ScreenRect& parent) {
    const Vec2 parentSize = parent.size();
    const Vec2 anchorMin = parent.min + layout.anchorMin * parentSize;
    const Vec2 anchorMax = parent.min + layout.anchorMax * parentSize;
    const Vec2 size = anchorMax - anchorMin + layout.sizeDelta;
    const Vec2 pivot = anchorMin + (anchorMax - anchorMin) * layout.pivot + layout.anchoredPosition;
    const Vec2 min = pivot - size * layout.pivot;
    return {min, min + size};
}

std::optional<ScreenRect> screenRectOf(const SceneObject& object, Vec2 screenSize) {
    // The placed objects from the nearest screen canvas down to `object`.
    std::vector<const RectLayout*> layouts;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const SceneObject& here = t->gameObject();
        int sortingOrder = 0;
        switch (canvasKind(here, sortingOrder)) {
            case CanvasKind::Hidden:
                return std::nullopt;
            case CanvasKind::Screen: {
                if (layouts.empty() && &here != &object) return std::nullopt;
                ScreenRect rect = wholeScreen(screenSize);
                for (auto it = layouts.rbegin(); it != layouts.rend(); ++it) rect = placeIn(**it, rect);
                return rect;
            }
            case CanvasKind::None:
                break;
        }
        if (const RectLayout* layout = here.getComponent<RectLayout>()) {
            layouts.push_back(layout);
        } else if (&here == &object) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

UiHit raycastScreen(Vec2 point, Vec2 screenSize) {
    Raycast raycast(point, screenSize);
    for (Scene* scene : Engine::current().scenes().loadedScenes()) {
        for (SceneObject* root : scene->rootObjects()) raycast.walk(*root, std::nullopt, 0);
    }
    UiHit hit;
    hit.target = raycast.top();
    if (hit.target) hit.receiver = pressReceiverOf(*hit.target);
    return hit;
}

SceneObject* pressReceiverOf(const SceneObject& object) {
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        if (receivesPresses(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace eng
