// The claim of a component that exists once for the whole run (a manager, a timer, an SDK's
// controller): the first copy holds `instance` and its object survives scene loads; a copy
// that wakes while another holds the claim destroys its own object, so a scene that brings
// its own copy back (the menu, reloaded) leaves the first one in charge.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace eng {

// Claims `instance` for `self`, or leaves: true when `self` holds the claim (a second call
// by the holder is harmless); false when `self`'s object is on its way out.
template <class T>
bool claimSingleInstance(Ref<T>& instance, T& self) {
    if (instance && instance.get() != &self) {
        destroy(&self.gameObject());
        return false;
    }
    instance = &self;
    self.gameObject().dontDestroyOnLoad();
    return true;
}

}  // namespace eng
