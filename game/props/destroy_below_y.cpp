/*
 * Runs a single routine that compares the object's world y with minY and then sleeps for the wait
 * built once at start.
 */
#include "game/props/destroy_below_y.h"

#include "engine/core/engine.h"

namespace game {

void DestroyBelowY::start() {
    // Read once, so changing waitTime later does not alter the running routine.
    wait = eng::seconds(waitTime);
    startRoutine(watchHeight());
}

eng::Routine DestroyBelowY::watchHeight() {
    for (;;) {
        if (transform().position().y < minY) eng::destroy(&gameObject());
        co_await wait;
    }
}

void DestroyBelowY::reflect(eng::Reflection<DestroyBelowY>& r) {
    r.field("minY", &DestroyBelowY::minY).field("waitTime", &DestroyBelowY::waitTime);
}

ENGINE_COMPONENT(DestroyBelowY);

}  // namespace game
