/*
 * Registers both hooks by name with the engine's reflection, so that scenes can bind them.
 */
#include "game/props/activation_events.h"

namespace game {

void ActivationEvents::reflect(eng::Reflection<ActivationEvents>& r) {
    r.field("onActivated", &ActivationEvents::onActivated).field("onDeactivated", &ActivationEvents::onDeactivated);
}

ENGINE_COMPONENT(ActivationEvents);

}  // namespace game
