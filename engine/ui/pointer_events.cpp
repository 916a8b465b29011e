#include "engine/ui/pointer_events.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/widgets.h"

namespace eng {

namespace {
// Every press held by any PointerEvents, one entry per press: the cheap answer to "is this
// pointer on a widget", kept beside each object's own list.
std::vector<int>& heldPresses() {
    static std::vector<int> held;
    return held;
}
void release(int pointerId) {
    std::vector<int>& held = heldPresses();
    if (auto it = std::find(held.begin(), held.end(), pointerId); it != held.end()) held.erase(it);
}
}  // namespace

bool PointerEvents::pointerDown(int pointerId) {
    if (!reachableByPlayer(*this) || isPressed(pointerId)) return false;
    // Recorded before the hook runs, so a hook that hides this object still ends the press.
    pressed_.push_back(pointerId);
    heldPresses().push_back(pointerId);
    onPointerDown.invoke();
    return true;
}

bool PointerEvents::pointerUp(int pointerId, bool overThis) {
    auto it = std::find(pressed_.begin(), pressed_.end(), pointerId);
    if (it == pressed_.end()) return false;
    pressed_.erase(it);
    release(pointerId);
    onPointerUp.invoke();
    if (overThis) onPointerClick.invoke();
    return true;
}

bool PointerEvents::isPressed(int pointerId) const {
    return std::find(pressed_.begin(), pressed_.end(), pointerId) != pressed_.end();
}

void PointerEvents::onDisable() {
    // Cleared before the hooks run: a hook may press this object again once it is back.
    std::vector<int> ended;
    ended.swap(pressed_);
    for (int pointerId : ended) release(pointerId);
    if (gameObject().destroyPending()) return;
    for (std::size_t i = 0; i < ended.size(); ++i) onPointerUp.invoke();
}

void PointerEvents::reflect(Reflection<PointerEvents>& r) {
    r.field("onPointerDown", &PointerEvents::onPointerDown)
        .field("onPointerUp", &PointerEvents::onPointerUp)
        .field("onPointerClick", &PointerEvents::onPointerClick);
}
ENGINE_COMPONENT(PointerEvents);

PointerEvents* findPointerHolder(int pointerId) {
    for (Scene* scene : Engine::current().scenes().loadedScenes()) {
        for (SceneObject* root : scene->rootObjects()) {
            for (PointerEvents* events : root->getComponentsInChildren<PointerEvents>()) {
                if (events->isPressed(pointerId)) return events;
            }
        }
    }
    return nullptr;
}

bool pointerHeldByWidget(int pointerId) {
    const std::vector<int>& held = heldPresses();
    return std::find(held.begin(), held.end(), pointerId) != held.end();
}

}  // namespace eng
