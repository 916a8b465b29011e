/*
 * Follows a delayed task from the worker thread back to the main thread, and checks that a task
 * still waiting is dropped with its engine.
 */
#include "kits/main_thread_dispatcher/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"

namespace dispatch {
namespace {

TEST(WorkerTasks, RunOnTheWorkerAfterTheirDelayAndHandTheResultToTheMainThreadInTheSameFrame) {
    eng::Engine engine{{.framesPerSecond = 8}};  // frames of exactly 1/8 s
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id taskThread, actionThread;
    std::int64_t actionFrame = 0;
    const MainThreadDispatcher dispatcher = MainThreadDispatcher::Instance();
    // The handle is captured by value, since Instance() is for the main thread and the task runs
    // on the worker.
    WorkerTasks::get().runAfter(2, [&, dispatcher] {
        taskThread = std::this_thread::get_id();
        dispatcher.Enqueue([&] {
            actionThread = std::this_thread::get_id();
            actionFrame = eng::Time::frameCount();
        });
    });
    engine.runFrames(15);
    EXPECT_EQ(actionFrame, 0) << "1.875 s of real time: still asleep";
    engine.runFrames(1);
    // Sixteen frames of 1/8 s reach the 2 s delay exactly. The main thread waits for the task
    // before it drains its queue, so both happen in frame 16.
    EXPECT_EQ(actionFrame, 16);
    EXPECT_NE(taskThread, mainThread);
    EXPECT_EQ(actionThread, mainThread);
}

TEST(WorkerTasks, ATaskStillAsleepWhenTheEngineGoesIsDroppedWithoutRunning) {
    bool ran = false;
    {
        // The inner scope ends the engine, and the worker with it, before `ran` is checked.
        eng::Engine engine;
        WorkerTasks::get().runAfter(2, [&] { ran = true; });
        engine.runFrames(3);
        EXPECT_EQ(WorkerTasks::get().pendingCount(), 1u);
    }
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace dispatch
