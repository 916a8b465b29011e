/*
 * Runs coroutines in reusable task slots and resumes each when what it waits for comes due.
 * start() moves a routine into a slot and runs it to its first suspension; a wait files a record
 * naming slot and generation through waitFrame, waitSeconds or waitCondition. The frame hooks
 * later drain those records, and live() drops the ones whose task was released or now waits for
 * something else. beginFrame has to precede resumeDue in a frame, because it sets the frame number
 * and swaps in the frame waits that resumeDue serves.
 */
#include "engine/routine/routine_scheduler.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/services/log.h"

namespace eng {
namespace {

// Time is a sum of frame deltas: a wait of exactly N frames' worth must not slip a frame
// over rounding.
constexpr double kTimeEpsilon = 1e-7;

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest timer there. Equal due times fall back to the sequence: of two timers due at 2.0 with
// sequences 3 and 5, number 3 comes out first.
bool later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
}

}  // namespace

RoutineScheduler::RoutineScheduler() = default;

// An odd generation marks a live task. release() also edits the owner's list, so the owners of
// live routines must still exist here.
RoutineScheduler::~RoutineScheduler() {
    for (auto& task : tasks_) {
        if (task->generation % 2 == 1) release(*task);
    }
}

void RoutineScheduler::TimerQueue::push(const Timer& timer) {
    heap.push_back(timer);
    std::push_heap(heap.begin(), heap.end(), [](const Timer& a, const Timer& b) { return later(a, b); });
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::error("Coroutine couldn't be started because the game object '" + owner.name() +
                   "' is inactive!");
        return {};
    }
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // Tasks are held by pointer so that their addresses stay put when the vector grows: the
        // promise and any step in progress keep a reference to theirs.
        slot = static_cast<std::uint32_t>(tasks_.size());
        tasks_.push_back(std::make_unique<RoutineTask>());
        tasks_.back()->scheduler = this;
        tasks_.back()->slot = slot;
    }
    RoutineTask& task = *tasks_[slot];
    // A slot goes 1 on first use, 2 once released, 3 on reuse, so a handle or waiter left from the
    // first use cannot match the second.
    ++task.generation;  // odd while live
    task.root = task.leaf = routine.release();
    task.root.promise().task = &task;
    task.owner = &owner;
    task.stopRequested = task.finished = false;
    owner.routines_.push_back({slot, task.generation});
    ++running_;
    // Built before resume(): a routine that ends within its first step is released there, which
    // moves the generation on. The caller then gets a handle that isRunning() already denies.
    RoutineHandle handle{slot, task.generation};
    resume(task);
    return handle;
}

// A routine that has asked to be stopped counts as not running, although its frame exists until it
// next suspends.
bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    return handle && handle.slot < tasks_.size() && tasks_[handle.slot]->generation == handle.generation &&
           !tasks_[handle.slot]->stopRequested;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!isRunning(handle)) return;
    RoutineTask& task = *tasks_[handle.slot];
    // A routine that stops itself finishes its current step; its frame goes at the suspension.
    if (task.running) {
        task.stopRequested = true;
    } else {
        release(task);
    }
}

void RoutineScheduler::stopAll(Component& owner) {
    // Copy: releasing edits the owner's list.
    std::vector<RoutineHandle> handles = owner.routines_;
    // Destroying one routine's locals may end others in the copy; their handles are stale by then
    // and stop() ignores them.
    for (RoutineHandle handle : handles) stop(handle);
}

void RoutineScheduler::release(RoutineTask& task) {
    assert(task.generation % 2 == 1);
    Routine::Handle root = task.root;
    if (task.owner) {
        auto& list = task.owner->routines_;
        auto it = std::find(list.begin(), list.end(), RoutineHandle{task.slot, task.generation});
        if (it != list.end()) {
            *it = list.back();
            // The last entry fills the gap, so the owner's list keeps no order.
            list.pop_back();
        }
    }
    ++task.generation;  // even: free
    task.root = task.leaf = {};
    task.owner = nullptr;
    task.conditionTest = nullptr;
    task.conditionAwaiter = nullptr;
    task.wait = RoutineTask::Wait::None;
    task.running = false;
    freeSlots_.push_back(task.slot);
    --running_;
    // Last: destroying the frame runs destructors of the routine's locals, which may call
    // back into the scheduler.
    root.destroy();
}

// The old wait is cleared before the coroutine runs, because the step itself files the next one.
// Release waits until the coroutine has handed control back, since a frame must not be destroyed
// while it executes.
void RoutineScheduler::resume(RoutineTask& task) {
    task.wait = RoutineTask::Wait::None;
    task.conditionTest = nullptr;
    task.conditionAwaiter = nullptr;
    task.running = true;
    task.leaf.resume();
    task.running = false;
    if (task.finished || task.stopRequested) release(task);
}

