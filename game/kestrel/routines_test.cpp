/*
 * Checks the timing and lifetime of the routines by running an engine at 50 frames a second and
 * comparing frame numbers or recorded traces. Most tests start something through RoutineHost,
 * RoutineStatic or FlowBehaviour, run a fixed number of frames, and look at what the actions wrote
 * into local variables. Those locals are captured by reference, so a routine still waiting must
 * not outlive them while frames are being run. RoutineHost::instance, its table and the builder
 * are static, so the tests also watch when they appear and who keeps them.
 */
#include "game/kestrel/routines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace Kestrel {
namespace {

using eng::Time;

class RoutineOwner : public eng::Component {};
ENGINE_COMPONENT(RoutineOwner);

RoutineOwner& makeOwner(const char* name = "owner") {
    return eng::SceneObject::create(name).addComponent<RoutineOwner>();
}

std::int64_t frameNow() {
    return Time::frameCount();
}

eng::Routine countFrames(int& frames) {
    for (;;) {
        // Waiting comes before counting, so the starting frame is not counted and `frames` equals
        // the number of frames run since.
        co_await eng::nextFrame();
        ++frames;
    }
}

class RoutinesTest : public testing::Test {
protected:
    RoutinesTest() { FlowBehaviour::instance.reset(); }
    // The destructor body runs before the engine member is destroyed, so the static builder and
    // its Ref to a component are let go while the engine still exists.
    ~RoutinesTest() override { FlowBehaviour::instance.reset(); }
    // One physics step per frame; 1 s is 50 frames.
    eng::Engine engine{{.framesPerSecond = 50}};

