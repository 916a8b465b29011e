/*
 * Links a UI toggle to the level-of-detail scaler: start() finds the settings and shows their
 * state, and each later change of the toggle flips them in place.
 */
#include "game/perf/lod_control.h"

#include "engine/services/log.h"

namespace game {

void LODControl::start() {
    adaptive::AdaptivePerformance* service = adaptive::AdaptivePerformance::Instance();
    if (!service || !service->active()) {
        eng::Log::info(kNotActiveLog);
        setEnabled(false);
        return;
    }
    adaptive::ProviderSettings* settings = service->activeLoaderSettings();
    if (!settings) return;
    LODSettings = &settings->lodScaler;
    // Set without notifying, since a notification would call ToggleAdaptiveLOD and flip the
    // setting just read.
    if (LODToggle) LODToggle->setIsOnWithoutNotify(LODSettings->enabled);
}

void LODControl::ToggleAdaptiveLOD() {
    if (LODSettings) LODSettings->enabled = !LODSettings->enabled;
}

void LODControl::reflect(eng::Reflection<LODControl>& r) {
    r.field("LODToggle", &LODControl::LODToggle).method("ToggleAdaptiveLOD", &LODControl::ToggleAdaptiveLOD);
}

ENGINE_COMPONENT(LODControl);

}  // namespace game
