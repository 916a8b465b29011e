/*
 * Forwards the game's calls to the current engine's dispatcher and to a SimWorker that WorkerTasks
 * owns.
 */
#include "kits/main_thread_dispatcher/main_thread_dispatcher.h"

#include "kits/sim/sim_worker.h"

namespace dispatch {

MainThreadDispatcher MainThreadDispatcher::Instance() {
    return MainThreadDispatcher(eng::Engine::current().dispatcher());
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) const {
    queue_->post(std::move(action));
}

// Binds the worker to the engine current at this moment, so one must be running.
WorkerTasks::WorkerTasks() : worker_(std::make_unique<sim::SimWorker>(eng::Engine::current())) {}

// Defined here because deleting the worker needs SimWorker's full type, which the header only
// declares.
WorkerTasks::~WorkerTasks() = default;

WorkerTasks& WorkerTasks::get() {
    return eng::Engine::current().system<WorkerTasks>();
}

void WorkerTasks::runAfter(double delayRealSeconds, std::function<void()> task) {
    worker_->schedule(delayRealSeconds, std::move(task));
}

std::size_t WorkerTasks::pendingCount() const {
    return worker_->pendingCount();
}

}  // namespace dispatch
