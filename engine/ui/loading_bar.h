// A loading bar that follows a background scene load: every frame until the load is done
// or has failed, the bar shows the load's progress as a bar shows it (full once the load
// holds for activation). The bar may go before the load ends (its scene unloading), and
// the routine may be owned by a component of the scene being replaced; either just ends it.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace eng {

struct AsyncLoad;
class Slider;

Routine followOnLoadingBar(std::shared_ptr<AsyncLoad> load, Ref<Slider> bar);

}  // namespace eng
