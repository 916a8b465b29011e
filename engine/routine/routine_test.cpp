/*
 * Runs routines on a real engine at 50 frames per second and checks how far they got after a given
 * number of frames or seconds. The coroutines write their progress into objects owned by the test,
 * which therefore have to outlive them or see them stopped first. Whether a coroutine frame still
 * exists is read from the use count of a shared pointer that the routine copies into a local.
 * Tests that change the time scale set it back to 1 at their end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/services/log.h"

namespace eng {
namespace {

class Host : public Component {};
ENGINE_COMPONENT(Host);

// Counts how far a routine got; `alive` tracks whether its frame still holds its locals.
struct Progress {
    int step = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

class RoutineTest : public testing::Test {
protected:
    // One frame is 0.02 s. Members are built in order, so the engine exists before the host object
    // is created.
    Engine engine{{.framesPerSecond = 50}};
    Host& host = SceneObject::create("host").addComponent<Host>();
};


Routine afterWait(Progress& p, WaitSeconds w) {
    // The copy lives in the coroutine frame: the use count is 2 while the frame exists and falls
    // to 1 when it is destroyed.
    std::shared_ptr<int> keep = p.alive;
    co_await w;
    p.step = 1;
}

TEST_F(RoutineTest, TimedWaitsAtScaleOneAndZero) {
    struct Case {
        const char* name;
        WaitSeconds wait;
        int frames;  // at 50 fps
        bool pausedFinishes;
    } cases[] = {
        {"scaled 1 s", seconds(1), 50, false},
        {"real 1 s", realSeconds(1), 50, true},
        {"scaled 0 s is the next frame, even paused", seconds(0), 1, true},
        {"real 0 s is the next frame", realSeconds(0), 1, true},
    };
    for (const Case& c : cases) {
        for (float scale : {1.0f, 0.0f}) {
            SCOPED_TRACE(std::string(c.name) + (scale == 0 ? " at scale 0" : " at scale 1"));
            Time::setTimeScale(scale);
            Progress p;
            host.startRoutine(afterWait(p, c.wait));
            EXPECT_EQ(p.step, 0);
            // Stopping one frame short pins down the exact frame: a 1 s wait must still be pending
            // after 49 frames and done after 50. For the zero waits this runs no frames at all.
            engine.runFrames(c.frames - 1);
            EXPECT_EQ(p.step, 0);
            engine.runFrames(1);
            // Of the four cases at scale 0, only the scaled 1 s wait is expected to stay pending.
            bool expectDone = scale == 1 || c.pausedFinishes;
            EXPECT_EQ(p.step, expectDone ? 1 : 0);
            // The paused scaled wait is still live here and refers to p, which goes away with this
            // iteration.
            host.stopAllRoutines();
        }
    }
    Time::setTimeScale(1);
}

// Never returns by itself, so it has to be stopped from outside; step counts the waits it has
// completed.
Routine frames(Progress& p, bool physics) {
    for (;;) {
        if (physics) co_await nextPhysicsStep();
        else co_await nextFrame();
        ++p.step;
    }
}

TEST_F(RoutineTest, FrameAndPhysicsStepWaits) {
    Progress perFrame, perStep;
    host.startRoutine(frames(perFrame, false));
    host.startRoutine(frames(perStep, true));
    engine.runFrames(10);
    EXPECT_EQ(perFrame.step, 10);
    EXPECT_EQ(perStep.step, 10);  // one 0.02 s step per 50 fps frame
    Time::setTimeScale(0);
    engine.runFrames(10);
    EXPECT_EQ(perFrame.step, 20);
    EXPECT_EQ(perStep.step, 10);  // no physics while paused
    Time::setTimeScale(1);
}

// The flag is taken by reference so that the condition sees the test change it after the routine
// has started.
Routine waitFor(Progress& p, const bool& flag) {
    co_await until([&] { return flag; });
    p.step = 1;
}

TEST_F(RoutineTest, ConditionIsTestedWhenAwaitedThenOncePerFrame) {
    bool flag = true;
    Progress immediate;
    host.startRoutine(waitFor(immediate, flag));
    EXPECT_EQ(immediate.step, 1);  // already true: no wait at all

    // Now the condition fails when first awaited, so the routine has to suspend and be tested by
    // the frames.
    flag = false;
    Progress later;
    host.startRoutine(waitFor(later, flag));
    Time::setTimeScale(0);
    engine.runFrames(3);
    EXPECT_EQ(later.step, 0);
    flag = true;
    engine.frame();
    EXPECT_EQ(later.step, 1);  // conditions are tested even while paused
    Time::setTimeScale(1);
}

Routine child(Progress& p) {
    co_await seconds(0.5);
    p.step = 1;
}

Routine parent(Progress& p, Progress& c) {
    co_await child(c);
    // The sum records the order: it gives 2 only if the child had already set its step to 1, and 1
    // if the parent went on too early.
    p.step = c.step + 1;
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    Progress p, c;
    host.startRoutine(parent(p, c));
    // 0.48 s falls just short of the child's 0.5 s wait, and the further 0.04 s goes just past it.
    engine.runFor(0.48);
    EXPECT_EQ(p.step, 0);
    engine.runFor(0.04);
    EXPECT_EQ(c.step, 1);
    EXPECT_EQ(p.step, 2);  // in the same frame as the child's end
}

TEST_F(RoutineTest, RealTimeOnlyFramesMoveRealWaitsAndNotScaledOnes) {
    Progress real, scaled;
    host.startRoutine(afterWait(real, realSeconds(1)));
    host.startRoutine(afterWait(scaled, seconds(1)));
    engine.runForRealTimeOnly(1.02);
    EXPECT_EQ(real.step, 1);
    EXPECT_EQ(scaled.step, 0);
    EXPECT_NEAR(Time::time(), 0, 1e-9);
}

TEST_F(RoutineTest, RunsAtOnceUntilFirstSuspension) {
    Progress p;
    // Progress comes in as a parameter because a coroutine frame keeps its parameters, while a
    // lambda's captures stay in the lambda object.
    auto r = [](Progress& p) -> Routine {
        p.step = 1;
        co_await nextFrame();
        p.step = 2;
    };
    host.startRoutine(r(p));
    EXPECT_EQ(p.step, 1);
}

TEST_F(RoutineTest, DeactivationStopsAndReleasesButDisablingDoesNot) {
    Progress p;
    host.startRoutine(frames(p, false));
    EXPECT_EQ(p.alive.use_count(), 1);  // the routine holds no copy: frames() keeps none
    Progress timed;
    host.startRoutine(afterWait(timed, seconds(1)));
    EXPECT_EQ(timed.alive.use_count(), 2);

    host.setEnabled(false);
    engine.runFrames(3);
    EXPECT_EQ(p.step, 3);

    host.gameObject().setActive(false);
    EXPECT_EQ(timed.alive.use_count(), 1);  // frame destroyed at once, locals released
    host.gameObject().setActive(true);
    // Two seconds is twice the timed wait, so a routine revived by the reactivation would show up
    // in either count.
    engine.runFor(2);
    EXPECT_EQ(p.step, 3);
    EXPECT_EQ(timed.step, 0);
}

TEST_F(RoutineTest, DestroyingTheComponentStopsItsRoutines) {
    Progress p;
    host.startRoutine(afterWait(p, seconds(1)));
    destroy(&host);
    engine.frame();
    EXPECT_EQ(p.alive.use_count(), 1);
    // Runs past the 1 s wait to show that its leftover timer resumes nothing.
    engine.runFor(2);
    EXPECT_EQ(p.step, 0);
}

TEST_F(RoutineTest, StopRoutineByHandleAndFromInside) {
    Progress p;
    RoutineHandle h = host.startRoutine(frames(p, false));
    EXPECT_TRUE(engine.routines().isRunning(h));
    engine.runFrames(2);
    host.stopRoutine(h);
    EXPECT_FALSE(engine.routines().isRunning(h));
    engine.runFrames(2);
    EXPECT_EQ(p.step, 2);

    // A routine that deactivates its own object finishes the current step, then stops.
    Progress self;
    auto r = [](Host& h, Progress& p) -> Routine {
        co_await nextFrame();
        // The routine is in the middle of a step, so the scheduler only marks it for stopping. The
        // next line still runs, and the following co_await is where it is released, so step 2 is
        // never reached.
        h.gameObject().setActive(false);
        p.step = 1;
        co_await nextFrame();
        p.step = 2;
    };
    host.startRoutine(r(host, self));
    engine.runFrames(3);
    EXPECT_EQ(self.step, 1);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

// Keeps `words` locals of its own, filled with its number, and checks them after each wait.
template <int words>
Routine holdsItsLocals(int number, int& intact, int& broken) {
    // The array is used across a co_await, so it is part of the coroutine frame and its length
    // sets the frame's size. Another routine writing into the same memory would change some of its
    // values.
    int locals[words];
    for (int& w : locals) w = number;
    for (int i = 0; i < 3; ++i) {
        co_await nextFrame();
        bool whole = true;
        for (int w : locals) whole = whole && w == number;
        (whole ? intact : broken) += 1;
    }
}

TEST_F(RoutineTest, FramesOfManySizesStartedAndStoppedInTurnKeepTheirOwnLocals) {
    // Frames come back to be used again: stopped and finished ones make room for new ones of
    // every size, and no two live routines may share memory.
    int intact = 0, broken = 0;
    std::vector<RoutineHandle> handles;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 30; ++i) {
            // Numbers are unique, since i stays below 100: round 2 with i = 7 gives 207. A value
            // from another routine is therefore always noticed.
            int number = round * 100 + i;
            switch (i % 3) {
                case 0: handles.push_back(host.startRoutine(holdsItsLocals<4>(number, intact, broken))); break;
                case 1: handles.push_back(host.startRoutine(holdsItsLocals<40>(number, intact, broken))); break;
                default: handles.push_back(host.startRoutine(holdsItsLocals<700>(number, intact, broken))); break;  // past the pool
            }
        }
        // Stops the even positions, 15 of 30. Both halves contain all three sizes, because 2 and 3
        // share no factor.
        for (std::size_t k = 0; k < handles.size(); k += 2) host.stopRoutine(handles[k]);
        handles.clear();
        // Two frames leave the survivors one check short of finishing, so they are still live
        // while the next round starts and stops its own.
        engine.runFrames(2);
    }
    engine.runFrames(3);
    EXPECT_EQ(broken, 0);
    // That is 270 checks.
    EXPECT_EQ(intact, 6 * 15 * 3);  // the half left running each round, three checks each
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    LogCapture log;
    host.gameObject().setActive(false);
    Progress p;
    RoutineHandle h = host.startRoutine(afterWait(p, seconds(1)));
    // A refused start gives an empty handle, and the reason goes to the log.
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.contains("inactive"));
}

}  // namespace
}  // namespace eng
