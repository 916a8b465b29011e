#include "app/window/ui_pointer.h"

#include <algorithm>

#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace window {
namespace {

// The runner plays the primary pointer; so does the mouse.
constexpr int kPointer = 0;

}  // namespace

float trackPosition(eng::Vec2 pixel, const Rect& rect) {
    const float inset = rect.size.y * 0.5f;  // the handle's radius at each end
    const float width = std::max(rect.size.x - 2 * inset, 1.0f);
    return std::clamp((pixel.x - rect.min.x - inset) / width, 0.0f, 1.0f);
}

void UiPointer::drag(eng::Vec2 pixel, const UiNode& node) {
    const float t = trackPosition(pixel, node.rect);
    if (auto* slider = node.object->getComponent<eng::Slider>()) {
        slider->slideTo(slider->minValue + (slider->maxValue - slider->minValue) * t);
    } else if (auto* bar = node.object->getComponent<eng::Scrollbar>(); bar && bar->isInteractable()) {
        bar->setValue(t);
    }
}

bool UiPointer::down(eng::Vec2 pixel, const UiLayout& layout) {
    const UiNode* node = layout.hit(pixel);
    hovered_ = node ? node->object : nullptr;
    if (!node) return false;
    held_ = node->object;
    if (node->pointerEvents) node->pointerEvents->pointerDown(kPointer);
    drag(pixel, *node);
    return true;
}

void UiPointer::move(eng::Vec2 pixel, const UiLayout& layout) {
    const UiNode* node = layout.hit(pixel);
    hovered_ = node ? node->object : nullptr;
    if (!held_) return;
    if (const UiNode* heldNode = layout.find(*held_)) drag(pixel, *heldNode);
}

bool UiPointer::up(eng::Vec2 pixel, const UiLayout& layout) {
    eng::SceneObject* held = held_.get();
    const bool wasHeld = bool(held_);
    held_ = nullptr;
    if (!held) return wasHeld;
    const UiNode* over = layout.hit(pixel);
    const bool overHeld = over && over->object == held;
    if (auto* events = held->getComponent<eng::PointerEvents>()) events->pointerUp(kPointer, overHeld);
    if (!overHeld) return true;
    // A click: the press and the release on the same widget.
    if (auto* button = held->getComponent<eng::Button>()) {
        button->click();
    } else if (auto* toggle = held->getComponent<eng::Toggle>()) {
        toggle->click();
    } else if (auto* dropdown = held->getComponent<eng::Dropdown>(); dropdown && !dropdown->options.empty()) {
        dropdown->choose((dropdown->value() + 1) % int(dropdown->options.size()));
    }
    return true;
}

}  // namespace window
