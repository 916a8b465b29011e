/*
 * Runs TimeCounter on an engine stepped by hand at 50 frames a second, so that each tick can be
 * pinned to an exact frame. A table covers speeds, clocks and end values. Separate tests then
 * pause, extend, stop, restart and destroy a counter in mid-count, and a last table checks the
 * text formats without running the routine at all.
 */
#include "game/kestrel/time_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace Kestrel {
namespace {

using eng::Time;
using Format = TimeCounter::Format;

class TimeCounterTest : public testing::Test {
protected:
    // The time scale is global and the last table row leaves it at 0, which would freeze scaled
    // time for whatever test came next.
    ~TimeCounterTest() override { Time::setTimeScale(1); }
    // 1 s is 50 frames.
    eng::Engine engine{{.framesPerSecond = 50}};
};

struct CountRecord {
    std::vector<std::int64_t> tickFrames;  // frames in which the count moved on
    std::int64_t completedAt = -1;         // -1: never; 0: inside Start
    int completions = 0;
    std::int32_t incrAtCompletion = 0;
};

// Frames follow from the whole-number interval 1 / speed. Speed 1 waits 1 s, or 50 frames; speed 2
// gives 0 and so ticks on each frame; speed -1 gives -1, which waits for nothing, so the whole
// count runs inside Start. From 10 for 2 s ends at 12, after ticks at frames 50 and 100.
TEST_F(TimeCounterTest, TicksAndCompletion) {
    struct Case {
        const char* name;
        float seconds;
        std::int32_t startFrom;
        std::int32_t speed;
        bool realTime;
        float timeScale;
        std::vector<std::int64_t> tickFrames;
        std::int64_t completedAt;
        std::int32_t incrAtCompletion;
    } cases[] = {
        {"3 s at speed 1", 3, 0, 1, false, 1, {50, 100, 150}, 150, 3},
        {"from 10 for 2 s", 2, 10, 1, false, 1, {50, 100}, 100, 12},
        {"0 s completes at start", 0, 5, 1, false, 1, {}, 0, 5},
        {"speed 2 ticks each frame", 3, 0, 2, false, 1, {1, 2, 3}, 3, 3},
        {"speed 0 ticks each frame", 3, 0, 0, false, 1, {1, 2, 3}, 3, 3},
        {"speed -1 does not wait", 3, 0, -1, false, 1, {}, 0, 3},
        {"real time while paused", 2, 0, 1, true, 0, {50, 100}, 100, 2},
        {"scaled time while paused", 2, 0, 1, false, 0, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Time::setTimeScale(c.timeScale);
        // The rows share one engine whose frame count keeps growing, so completion is measured
        // from here.
        std::int64_t begin = Time::frameCount();
        CountRecord run;
        // The action needs the counter's address before the counter exists. The pointer is filled
        // in ahead of Start because a row of 0 s completes inside that call.
        TimeCounter* self = nullptr;
        TimeCounter counter(
            [&] {
                ++run.completions;
                run.completedAt = Time::frameCount() - begin;
                run.incrAtCompletion = self->incr;
            },
            c.seconds, c.startFrom, c.realTime);
        self = &counter;
        counter.Speed(c.speed);
        counter.Start(true);
        // Read after Start, so steps taken inside it are not recorded as ticks: at speed -1 `incr`
        // is already 3 and the list stays empty.
        std::int32_t last = counter.incr;
        // 300 frames are 6 s, twice the longest row, which leaves room for a stray tick or a
        // second completion to show.
        for (int frame = 1; frame <= 300; ++frame) {
            engine.frame();
            if (counter.incr != last) run.tickFrames.push_back(frame);
            last = counter.incr;
        }
        EXPECT_EQ(run.tickFrames, c.tickFrames);
        EXPECT_EQ(run.completedAt, c.completedAt);
        EXPECT_EQ(run.completions, c.completedAt < 0 ? 0 : 1);
        if (c.completedAt >= 0) {
            EXPECT_EQ(run.incrAtCompletion, c.incrAtCompletion);
        }
    }
}

// Pausing is looked at between ticks, not during a wait. The wait begun at frame 0 still ends at
// frame 50 and moves the count to 1, and the routine then holds.
TEST_F(TimeCounterTest, PausedCounterFinishesTheTickItWaitsOnThenHolds) {
    TimeCounter counter(nullptr, 5, 0, false);
    counter.Start(true);
    engine.runFrames(25);
    counter.Pause();
    engine.runFrames(25);
    EXPECT_EQ(counter.incr, 1);
    engine.runFrames(150);
    EXPECT_EQ(counter.incr, 1);
    counter.Play();
    engine.runFrames(50);  // the pause is noticed on the next frame, then a whole tick
    EXPECT_EQ(counter.incr, 1);
    engine.frame();
    EXPECT_EQ(counter.incr, 2);
}

TEST_F(TimeCounterTest, StartedPausedHoldsAtItsFirstValue) {
    TimeCounter counter(nullptr, 5, 7, false);
    counter.Start(false);
    engine.runFrames(200);
    EXPECT_EQ(counter.incr, 7);
    counter.Play();
    // One frame to notice Play, then 50 for the tick.
    engine.runFrames(51);
    EXPECT_EQ(counter.incr, 8);
}

// The end value moves from 2 to 3 before the tick at frame 100, and the loop compares against it
// afresh, so completion falls at frame 150: 60 + 89 + 1.
TEST_F(TimeCounterTest, PlusLengthensARunningCount) {
    int completions = 0;
    TimeCounter counter([&] { ++completions; }, 2, 0, false);
    counter.Start(true);
    engine.runFrames(60);
    counter.Plus(1);
    engine.runFrames(89);
    EXPECT_EQ(completions, 0);
    engine.frame();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(counter.incr, 3);
}

TEST_F(TimeCounterTest, StopEndsTheCountWithoutCompletion) {
    int completions = 0;
    TimeCounter counter([&] { ++completions; }, 2, 0, false);
    counter.Start(true);
    engine.runFrames(60);
    counter.Stop();
    engine.runFrames(200);
    EXPECT_EQ(completions, 0);
    // The tick at frame 50 counted; the one due at frame 100 was cut off. Stop leaves `incr` as it
    // stood.
    EXPECT_EQ(counter.incr, 1);
}

TEST_F(TimeCounterTest, StartingAgainRestartsRatherThanCountingTwice) {
    TimeCounter counter(nullptr, 5, 0, false);
    counter.Start(true);
    engine.runFrames(25);
    // The restart puts `incr` back to its start value and begins a new wait at frame 25, so ticks
    // fall at frames 75 and 125. A surviving first routine would add one at frame 50.
    counter.Start(true);
    engine.runFrames(74);
    EXPECT_EQ(counter.incr, 1);  // one tick at frame 75, none from the first start
    engine.runFrames(50);
    EXPECT_EQ(counter.incr, 2);
}

TEST_F(TimeCounterTest, CounterMayGoAwayMidCountOrInItsOwnCompletion) {
    auto counter = std::make_unique<TimeCounter>(nullptr, 5, 0, false);
    counter->Start(true);
    engine.runFrames(60);
    // Destroyed in mid-wait. The frames that follow would resume a routine pointing at a dead
    // counter if the destructor did not stop it.
    counter.reset();
    engine.runFrames(100);

    int completions = 0;
    // The action destroys the counter that is calling it. This works because Behaviour calls a
    // local copy of the action and touches no member afterwards.
    counter = std::make_unique<TimeCounter>(
        [&] {
            ++completions;
            counter.reset();
        },
        1, 0, false);
    counter->Start(true);
    engine.runFrames(60);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(counter);
}

// minsecs shows incr + 1, so 74 gives 75 s, "01 : 15". The inverse form shows the end value less
// incr + 1: 100 - 10 = 90 gives "01 : 30", 60.5 - 1 = 59.5 is cut to 59, and 10 - 11 = -1 puts the
// sign on the seconds. The value 7 names no format and falls to the default.
TEST_F(TimeCounterTest, OutputFormats) {
    struct Case {
        Format format;
        std::int32_t incr;
        float endValue;
        const char* text;
    } cases[] = {
        {Format::minsecs, 59, 0, "01 : 00"},
        {Format::minsecs, 74, 0, "01 : 15"},
        {Format::minsecs, 0, 0, "00 : 01"},
        {Format::minsecs, 6000, 0, "100 : 01"},
        {Format::secs, 5, 0, "05"},
        {Format::secs, 123, 0, "123"},
        {Format::secs, -5, 0, "-05"},
        {static_cast<Format>(7), 5, 0, "05"},
        {Format::milisces, 2500, 0, "002"},
        {Format::milisces, 999, 0, "000"},
        {Format::milisces, 12345, 0, "012"},
        {Format::milesecesInverse, 9, 100, "01 : 30"},
        {Format::milesecesInverse, 0, 60.5f, "00 : 59"},
        {Format::milesecesInverse, 10, 10, "00 : -01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " at " + std::to_string(c.incr));
        // With a start of 0, the end value is `endValue` itself. The count is set by hand and
        // Start is not called.
        TimeCounter counter(nullptr, c.endValue, 0, false);
        counter.incr = c.incr;
        EXPECT_EQ(counter.Output(c.format), c.text);
        EXPECT_EQ(counter.resultString, c.text);
    }
}

}  // namespace
}  // namespace Kestrel