// Null means the waiter is out of date. The index needs no check because tasks_ never shrinks.
RoutineTask* RoutineScheduler::live(const Waiter& waiter, RoutineTask::Wait expected) const {
    RoutineTask* task = tasks_[waiter.slot].get();
    if (task->generation != waiter.generation || task->wait != expected) return nullptr;
    return task;
}

void RoutineScheduler::waitFrame(RoutineTask& task, Routine::Handle leaf, bool physicsStep) {
    task.leaf = leaf;
    task.wait = physicsStep ? RoutineTask::Wait::PhysicsStep : RoutineTask::Wait::Frame;
    (physicsStep ? physicsWaiters_ : frameWaiters_).push_back(waiterFor(task));
}

void RoutineScheduler::waitSeconds(RoutineTask& task, Routine::Handle leaf, double seconds, bool realTime) {
    task.leaf = leaf;
    task.wait = realTime ? RoutineTask::Wait::RealTime : RoutineTask::Wait::ScaledTime;
    // Waits count from the clock last given to a frame hook: at 3.0, a wait of 0.5 is due at 3.5.
    double now = realTime ? realNow_ : scaledNow_;
    (realTime ? realTimers_ : scaledTimers_).push({now + seconds, timerSequence_++, waiterFor(task)});
}

void RoutineScheduler::waitCondition(RoutineTask& task, Routine::Handle leaf, bool (*test)(void*), void* awaiter) {
    task.leaf = leaf;
    task.wait = RoutineTask::Wait::Condition;
    task.conditionTest = test;
    task.conditionAwaiter = awaiter;
    conditionWaiters_.push_back(waiterFor(task));
}

void RoutineScheduler::beginFrame(std::int64_t frame, double scaledNow, double realNow) {
    frame_ = frame;
    scaledNow_ = scaledNow;
    realNow_ = realNow;
    // Waits begun before this frame are due in it; those begun from here on, in the next.
    std::swap(frameReady_, frameWaiters_);
    frameWaiters_.clear();
}

void RoutineScheduler::resumeAfterPhysicsStep() {
    // A routine that waits for another step files into the emptied list, not into the one being
    // walked.
    std::swap(physicsReady_, physicsWaiters_);
    physicsWaiters_.clear();
    for (const Waiter& waiter : physicsReady_) {
        if (RoutineTask* task = live(waiter, RoutineTask::Wait::PhysicsStep)) resume(*task);
    }
    physicsReady_.clear();
}

void RoutineScheduler::resumeTimers(TimerQueue& queue, double now, RoutineTask::Wait kind) {
    auto cmp = [](const Timer& a, const Timer& b) { return later(a, b); };
    // Fifty deltas of 0.02 may add up to slightly less than 1; the epsilon still lets a timer due
    // at 1.0 go in that frame.
    while (!queue.heap.empty() && queue.heap.front().due <= now + kTimeEpsilon) {
        std::pop_heap(queue.heap.begin(), queue.heap.end(), cmp);
        // Copied and popped before resuming, since the resumed routine may push onto this same
        // heap.
        Timer timer = queue.heap.back();
        queue.heap.pop_back();
        // A zero-second wait begun in this frame is already due. It is set aside until the loop
        // ends; pushed straight back, it would be popped again forever.
        if (timer.waiter.frame >= frame_) {
            queue.deferred.push_back(timer);
            continue;
        }
        if (RoutineTask* task = live(timer.waiter, kind)) resume(*task);
    }
    for (const Timer& timer : queue.deferred) queue.push(timer);
    queue.deferred.clear();
}

void RoutineScheduler::resumeDue(double scaledNow, double realNow) {
    scaledNow_ = scaledNow;
    realNow_ = realNow;
    for (const Waiter& waiter : frameReady_) {
        if (RoutineTask* task = live(waiter, RoutineTask::Wait::Frame)) resume(*task);
    }
    frameReady_.clear();

    resumeTimers(scaledTimers_, scaledNow, RoutineTask::Wait::ScaledTime);
    resumeTimers(realTimers_, realNow, RoutineTask::Wait::RealTime);

    std::swap(conditionPending_, conditionWaiters_);
    conditionWaiters_.clear();
    for (const Waiter& waiter : conditionPending_) {
        RoutineTask* task = live(waiter, RoutineTask::Wait::Condition);
        if (!task) continue;
        if (waiter.frame < frame_ && task->conditionTest(task->conditionAwaiter)) {
            // The condition may have stopped its own routine.
            if (live(waiter, RoutineTask::Wait::Condition)) resume(*task);
        } else {
            // Unmet conditions, and those first awaited in this frame, go back for the next one.
            conditionWaiters_.push_back(waiter);
        }
    }
    conditionPending_.clear();
}

}  // namespace eng
