#include "kits/sim/sim_worker.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace sim {

SimWorker::SimWorker(eng::Engine& engine) : engine_(engine), nextDue_(std::numeric_limits<double>::infinity()) {
    thread_ = std::thread(&SimWorker::workerLoop, this);
    engine_.addSystem(*this);
}

SimWorker::~SimWorker() {
    assert(!onWorkerThread() && "a job cannot end its own worker");
    engine_.removeSystem(*this);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Pending jobs are dropped here, on the thread that ends the worker, after it is gone.
}

// Jobs run while the main thread waits in runDue, so this read of the engine's clock from
// the worker never overlaps the main thread advancing it.
double SimWorker::now() const {
    return engine_.time().unscaledTime;
}

void SimWorker::schedule(double delayRealSeconds, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    double due = now() + std::max(0.0, delayRealSeconds);
    pending_.push(Job{due, nextOrder_++, std::move(job)});
    noteNextDue();
}

void SimWorker::noteNextDue() {
    nextDue_.store(pending_.empty() ? std::numeric_limits<double>::infinity() : pending_.top().due,
                   std::memory_order_release);
}

void SimWorker::afterUpdate(float /*deltaSeconds*/) {
    runDue();
}

void SimWorker::runDue() {
    assert(!onWorkerThread() && "runDue waits for the worker; a job cannot call it");
    if (now() < nextDue_.load(std::memory_order_acquire)) return;
    std::unique_lock lock(mutex_);
    if (stopping_ || roundRunning_) return;
    roundTime_ = now();
    takeDue();
    if (round_.empty()) return;
    roundRunning_ = true;
    wake_.notify_one();
    done_.wait(lock, [this] { return !roundRunning_; });
}

std::size_t SimWorker::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size() + round_.size();
}

void SimWorker::takeDue() {
    while (!pending_.empty() && pending_.top().due <= roundTime_) {
        // The top is popped straight after, so moving its job out leaves the heap sound.
        round_.push_back(std::move(const_cast<Job&>(pending_.top()).run));
        pending_.pop();
    }
    noteNextDue();
}

void SimWorker::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return roundRunning_ || stopping_; });
        if (stopping_) break;
        // Jobs that jobs schedule for now join this round, after those already in it: their
        // due time is the round's and their order the latest, which is where they sort.
        for (std::size_t i = 0; !stopping_; ++i) {
            if (i == round_.size()) takeDue();
            if (i == round_.size()) break;
            std::function<void()> job = std::move(round_[i]);
            lock.unlock();
            job();
            job = nullptr;  // what it captured is released before the lock is taken again
            lock.lock();
        }
        if (stopping_) break;
        round_.clear();
        roundRunning_ = false;
        done_.notify_all();
    }
    // Stopping: the rest of the round is dropped, outside the lock like every job's captures.
    std::vector<std::function<void()>> dropped = std::move(round_);
    round_.clear();
    roundRunning_ = false;
    lock.unlock();
    done_.notify_all();
}

}  // namespace sim
