// The scheduler behind Component::startRoutine: owns started routines, keeps who waits
// for what, and resumes them at the frame's fixed points. Timer waits sit in heaps, so a
// frame with many waiting routines and none due costs the same as one with none.
// A wait always lasts into a later frame (or physics step) than the one it began in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.h"

namespace eng {

struct RoutineTask {
    enum class Wait : std::uint8_t { None, Frame, PhysicsStep, ScaledTime, RealTime, Condition };

    class RoutineScheduler* scheduler = nullptr;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost routine, the one that is suspended
    Component* owner = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    Wait wait = Wait::None;
    // The condition waited on: test(awaiter), the awaiter living in the suspended frame.
    bool (*conditionTest)(void*) = nullptr;
    void* conditionAwaiter = nullptr;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` at once up to its first suspension. The owner must be active.
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(Component& owner);
    bool isRunning(RoutineHandle handle) const;
    std::size_t runningCount() const { return running_; }

    // Frame hooks, in the order the engine calls them.
    void beginFrame(std::int64_t frame, double scaledNow, double realNow);
    void resumeAfterPhysicsStep();
    void resumeDue(double scaledNow, double realNow);

    // Called by the awaitables.
    void waitFrame(RoutineTask& task, Routine::Handle leaf, bool physicsStep);
    void waitSeconds(RoutineTask& task, Routine::Handle leaf, double seconds, bool realTime);
    void waitCondition(RoutineTask& task, Routine::Handle leaf, bool (*test)(void*), void* awaiter);

private:
    struct Waiter {
        std::uint32_t slot;
        std::uint32_t generation;
        std::int64_t frame;  // frame in which the wait began
    };
    struct Timer {
        double due;
        std::uint64_t sequence;
        Waiter waiter;
    };
    struct TimerQueue {
        std::vector<Timer> heap;
        std::vector<Timer> deferred;
        void push(const Timer& timer);
    };

    RoutineTask* live(const Waiter& waiter, RoutineTask::Wait expected) const;
    void resume(RoutineTask& task);
    void release(RoutineTask& task);
    void resumeTimers(TimerQueue& queue, double now, RoutineTask::Wait kind);
    Waiter waiterFor(const RoutineTask& task) const { return {task.slot, task.generation, frame_}; }

    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t running_ = 0;
    std::int64_t frame_ = 0;
    std::uint64_t timerSequence_ = 0;

    std::vector<Waiter> frameWaiters_, frameReady_;
    std::vector<Waiter> physicsWaiters_, physicsReady_;
    std::vector<Waiter> conditionWaiters_, conditionPending_;
    TimerQueue scaledTimers_, realTimers_;
    double scaledNow_ = 0, realNow_ = 0;
};

}  // namespace eng
