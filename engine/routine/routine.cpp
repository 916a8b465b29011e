#include "engine/routine/routine.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

#include "engine/routine/routine_scheduler.h"

namespace eng {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    if (promise.parent) {
        promise.task->leaf = promise.parent;
        return promise.parent;
    }
    promise.task->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    RoutineTask* task = parent.promise().task;
    assert(task && "a Routine can only be awaited inside a started routine");
    child.promise().task = task;
    child.promise().parent = parent;
    task->leaf = child;
    return child;
}

void WaitSeconds::await_suspend(Routine::Handle awaiting) const {
    RoutineTask* task = awaiting.promise().task;
    task->scheduler->waitSeconds(*task, awaiting, seconds, realTime);
}

void WaitFrame::await_suspend(Routine::Handle awaiting) const {
    RoutineTask* task = awaiting.promise().task;
    task->scheduler->waitFrame(*task, awaiting, physicsStep);
}

void waitForCondition(Routine::Handle awaiting, bool (*test)(void*), void* awaiter) {
    RoutineTask* task = awaiting.promise().task;
    task->scheduler->waitCondition(*task, awaiting, test, awaiter);
}

// ---- Frame pool ---------------------------------------------------------------------------

namespace routine_detail {
namespace {

constexpr std::size_t kGrain = 64;    // bytes; frames are rounded up to a multiple
constexpr std::size_t kClasses = 32;  // so frames up to 2 KiB are pooled
constexpr std::size_t kKeptPerClass = 4096;

struct FramePool {
    struct Free {
        Free* next;
    };
    Free* lists[kClasses] = {};
    std::size_t counts[kClasses] = {};
    ~FramePool();
};

thread_local FramePool tPool;
// Trivial, so still readable while the thread's other locals are torn down.
thread_local bool tPoolGone = false;

FramePool::~FramePool() {
    tPoolGone = true;
    for (Free*& list : lists) {
        while (list) ::operator delete(std::exchange(list, list->next));
    }
}

// 1-based size class, or 0 for frames too big to pool.
std::size_t classOf(std::size_t bytes) {
    std::size_t c = (bytes + kGrain - 1) / kGrain;
    return c <= kClasses ? std::max<std::size_t>(c, 1) : 0;
}

}  // namespace

void* allocateFrame(std::size_t bytes) {
    std::size_t c = classOf(bytes);
    if (c == 0) return ::operator new(bytes);
    // Every pooled block is its class's full size, however it was first made.
    if (tPoolGone || !tPool.lists[c - 1]) return ::operator new(c * kGrain);
    --tPool.counts[c - 1];
    return std::exchange(tPool.lists[c - 1], tPool.lists[c - 1]->next);
}

void releaseFrame(void* frame, std::size_t bytes) noexcept {
    std::size_t c = classOf(bytes);
    if (c == 0 || tPoolGone || tPool.counts[c - 1] >= kKeptPerClass) {
        ::operator delete(frame);
        return;
    }
    auto* block = static_cast<FramePool::Free*>(frame);
    block->next = tPool.lists[c - 1];
    tPool.lists[c - 1] = block;
    ++tPool.counts[c - 1];
}

}  // namespace routine_detail

}  // namespace eng
