// OnEvent: turns its own lifecycle moments into scene-bound event hooks, so a scene can
// call methods on the first frame, on enabling, disabling and destruction without code.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_hook.h"

namespace Kestrel {

class OnEvent : public eng::Component {
public:
    eng::EventHook startEvent;
    eng::EventHook enableEvent;
    eng::EventHook disableEvent;
    eng::EventHook destroyEvent;

    static void reflect(eng::Reflection<OnEvent>& r) {
        r.field("startEvent", &OnEvent::startEvent)
            .field("enableEvent", &OnEvent::enableEvent)
            .field("disableEvent", &OnEvent::disableEvent)
            .field("destroyEvent", &OnEvent::destroyEvent);
    }

    void start() override { startEvent.invoke(); }
    void onEnable() override { enableEvent.invoke(); }
    void onDisable() override { disableEvent.invoke(); }
    void onDestroy() override { destroyEvent.invoke(); }
};

}  // namespace Kestrel
