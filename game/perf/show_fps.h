// ShowFPS: shows the measured frame rate (two decimals), the application's target frame rate
// and the display's refresh rate, from the frame timings of the adaptive-performance
// service. Without a running service it says so in the log and switches itself off.
#pragma once

#include <string>

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"
#include "kits/adaptive_performance/adaptive_performance.h"

namespace game {

class ShowFPS : public eng::Component {
public:
    static constexpr const char* kNotActiveLog = "ShowFPS: Adaptive Performance is not active";

    eng::Ref<eng::Text> TargetFPS;
    eng::Ref<eng::Text> CurrentFPS;
    eng::Ref<eng::Text> RefreshRate;
    float frameAverage = 0;  // frames per second, last measured
    // The service's status, kept from the first frame; the service lives as long as the engine.
    adaptive::PerformanceStatus* perfStatus = nullptr;

    static void reflect(eng::Reflection<ShowFPS>& r);

protected:
    void start() override;
    void update() override;
};

}  // namespace game
