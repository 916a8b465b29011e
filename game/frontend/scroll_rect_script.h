// ScrollRectScript: scrolls a mission list sideways for as long as one of its two arrow
// buttons is held, by a fixed step every frame. The scroll view clamps the position; this
// component does not.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class ScrollRectScript : public eng::Component {
public:
    // The horizontal position's change per held frame, in normalised units (0 to 1).
    static constexpr float kStep = 0.01f;

    // The scroll view on this component's own object, fetched on the first frame.
    eng::Ref<eng::ScrollRect> scrollRect;
    // While set, every frame scrolls down (toward 0); buttonDown wins over buttonUp.
    bool buttonDown = false;
    // While set (and buttonDown is not), every frame scrolls up (toward 1).
    bool buttonUp = false;

    // The arrows' pointer events. The names are the scene's own: RightUp is the right
    // arrow's press, RightDown its release, and the same for the left arrow.
    void RightUp() { buttonDown = true; }
    void RightDown() { buttonDown = false; }
    void LeftUp() { buttonUp = true; }
    void LeftDown() { buttonUp = false; }
    // One step each: down is −kStep, up is +kStep on the horizontal position.
    void ScrollDown();
    void ScrollUp();

    static void reflect(eng::Reflection<ScrollRectScript>& r);

protected:
    void start() override;
    void update() override;

private:
    void scrollBy(float delta);
};

}  // namespace game
