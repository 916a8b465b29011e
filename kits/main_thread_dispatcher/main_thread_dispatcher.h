// The stand-in for the small kit through which background work reaches the main thread:
// MainThreadDispatcher queues actions from any thread and the engine runs them on the main
// thread at the frame's dispatch point; WorkerTasks runs the game's background tasks on a
// worker thread of its own.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/engine.h"

namespace sim {
class SimWorker;
}

namespace dispatch {

// A handle on the running engine's dispatch queue, cheap to copy into a task.
class MainThreadDispatcher {
public:
    // The running engine's dispatcher. Main thread; the handle may then travel to any thread
    // for as long as the engine runs.
    static MainThreadDispatcher Instance();

    // Any thread: runs `action` on the main thread during a later frame (the one under way,
    // when its dispatch point is still to come).
    void Enqueue(std::function<void()> action) const;

private:
    explicit MainThreadDispatcher(eng::MainThreadDispatcher& queue) : queue_(&queue) {}
    eng::MainThreadDispatcher* queue_;
};

// A worker thread for the game's tasks, one per engine (made on first use, gone with the
// engine). A task that sleeps before it works is given as a delay: no thread is held while it
// waits, so the player's exit never waits for a sleeping task, and a task still waiting when
// the engine goes is dropped without running. Time is the engine's real time, so a headless
// run repeats exactly.
class WorkerTasks final : public eng::EngineSystem {
public:
    WorkerTasks();
    ~WorkerTasks() override;

    // The running engine's worker. Main thread.
    static WorkerTasks& get();

    // Runs `task` on the worker thread once `delayRealSeconds` of real time have passed. The
    // task must not touch scene objects or components; it hands its result over through
    // MainThreadDispatcher. Main thread, or from a running task.
    void runAfter(double delayRealSeconds, std::function<void()> task);
    // Tasks still waiting to run.
    std::size_t pendingCount() const;

private:
    std::unique_ptr<sim::SimWorker> worker_;
};

}  // namespace dispatch
