// ActivationEvents: raises scene-bound hooks when its object is shown and hidden, so a scene
// can start or stop something with a prop without code of its own.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/event_hook.h"

namespace game {

class ActivationEvents : public eng::Component {
public:
    eng::EventHook onActivated;
    eng::EventHook onDeactivated;

    static void reflect(eng::Reflection<ActivationEvents>& r);

protected:
    void onEnable() override { onActivated.invoke(); }
    void onDisable() override { onDeactivated.invoke(); }
};

}  // namespace game
