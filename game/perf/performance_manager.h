// PerformanceManager: a test of background work. On its first frame it starts a heavy task
// on a worker thread (two seconds asleep, then a random number from 1 to 99, handed back to
// the main thread) and a simulated network call of one second, and reports both in its
// status text. Its object survives scene loads.
#pragma once

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class PerformanceManager : public eng::Component {
public:
    static constexpr double kHeavyTaskSleepSeconds = 2;  // real time, on the worker
    static constexpr float kNetworkDelaySeconds = 1;     // game time
    static constexpr int kResultMin = 1;
    static constexpr int kResultMax = 99;

    eng::Ref<eng::Text> statusText;

    static void reflect(eng::Reflection<PerformanceManager>& r);

protected:
    void awake() override;
    void start() override;

private:
    void startHeavyTask();
    eng::Routine showHeavyTaskRunning();
    eng::Routine simulateNetworkCall();
    void show(const char* status);
};

}  // namespace game
