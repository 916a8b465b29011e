/*
 * Follows one pointer through press, move and release, and turns it into calls on the widgets
 * under it. A press stores either the held object or, when a list is open, the pressed option; a
 * move drags the held object or tracks the hovered option; a release completes the click and
 * clears the press. Objects are kept between calls and looked up again in the layout passed in, so
 * the layout may be rebuilt in between.
 */
#include "app/window/ui_pointer.h"

#include <algorithm>
#include <utility>

#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace window {
namespace {

// The runner plays the primary pointer; so does the mouse.
constexpr int kPointer = 0;

}  // namespace

float trackPosition(eng::Vec2 pixel, const Rect& rect) {
    const float inset = rect.size.y * 0.5f;  // the handle's radius at each end
    // At least 1, so a rect no wider than it is tall does not divide by zero.
    const float width = std::max(rect.size.x - 2 * inset, 1.0f);
    return std::clamp((pixel.x - rect.min.x - inset) / width, 0.0f, 1.0f);
}

// Runs on the press as well as on moves, so pressing a track moves the handle there at once. A
// slider from 20 to 60 at t = 0.25 is sent to 30.
void UiPointer::drag(eng::Vec2 pixel, const UiNode& node) {
    const float t = trackPosition(pixel, node.rect);
    if (auto* slider = node.object->getComponent<eng::Slider>()) {
        slider->slideTo(slider->minValue + (slider->maxValue - slider->minValue) * t);
    } else if (auto* bar = node.object->getComponent<eng::Scrollbar>(); bar && bar->isInteractable()) {
        bar->setValue(t);
    }
}

const UiNode* UiPointer::openList(const UiLayout& layout) const {
    if (!open_) return nullptr;
    // Checked afresh on each call: a dropdown that is gone from the layout, disabled or out of
    // options counts as closed, even while open_ is still set.
    const UiNode* node = layout.find(*open_);
    const auto* dropdown = node ? open_->getComponent<eng::Dropdown>() : nullptr;
    if (!dropdown || !dropdown->isInteractable() || dropdown->options.empty()) return nullptr;
    return node;
}

Rect UiPointer::optionRect(const UiNode& dropdown, int index, const UiLayout& layout) {
    const auto* list = dropdown.object->getComponent<eng::Dropdown>();
    const float count = list ? float(list->options.size()) : 0;
    const Rect& r = dropdown.rect;
    const float bottom = layout.fit().toWindow(layout.fit().size).y;
    // Goes above only if the rows overrun the bottom and fit over the dropdown. With a row of 40
    // at y = 500, five options and a bottom of 700, 540 + 200 is too low, so the list starts at
    // 300.
    const bool below = r.max().y + count * r.size.y <= bottom || r.min.y - count * r.size.y < 0;
    const float top = below ? r.max().y : r.min.y - count * r.size.y;
    return {{r.min.x, top + float(index) * r.size.y}, r.size};
}

int UiPointer::optionAt(eng::Vec2 pixel, const UiNode& list, const UiLayout& layout) const {
    const int count = int(list.object->getComponent<eng::Dropdown>()->options.size());
    for (int i = 0; i < count; ++i) {
        if (optionRect(list, i, layout).contains(pixel)) return i;
    }
    return -1;
}

bool UiPointer::down(eng::Vec2 pixel, const UiLayout& layout) {
    if (const UiNode* list = openList(layout)) {
        // The open list is on top: a press on it picks an option, anywhere else closes it.
        pressedOption_ = optionAt(pixel, *list, layout);
        if (pressedOption_ < 0) open_ = nullptr;
        return true;
    }
    // Any list still remembered here can no longer be shown, so it is forgotten.
    open_ = nullptr;
    const UiNode* node = layout.hit(pixel);
    hovered_ = node ? node->object : nullptr;
    if (!node) return false;
    held_ = node->object;
    if (node->pointerEvents) node->pointerEvents->pointerDown(kPointer);
    drag(pixel, *node);
    return true;
}

void UiPointer::move(eng::Vec2 pixel, const UiLayout& layout) {
    if (const UiNode* list = openList(layout)) {
        hoveredOption_ = optionAt(pixel, *list, layout);
        hovered_ = nullptr;
        return;
    }
    hoveredOption_ = -1;
    const UiNode* node = layout.hit(pixel);
    hovered_ = node ? node->object : nullptr;
    if (!held_) return;
    // Doesn't ask what is under the pointer, so a drag goes on after it leaves the widget.
    if (const UiNode* heldNode = layout.find(*held_)) drag(pixel, *heldNode);
}

bool UiPointer::up(eng::Vec2 pixel, const UiLayout& layout) {
    if (pressedOption_ >= 0) {
        const int pressed = std::exchange(pressedOption_, -1);
        const UiNode* list = openList(layout);
        // An option is chosen only if press and release hit the same one; otherwise the list stays
        // open.
        if (list && optionAt(pixel, *list, layout) == pressed) {
            // Closed before choose, so code that choose runs already finds the list shut.
            open_ = nullptr;
            list->object->getComponent<eng::Dropdown>()->choose(pressed);
        }
        return true;
    }
    eng::SceneObject* held = held_.get();
    const bool wasHeld = bool(held_);
    // Cleared before the calls below, so code they run sees nothing held.
    held_ = nullptr;
    if (!held) return wasHeld;
    const UiNode* over = layout.hit(pixel);
    const bool overHeld = over && over->object == held;
    // Sent even when the release is elsewhere, with overHeld false, so each pointerDown gets its
    // matching end.
    if (auto* events = held->getComponent<eng::PointerEvents>()) events->pointerUp(kPointer, overHeld);
    if (!overHeld) return true;
    // A click: the press and the release on the same widget.
    if (auto* button = held->getComponent<eng::Button>()) {
        button->click();
    } else if (auto* toggle = held->getComponent<eng::Toggle>()) {
        toggle->click();
    } else if (auto* dropdown = held->getComponent<eng::Dropdown>();
               dropdown && dropdown->isInteractable() && !dropdown->options.empty()) {
        open_ = held;
    }
    return true;
}

}  // namespace window
