#include "game/perf/performance_manager.h"

#include <limits>
#include <random>
#include <string>

#include "engine/core/random.h"
#include "engine/services/services.h"
#include "kits/main_thread_dispatcher/main_thread_dispatcher.h"

namespace game {
namespace {

// On the main thread: the worker's number reaches the text only while both the text and the
// game are still there to show it.
void showHeavyTaskResult(const eng::Ref<eng::Text>& statusText, int number) {
    if (!statusText || eng::Services::current().application().quitRequested()) return;
    statusText->text = "Heavy task completed: " + std::to_string(number);
}

}  // namespace

void PerformanceManager::awake() {
    gameObject().dontDestroyOnLoad();
}

void PerformanceManager::start() {
    startHeavyTask();
    startRoutine(simulateNetworkCall());
}

void PerformanceManager::show(const char* status) {
    if (statusText) statusText->text = status;
}

void PerformanceManager::startHeavyTask() {
    startRoutine(showHeavyTaskRunning());
    // The worker draws from a generator of its own, seeded here from the run's, so nothing
    // shared is touched off the main thread and a run still repeats.
    const auto seed = static_cast<std::uint32_t>(eng::Random::range(0, std::numeric_limits<int>::max()));
    const dispatch::MainThreadDispatcher dispatcher = dispatch::MainThreadDispatcher::Instance();
    const eng::Ref<eng::Text> text = statusText;
    dispatch::WorkerTasks::get().runAfter(kHeavyTaskSleepSeconds, [seed, dispatcher, text] {
        std::mt19937 generator(seed);
        const int number = std::uniform_int_distribution<int>(kResultMin, kResultMax)(generator);
        dispatcher.Enqueue([text, number] { showHeavyTaskResult(text, number); });
    });
}

eng::Routine PerformanceManager::showHeavyTaskRunning() {
    show("Running heavy task...");
    co_await eng::nextFrame();
}

eng::Routine PerformanceManager::simulateNetworkCall() {
    show("Fetching data...");
    co_await eng::seconds(kNetworkDelaySeconds);
    show("Network Response: Success!");
}

void PerformanceManager::reflect(eng::Reflection<PerformanceManager>& r) {
    r.field("statusText", &PerformanceManager::statusText);
}

ENGINE_COMPONENT(PerformanceManager);

}  // namespace game