    bool running(eng::RoutineHandle handle) { return engine.routines().isRunning(handle); }
};

TEST_F(RoutinesTest, DelayRunsInRealTimeWhilePausedAndNeverInScaledTime) {
    struct Case {
        const char* name;
        bool realTime;
        float timeScale;
        bool runsAtTwoSeconds;
    } cases[] = {
        {"real time, paused", true, 0, true},
        {"scaled time, paused", false, 0, false},
        {"real time, running", true, 1, true},
        {"scaled time, running", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Time::setTimeScale(c.timeScale);
        bool ran = false;
        RoutineHost::AfterWait([&] { ran = true; }, 2, c.realTime);
        // 2 s at 50 frames a second is 100 frames: nothing may have happened after 99, and the
        // next frame decides.
        engine.runFrames(99);
        EXPECT_FALSE(ran);
        engine.runFrames(1);
        EXPECT_EQ(ran, c.runsAtTwoSeconds);
        // For the paused, scaled case this shows that the delay is still waiting after 300 frames
        // in all.
        engine.runFrames(200);
        EXPECT_EQ(ran, c.runsAtTwoSeconds);
        // The paused, scaled delay is still pending here and holds a reference to this turn's
        // `ran`, so it has to be stopped before that variable goes out of scope.
        RoutineHost::StopAll();
    }
    Time::setTimeScale(1);
}

TEST_F(RoutinesTest, SequenceTestsTheConditionFromTheFrameAfterTheDelay) {
    std::int64_t delayFrame = -1, conditionActionFrame = -1;
    std::vector<std::int64_t> tested;
    Steps steps{
        std::make_shared<RoutineDelay>([&] { delayFrame = frameNow(); }, 1, false),
        std::make_shared<RoutineCondition>([&] { conditionActionFrame = frameNow(); },
                                           [&] {
                                               tested.push_back(frameNow());
                                               // The delay acts on frame 50 and hands over on 51.
                                               // The condition then fails on 51 and 52 and holds on
                                               // 53 = 50 + 3, which gives the three tested frames
                                               // below.
                                               return delayFrame >= 0 && frameNow() >= delayFrame + 3;
                                           }),
    };
    eng::RoutineHandle handle = RoutineHost::AfterWait(std::move(steps));
    engine.runFrames(80);
    EXPECT_EQ(delayFrame, 50);
    EXPECT_EQ(tested, (std::vector<std::int64_t>{51, 52, 53}));
    EXPECT_EQ(conditionActionFrame, 53);
    EXPECT_FALSE(running(handle));
}

TEST_F(RoutinesTest, EmptySequenceEndsAtOnce) {
    RoutineOwner& owner = makeOwner();
    EXPECT_FALSE(running(RoutineHost::AfterWait(Steps{})));
    EXPECT_FALSE(running(RoutineHost::AfterWait(owner, Steps{})));
    EXPECT_FALSE(running(FlowBehaviour::Builder(owner).Start()));
}

TEST_F(RoutinesTest, WaitLoopTestsItsConditionBeforeEachWait) {
    struct Case {
        const char* name;
        int runsUntilDone;
        float seconds;
        bool realTime;
        float timeScale;
        std::string trace;  // C: condition tested, A: action run, at frame numbers
    } cases[] = {
        {"condition true at once", 0, 0.1f, true, 1, "C0"},
        {"real 0.1 s while paused", 3, 0.1f, true, 0, "C0 A5 C5 A10 C10 A15 C15"},
        {"scaled 0.1 s", 3, 0.1f, false, 1, "C0 A5 C5 A10 C10 A15 C15"},
        {"0 s runs within one frame", 3, 0, false, 1, "C0 A0 C0 A0 C0 A0 C0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Time::setTimeScale(c.timeScale);
        // The engine and its frame count carry on from one case to the next, so the traces are
        // written relative to this frame.
        std::int64_t begin = frameNow();
        std::string trace;
        int runs = 0;
        auto note = [&](char what) {
            if (!trace.empty()) trace += ' ';
            // Adding a char to a std::string joins text, so 'A' and frame 5 give "A5". The space
            // between entries is added separately above.
            trace += what + std::to_string(frameNow() - begin);
        };
        eng::RoutineHandle handle = RoutineHost::WaitLoop(
            [&] {
                note('A');
                ++runs;
            },
            [&] {
                note('C');
                return runs >= c.runsUntilDone;
            },
            c.seconds, c.realTime);
        // Well past the longest trace: three waits of 0.1 s are 3 * 5 = 15 frames. Any extra turn
        // of the loop would show up in the trace.
        engine.runFrames(40);
        EXPECT_EQ(trace, c.trace);
        EXPECT_FALSE(running(handle));
    }
    Time::setTimeScale(1);
}

// Each form started on a component: it runs while the component lives and ends with it.
TEST_F(RoutinesTest, ComponentFormsEndWithTheirComponent) {
    using Start = std::function<eng::RoutineHandle(eng::Component&, bool& ran)>;
    struct Case {
        const char* name;
        Start start;
    } cases[] = {
        {"delay",
         [](eng::Component& c, bool& ran) {
             return RoutineStatic::AfterWait(
                 c, [&] { ran = true; }, 0.5f, false);
         }},
        {"sequence",
         [](eng::Component& c, bool& ran) {
             return RoutineStatic::AfterWait(
                 c, Steps{std::make_shared<RoutineDelay>([&] { ran = true; }, 0.5f, true)});
         }},
        {"condition",
         [](eng::Component& c, bool& ran) {
             // `begin` is read when the lambda is made, so the condition holds ten frames after
             // the start, whatever frame the case begins on.
             return RoutineStatic::AfterWait(
                 c, [&] { ran = true; }, [begin = frameNow()] { return frameNow() >= begin + 10; });
         }},
        {"wait loop",
         [](eng::Component& c, bool& ran) {
             return RoutineStatic::WaitLoop(
                 c, [&] { ran = true; }, [&] { return ran; }, 0.5f, false);
         }},
        {"builder",
         [](eng::Component& c, bool& ran) {
             return FlowBehaviour::Builder(c).AfterWait([&] { ran = true; }, 0.5f, false).Start();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool destroyOwner : {false, true}) {
            RoutineOwner& owner = makeOwner();
            bool ran = false;
            // Each form begins with a wait, so its routine must still be running right after the
            // start.
            EXPECT_TRUE(running(c.start(owner, ran)));
            if (destroyOwner) eng::destroy(&owner.gameObject());
            // The longest wait is 0.5 s, or 25 frames, so 50 frames are enough for a surviving
            // routine to act and for a wrongly surviving one to be noticed.
            engine.runFrames(50);
            EXPECT_EQ(ran, !destroyOwner);
            // The other pass has already destroyed the owner, and the reference must not be used
            // again there.
            if (!destroyOwner) eng::destroy(&owner.gameObject());
            engine.frame();
        }
    }
    // None of them ran on the shared host.
    EXPECT_FALSE(RoutineHost::instance);
}

TEST_F(RoutinesTest, SharedHostIsMadeOnFirstStartAndOutlivesSceneLoads) {
    // These come before anything is started, when neither host nor table exists.
    RoutineHost::StopAll();
    RoutineHost::StopStaticRoutine({});
    RoutineHost::StopUpdate(1);
    EXPECT_FALSE(RoutineHost::instance) << "stopping makes no host";

    int frames = 0;
    eng::RoutineHandle handle = RoutineHost::Start_Routine(countFrames(frames));
    ASSERT_TRUE(RoutineHost::instance);
    EXPECT_EQ(RoutineHost::instance->gameObject().name(), "RoutineHost");
    engine.scenes().registerScene("Next", [](eng::Scene&) {});
    engine.scenes().loadScene("Next");
    // One count for each frame, so the routine missed none while the scene changed.
    engine.runFrames(3);
    EXPECT_EQ(frames, 3);
    RoutineHost::StopStaticRoutine(handle);
    engine.runFrames(3);
    EXPECT_EQ(frames, 3);
}

TEST_F(RoutinesTest, SecondHostInALaterSceneDestroysItselfAndTheFirstKeepsRunning) {
    int frames = 0;
    RoutineHost::StartStaticRoutine(countFrames(frames));
    eng::Ref<RoutineHost> first = RoutineHost::instance;
    // Kept for comparing addresses later: a second host that replaced the table would leave a
    // different pointer in updator.
    KestrelUpdate* table = RoutineHost::updator.get();
    eng::Ref<eng::SceneObject> second;
    engine.scenes().registerScene("Later", [&](eng::Scene& scene) {
        eng::SceneObject& object = scene.createObject("AnotherHost");
        object.addComponent<RoutineHost>();
        second = &object;
    });
    ASSERT_TRUE(engine.scenes().loadSceneNow("Later"));
    engine.runFrames(2);
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
    EXPECT_EQ(RoutineHost::instance, first);
    EXPECT_EQ(frames, 2);
    // The repeating actions stay with the first host too.
    ASSERT_EQ(RoutineHost::updator.get(), table);
    EXPECT_EQ(RoutineHost::updator->ownerComponent.get(), first.get());
}

TEST_F(RoutinesTest, RepeatingActionsPerDelay) {
    std::vector<std::int64_t> runs, others;
    // The returned lambda refers to the caller's vector, not to a copy, so `runs` and `others`
    // have to outlive the routines.
    auto record = [](std::vector<std::int64_t>& into) { return [&into] { into.push_back(frameNow()); }; };
    KestrelUpdate::ActionId id = RoutineHost::DoUpdate(record(runs), 0.5f);
    EXPECT_NE(id, 0u);
    // A taken delay is left alone: no second routine, no second action.
    EXPECT_EQ(RoutineHost::DoUpdate(record(others), 0.5f), 0u);
    // A physics step, then 0.5 s, then the action: every 26 frames at 50 fps.
    engine.runFrames(80);
    EXPECT_EQ(runs, (std::vector<std::int64_t>{26, 52, 78}));
    EXPECT_TRUE(others.empty());

    RoutineHost::StopUpdate(0.25f);           // no entry: nothing happens
    RoutineHost::RemoveUpdate(id + 1, 0.5f);  // not the registered action
    RoutineHost::RemoveUpdate(id, 0.25f);     // not its delay
    // This reaches frame 106. The fourth run falls on 4 * 26 = 104, which shows that the three
    // calls above removed nothing.
    engine.runFrames(26);
    EXPECT_EQ(runs.size(), 4u);

    RoutineHost::RemoveUpdate(id, 0.5f);
    engine.runFrames(60);
    EXPECT_EQ(runs.size(), 4u);
    EXPECT_TRUE(RoutineHost::updator->updateRoutines.empty());
}

TEST_F(RoutinesTest, DelayWhoseRoutineWasStoppedCanBeRegisteredAgain) {
    int runs = 0;
    RoutineHost::DoUpdate([&] { ++runs; }, 0.1f);
    // Ends the routine but leaves its entry in the table, so the next DoUpdate has to recognise
    // the entry as ended and replace it.
    RoutineHost::StopAll();
    EXPECT_NE(RoutineHost::DoUpdate([&] { runs += 10; }, 0.1f), 0u);
    engine.runFrames(20);
    // Three runs of 10 and none of 1: the stopped action stayed stopped. The period is one step
    // plus 5 frames.
    EXPECT_EQ(runs, 30);  // frames 6, 12, 18
}

TEST_F(RoutinesTest, BuilderChainRunsItsStepsAndIgnoresLaterAppends) {
    RoutineOwner& owner = makeOwner();
    std::vector<std::string> trace;
    bool ready = false;
    FlowBehaviour& builder = FlowBehaviour::Builder(owner);
    EXPECT_EQ(FlowBehaviour::instance.get(), &builder);
    eng::RoutineHandle handle = builder.AfterWait([&] { trace.push_back("delay"); }, 0.2f, false)
                                    .AfterWait([&] { trace.push_back("condition"); }, [&] { return ready; })
                                    .Start();
    // Start has already copied the list, so this step joins the builder's list but not the running
    // sequence.
    builder.AfterWait([&] { trace.push_back("appended after start"); }, 0, false);
    // A new chain replaces the first builder while its sequence runs.
    FlowBehaviour::Builder(owner);
    // The delay acts after 10 frames, and from the next one the condition is tested and keeps
    // failing until `ready` is set.
    engine.runFrames(20);
    EXPECT_EQ(trace, std::vector<std::string>{"delay"});
    ready = true;
    engine.runFrames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"delay", "condition"}));
    EXPECT_FALSE(running(handle));
}

TEST_F(RoutinesTest, StepsOutliveTheCallersPointers) {
    int runs = 0;
    {
        auto step = std::make_shared<RoutineDelay>([&] { ++runs; }, 0.1f, false);
        // The same object stands in the list twice, and each Behaviour call starts a new wait on
        // it: actions at 5 and, after the hand-over frame, at 11. The local pointer is gone before
        // either.
        RoutineHost::AfterWait(Steps{step, step});
    }
    engine.runFrames(20);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace Kestrel
