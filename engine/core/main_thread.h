// Hand-over from other threads (SDK callbacks, worker tasks) to the main thread: post
// from anywhere, run at the frame's dispatch point in the order posted.
#pragma once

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
};

}  // namespace eng
