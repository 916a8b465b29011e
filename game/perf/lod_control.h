// LODControl: a toggle that switches the adaptive-performance service's level-of-detail
// scaler on and off. Without a running service it says so in the log and switches itself
// off; the toggle then changes nothing.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"
#include "kits/adaptive_performance/adaptive_performance.h"

namespace game {

class LODControl : public eng::Component {
public:
    static constexpr const char* kNotActiveLog = "LODControl: Adaptive Performance is not active";

    eng::Ref<eng::Toggle> LODToggle;
    // The scaler's settings, kept from the first frame; null when there are none.
    adaptive::ScalerSettings* LODSettings = nullptr;

    // Bound to the toggle's change.
    void ToggleAdaptiveLOD();

    static void reflect(eng::Reflection<LODControl>& r);

protected:
    void start() override;
};

}  // namespace game
