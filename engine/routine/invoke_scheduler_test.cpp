/*
 * Checks delayed and repeating calls by running the engine for set times and counting what a small
 * component's methods did. Scaled time, pausing, cancelling and destruction are covered, including
 * a cancel made from inside an invoked method.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/services/log.h"

namespace eng {
namespace {

class Caller : public Component {
public:
    int shows = 0;
    int ticks = 0;
    void ShowGameWin() { ++shows; }
    void Timer() { ++ticks; }
    void StopAll() { cancelInvoke(); }
    static void reflect(Reflection<Caller>& r) {
        // These strings are the names that invoke() is given.
        r.method("ShowGameWin", &Caller::ShowGameWin).method("Timer", &Caller::Timer).method("StopAll", &Caller::StopAll);
    }
};
ENGINE_COMPONENT(Caller);

class InvokeTest : public testing::Test {
protected:
    Engine engine{{.framesPerSecond = 50}};
    Caller& caller = SceneObject::create("c").addComponent<Caller>();
};

TEST_F(InvokeTest, InvokeRunsOnceAfterItsDelayInScaledTime) {
    ASSERT_TRUE(caller.invoke("ShowGameWin", 1.0f));
    EXPECT_TRUE(caller.isInvoking("ShowGameWin"));
    // At 0.02 s a frame this is 49 frames, one short of the delay; the next call runs the
    // fiftieth.
    engine.runFor(0.98);
    EXPECT_EQ(caller.shows, 0);
    engine.runFor(0.02);
    EXPECT_EQ(caller.shows, 1);
    engine.runFor(2);
    EXPECT_EQ(caller.shows, 1);
    EXPECT_FALSE(caller.isInvoking());
}

TEST_F(InvokeTest, RepeatingInvokeTicksAtItsRateAndStandsStillWhenPaused) {
    ASSERT_TRUE(caller.invokeRepeating("Timer", 1, 1));
    engine.runFor(3);
    EXPECT_EQ(caller.ticks, 3);
    Time::setTimeScale(0);
    // Scaled time stands still here, so the tick due at 4 stays a full second away.
    engine.runFor(5);
    EXPECT_EQ(caller.ticks, 3);
    Time::setTimeScale(1);
    engine.runFor(1);
    EXPECT_EQ(caller.ticks, 4);
}

TEST_F(InvokeTest, CancelInvokeCancelsEveryPendingInvocation) {
    caller.invokeRepeating("Timer", 1, 1);
    caller.invoke("ShowGameWin", 2);
    engine.runFor(1);
    caller.cancelInvoke();
    engine.runFor(5);
    // The single tick is the one at 1 s, before the cancel.
    EXPECT_EQ(caller.ticks, 1);
    EXPECT_EQ(caller.shows, 0);
    // New invocations after a cancel still run.
    caller.invoke("ShowGameWin", 0.5f);
    engine.runFor(1);
    EXPECT_EQ(caller.shows, 1);
}

TEST_F(InvokeTest, CancelByNameLeavesTheOthers) {
    caller.invokeRepeating("Timer", 1, 1);
    caller.invoke("ShowGameWin", 2);
    caller.cancelInvoke("Timer");
    engine.runFor(3);
    EXPECT_EQ(caller.ticks, 0);
    EXPECT_EQ(caller.shows, 1);
}

TEST_F(InvokeTest, AnInvokedMethodMayCancelTheRepeatThatCalledIt) {
    caller.invokeRepeating("Timer", 1, 1);
    caller.invoke("StopAll", 2.5f);
    engine.runFor(5);
    // Ticks come at 1 and 2; StopAll at 2.5 ends the repeat before the third.
    EXPECT_EQ(caller.ticks, 2);
}

TEST_F(InvokeTest, UnknownNameIsAnErrorAtTheCall) {
    LogCapture log;
    // Not a reflected name, so the call must fail at once and leave nothing pending.
    EXPECT_FALSE(caller.invoke("ShowGameWon", 1));
    EXPECT_TRUE(log.contains("ShowGameWon"));
    EXPECT_FALSE(caller.isInvoking());
}

TEST_F(InvokeTest, InvocationsLapseWithTheirComponent) {
    caller.invoke("ShowGameWin", 1);
    destroy(&caller.gameObject());
    // Runs past the 1 s delay because a lapsed entry still counts as pending until it comes due
    // and is dropped.
    engine.runFor(2);
    EXPECT_EQ(engine.invocations().pendingCount(), 0u);
}

}  // namespace
}  // namespace eng
