/*
 * Checks when, where and in what order scheduled jobs run, by stepping a real engine frame by
 * frame. A frame first runs its updates, then the worker's round of due jobs while the main thread
 * waits, then the dispatcher's queue; the expected frame numbers follow from that order. Because
 * of that wait, tests read what jobs wrote without locks once the frames are done.
 */
#include "kits/sim/sim_worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace sim {
namespace {

// 64 frames a second: every frame's real time is exact in binary, so due times compare exactly.
constexpr double kFps = 64;
constexpr double kFrame = 1 / kFps;

class SimWorkerTest : public testing::Test {
protected:
    eng::Engine engine{{.framesPerSecond = kFps}};
    // Declared after the engine so that it is destroyed first: its destructor still takes itself
    // off the engine.
    SimWorker worker{engine};
};

TEST_F(SimWorkerTest, JobsRunOnTheWorkerInDueOrderAndTiesInScheduleOrder) {
    std::vector<std::string> ran;  // written by the worker only, read once the frames are done
    std::vector<std::thread::id> threads;
    std::vector<bool> onWorker;
    auto job = [&](std::string name) {
        // The name is copied because the job runs long after this call has returned; the lists
        // outlive the frames and are held by reference.
        return [&, name] {
            ran.push_back(name);
            threads.push_back(std::this_thread::get_id());
            onWorker.push_back(worker.onWorkerThread());
        };
    };
    worker.schedule(0.5, job("late"));
    // Both are scheduled at the same clock reading and so have equal due times, which leaves the
    // order of scheduling to decide.
    worker.schedule(0.1, job("tie-first"));
    worker.schedule(0.1, job("tie-second"));
    worker.schedule(0, job("now"));
    EXPECT_EQ(worker.pendingCount(), 4u);
    engine.runFor(1);

    EXPECT_EQ(ran, (std::vector<std::string>{"now", "tie-first", "tie-second", "late"}));
    for (std::size_t i = 0; i < threads.size(); ++i) {
        EXPECT_NE(threads[i], std::this_thread::get_id());
        EXPECT_EQ(threads[i], threads[0]);
        EXPECT_TRUE(onWorker[i]);
    }
    EXPECT_FALSE(worker.onWorkerThread());
    EXPECT_EQ(worker.pendingCount(), 0u);
}

// Real time, not scaled: a paused game's SDK keeps working.
TEST_F(SimWorkerTest, JobRunsInTheFirstFrameWhoseRealTimeHasReachedItsDueTime) {
    engine.time().timeScale = 0;
    // Moves the clock to 1/64 s, so the due time is 17/64 s and differs from the bare delay.
    engine.frame();
    double ranAt = -1;
    worker.schedule(0.25, [&] { ranAt = engine.time().unscaledTime; });
    // Fifteen frames bring the clock to 16/64 s, one frame short of the due time.
    engine.runFor(0.25 - kFrame);
    EXPECT_EQ(ranAt, -1);
    engine.frame();
    EXPECT_EQ(ranAt, kFrame + 0.25);
}

// The frame waits for the round, so what a job posts runs at the frame's dispatch point.
TEST_F(SimWorkerTest, WhatAJobPostsToTheMainThreadRunsInThatSameFrame) {
    std::int64_t jobFrame = -1;
    std::int64_t callbackFrame = -1;
    std::thread::id callbackThread;
    worker.schedule(0.1, [&] {
        jobFrame = engine.time().frameCount;
        engine.dispatcher().post([&] {
            callbackFrame = engine.time().frameCount;
            callbackThread = std::this_thread::get_id();
        });
    });
    engine.runUntil([&] { return jobFrame != -1; });
    // The run stops once the job has run, so the callback's frame is set only if it was drained in
    // that same frame.
    EXPECT_EQ(callbackFrame, jobFrame);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(SimWorkerTest, JobsScheduledByJobsForNowJoinTheRoundAndLaterOnesWait) {
    std::vector<std::pair<std::string, std::int64_t>> ran;
    auto record = [&](const char* name) { ran.emplace_back(name, engine.time().frameCount); };
    worker.schedule(0, [&] {
        record("first");
        worker.schedule(0, [&] {
            record("chained");
            worker.schedule(0, [&] { record("chained again"); });
        });
        worker.schedule(kFrame, [&] { record("next frame"); });
    });
    // Already in the round when "first" runs, so it precedes "chained": the worker looks for newly
    // due jobs only when it reaches the round's end. The clock stands still meanwhile, so a delay
    // of 0 is due at the round's own time.
    worker.schedule(0, [&] { record("second"); });
    engine.runFrames(3);
    EXPECT_EQ(ran,
              (std::vector<std::pair<std::string, std::int64_t>>{
                  {"first", 1}, {"second", 1}, {"chained", 1}, {"chained again", 1}, {"next frame", 2}}));
}

// The round of a frame is over once its updates are; a job asked for later waits a frame.
TEST_F(SimWorkerTest, JobScheduledAfterTheFramesRoundRunsInTheNextFrame) {
    std::int64_t ranIn = -1;
    // The posted action runs at the dispatch point, after frame 1's round, so its job is left for
    // frame 2.
    engine.dispatcher().post([&] { worker.schedule(0, [&] { ranIn = engine.time().frameCount; }); });
    engine.frame();
    EXPECT_EQ(ranIn, -1);
    engine.frame();
    EXPECT_EQ(ranIn, 2);
}

TEST(SimWorkerShutdownTest, DestroyingTheWorkerDropsPendingJobsAndLeavesTheFrame) {
    eng::Engine engine{{.framesPerSecond = kFps}};
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    bool ran = false;
    {
        SimWorker worker(engine);
        worker.schedule(0.5, [&ran, captured] { ran = true; });
        // Leaves the job's copy as the sole owner, so the weak pointer expires when the job is
        // destroyed.
        captured.reset();
        engine.runFor(0.25);
        EXPECT_EQ(worker.pendingCount(), 1u);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(engine.systems().empty());
    // Carries the clock to 0.75 s, past the dropped job's due time of 0.5 s.
    engine.runFor(0.5);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace sim
