// Hand-over from other threads (SDK callbacks, worker tasks) to the main thread: post
// from anywhere, run at the frame's dispatch point in the order posted.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadDispatcher {
public:
    void post(std::function<void()> task);
    // Runs what was posted before the call; tasks posted meanwhile wait for the next one.
    void drain();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
    // Set with the queue under the lock; read first without it, so a frame with nothing
    // posted takes no lock.
    std::atomic<bool> posted_{false};
};

}  // namespace eng
