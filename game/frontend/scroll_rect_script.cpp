/*
 * Turns the two held-button flags into a sideways scroll: update() reads them every frame and
 * steps the scroll view that start() fetched.
 */
#include "game/frontend/scroll_rect_script.h"

namespace game {

void ScrollRectScript::start() {
    scrollRect = getComponent<eng::ScrollRect>();
}

void ScrollRectScript::update() {
    // One branch per frame at most, so holding both arrows scrolls down rather than standing
    // still.
    if (buttonDown) {
        ScrollDown();
    } else if (buttonUp) {
        ScrollUp();
    }
}

void ScrollRectScript::ScrollDown() {
    scrollBy(-kStep);
}

void ScrollRectScript::ScrollUp() {
    scrollBy(kStep);
}

void ScrollRectScript::scrollBy(float delta) {
    // Without a scroll view on this object the arrows do nothing.
    if (!scrollRect) return;
    // From 0.5, a step down asks for 0.49 and a step up for 0.51.
    scrollRect->setHorizontalNormalizedPosition(scrollRect->horizontalNormalizedPosition() + delta);
}

void ScrollRectScript::reflect(eng::Reflection<ScrollRectScript>& r) {
    r.field("scrollRect", &ScrollRectScript::scrollRect)
        .field("buttonDown", &ScrollRectScript::buttonDown)
        .field("buttonUp", &ScrollRectScript::buttonUp)
        .method("RightUp", &ScrollRectScript::RightUp)
        .method("RightDown", &ScrollRectScript::RightDown)
        .method("LeftUp", &ScrollRectScript::LeftUp)
        .method("LeftDown", &ScrollRectScript::LeftDown)
        .method("ScrollDown", &ScrollRectScript::ScrollDown)
        .method("ScrollUp", &ScrollRectScript::ScrollUp);
}

ENGINE_COMPONENT(ScrollRectScript);

}  // namespace game
