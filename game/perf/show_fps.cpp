/*
 * Turns the adaptive-performance service's average frame time into a rate and writes it with the
 * target and refresh rates to three optional text widgets. start keeps the service's status in
 * perfStatus, which update needs; without an active service the component disables itself there.
 */
#include "game/perf/show_fps.h"

#include <cstdio>

#include "engine/services/log.h"
#include "engine/services/services.h"

namespace game {
namespace {

// Writes only when the shown text changes, so a steady display costs no allocation.
void show(const eng::Ref<eng::Text>& widget, const char* format, double value) {
    if (!widget) return;
    char buffer[32];
    // snprintf cuts the text to the buffer and always ends it with a null.
    std::snprintf(buffer, sizeof buffer, format, value);
    if (widget->text != buffer) widget->text = buffer;
}

void showWhole(const eng::Ref<eng::Text>& widget, int value) {
    // A double holds every 32-bit int exactly, so "%.0f" prints the whole number unchanged.
    show(widget, "%.0f", static_cast<double>(value));
}

}  // namespace

void ShowFPS::start() {
    adaptive::AdaptivePerformance* service = adaptive::AdaptivePerformance::Instance();
    if (!service || !service->active()) {
        eng::Log::info(kNotActiveLog);
        setEnabled(false);
        return;
    }
    perfStatus = &service->performanceStatus();
    showWhole(TargetFPS, eng::Services::current().quality().targetFrameRate());
}

void ShowFPS::update() {
    if (!perfStatus) return;
    // No frame timed yet: there is no rate to show.
    const float average = perfStatus->frameTiming().averageFrameTime;
    // Written as a negated comparison so that a NaN average is turned away along with zero.
    if (!(average > 0)) return;
    // An average of 0.025 seconds gives 40, shown as "40.00".
    frameAverage = 1.0f / average;
    show(CurrentFPS, "%.2f", frameAverage);
    eng::Services& services = eng::Services::current();
    showWhole(TargetFPS, services.quality().targetFrameRate());
    showWhole(RefreshRate, services.screen().currentRefreshRate());
}

void ShowFPS::reflect(eng::Reflection<ShowFPS>& r) {
    r.field("TargetFPS", &ShowFPS::TargetFPS)
        .field("CurrentFPS", &ShowFPS::CurrentFPS)
        .field("RefreshRate", &ShowFPS::RefreshRate)
        .field("frameAverage", &ShowFPS::frameAverage);
}

ENGINE_COMPONENT(ShowFPS);

}  // namespace game
