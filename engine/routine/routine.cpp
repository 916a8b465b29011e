#include "engine/routine/routine.h"

#include <cassert>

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

void WaitCondition::await_suspend(Routine::Handle awaiting) {
    RoutineTask* task = awaiting.promise().task;
    task->scheduler->waitCondition(*task, awaiting, condition);
}

}  // namespace eng
