/*
 * Copies a running load's progress into a slider once a frame, looking the slider up afresh before
 * each use.
 */
#include "engine/ui/loading_bar.h"

#include "engine/core/scene_manager.h"
#include "engine/ui/widgets.h"

namespace eng {

Routine followOnLoadingBar(std::shared_ptr<AsyncLoad> load, Ref<Slider> bar) {
    if (!load) co_return;
    while (!load->isDone && !load->failed) {
        if (Slider* slider = bar.get()) slider->setValue(load->barProgress());
        co_await nextFrame();
    }
}

}  // namespace eng
