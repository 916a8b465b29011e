// PointerEvents: hooks raised when the player puts a pointer down on an object and lifts it
// again, for controls that act for as long as they are held (a list's scroll arrows) rather
// than on a click. Nothing here hit-tests: whoever plays the player (the runner, a test, a
// window's hit test) says which object a pointer went down on and where it came up.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_hook.h"

namespace eng {

class PointerEvents : public Component {
public:
    EventHook onPointerDown;
    // Raised once for every press that ends, wherever the pointer was lifted.
    EventHook onPointerUp;
    // After onPointerUp, when the pointer was lifted over this same object.
    EventHook onPointerClick;

    // The player puts pointer `pointerId` (a pointer button, or a finger's id) down on this
    // object: raises onPointerDown and returns true. False, raising nothing, when the player
    // could not reach the object (reachableByPlayer: as a Button's click, less the button's
    // own interactable flag) or that pointer is already down on it.
    bool pointerDown(int pointerId = 0);
    // The player lifts pointer `pointerId`, which went down on this object; `overThis` says
    // whether it was lifted over this object. The press ends here even when the pointer left
    // the object or a CanvasGroup locked it meanwhile: a control that acts while held must
    // hear its release. False when that pointer is not down on this object.
    bool pointerUp(int pointerId = 0, bool overThis = true);

    bool isPressed(int pointerId) const;
    bool isPressed() const { return !pressed_.empty(); }

    static void reflect(Reflection<PointerEvents>& r);

protected:
    // Deactivating or disabling a pressed object ends its presses at once, raising
    // onPointerUp (never a click), so nothing it drives stays held while it is away; the
    // later lift of those pointers reaches nobody, and reactivating it holds nothing.
    // Destroying the object ends them silently: its targets may be going with it.
    void onDisable() override;

private:
    std::vector<int> pressed_;  // pointer ids down on this object, in the order pressed
};

// The PointerEvents in the loaded scenes that pointer `pointerId` is down on; null if none.
// Searches the scenes: for the runner and tests, not for per-frame code.
PointerEvents* findPointerHolder(int pointerId);
// Whether pointer `pointerId` is down on some PointerEvents: a press that began on a HUD
// control, which the world behind the HUD should not take as its own. Cheap, for any frame.
bool pointerHeldByWidget(int pointerId);

}  // namespace eng
