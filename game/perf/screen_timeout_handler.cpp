/*
 * Claims the single slot in awake, which has to come before start and onApplicationQuit: both
 * change the sleep timeout only for the handler holding the slot, so a duplicate leaves it alone.
 */
#include "game/perf/screen_timeout_handler.h"

#include "engine/core/single_instance.h"
#include "engine/services/services.h"

namespace game {

void ScreenTimeoutHandler::awake() {
    eng::claimSingleInstance(instance, *this);
}

void ScreenTimeoutHandler::start() {
    if (isInstance()) eng::Services::current().screen().setSleepTimeout(eng::Screen::kNeverSleep);
}

void ScreenTimeoutHandler::onApplicationQuit() {
    if (isInstance()) eng::Services::current().screen().setSleepTimeout(eng::Screen::kSystemSetting);
}

void ScreenTimeoutHandler::reflect(eng::Reflection<ScreenTimeoutHandler>&) {}

ENGINE_COMPONENT(ScreenTimeoutHandler);

}  // namespace game
