// SimWorker: the worker thread of a simulated SDK. Jobs are scheduled for a moment of the
// engine's real (unscaled) time; once per frame, right after the frame's updates, the jobs
// that are due run on the worker thread, in order of their due time (ties in the order they
// were scheduled), and the main thread waits until they are done. What they post to the
// engine's main-thread dispatcher is therefore drained in that same frame, so a run is
// repeatable while every callback still truly comes from another thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace sim {

class SimWorker : public eng::EngineSystem {
public:
    // Joins the engine's frame; the engine must outlive the worker.
    explicit SimWorker(eng::Engine& engine);
    ~SimWorker() override;
    SimWorker(const SimWorker&) = delete;
    SimWorker& operator=(const SimWorker&) = delete;

    // Runs `job` on the worker thread in the first frame whose real time has reached
    // now + `delayRealSeconds` (a delay of 0 runs it in this frame's round, or the next
    // frame's when this frame's round has passed). Callable from the main thread and from
    // jobs themselves; a job scheduled by a job that is due at once joins the same round.
    void schedule(double delayRealSeconds, std::function<void()> job);

    // Runs what is due now, on the worker, and waits for it: the frame hook, also for tests.
    void runDue();
    void afterUpdate(float deltaSeconds) override;

    std::size_t pendingCount() const;
    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    struct Job {
        double due;
        std::uint64_t order;
        std::function<void()> run;
        bool operator>(const Job& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    void workerLoop();
    double now() const;
    void takeDue();  // moves what is due by roundTime_ into round_; under mutex_
    void noteNextDue();  // under mutex_

    eng::Engine& engine_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::priority_queue<Job, std::vector<Job>, std::greater<>> pending_;
    std::vector<std::function<void()>> round_;  // handed to the worker, run in order
    double roundTime_ = 0;  // real time of the round being run
    bool roundRunning_ = false;
    bool stopping_ = false;
    std::uint64_t nextOrder_ = 0;
    // The earliest due time among pending jobs (infinite when none), written under mutex_ and
    // read without it, so a frame with nothing due takes no lock.
    std::atomic<double> nextDue_;
    std::thread thread_;
};

}  // namespace sim
