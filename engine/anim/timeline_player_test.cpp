/*
 * Checks playback, signal order, wrap modes, stopping and scene reading of the timeline player
 * against a running engine. The fixture builds an inactive timeline of 4 seconds and a probe whose
 * reflected methods append to gCalls. A test adds its signals and settings, then wake() activates
 * the object and so starts playback. Time moves either through engine frames of 0.02 s or by
 * direct advance() calls that choose their own step.
 */
#include "engine/anim/timeline_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace eng {
namespace {

std::vector<std::string> gCalls;

// What a cutscene's signals call: reflected methods by name.
class CutsceneProbe : public Component {
public:
    Ref<TimelinePlayer> timeline;
    // Logs the clock as the call sees it, or -1 with no timeline set.
    void Door() { gCalls.push_back("Door@" + std::to_string(timeline ? timeline->time() : -1.0)); }
    void Say(std::string line) { gCalls.push_back(line); }
    void StopTimeline() {
        gCalls.push_back("StopTimeline");
        // Runs inside the advance that fired it, so it exercises re-entry; wake() must have set
        // the ref.
        timeline->stop();
    }
    static void reflect(Reflection<CutsceneProbe>& r) {
        r.method("Door", &CutsceneProbe::Door)
            .method("Say", &CutsceneProbe::Say)
            .method("StopTimeline", &CutsceneProbe::StopTimeline);
    }
};
ENGINE_COMPONENT(CutsceneProbe);

class TimelinePlayerTest : public testing::Test {
protected:
    TimelinePlayerTest() { gCalls.clear(); }

    // Declared first: members are initialized in order, so the engine is up before the objects
    // below are created.
    Engine engine{{.framesPerSecond = 50}};
    SceneObject& probeObject = SceneObject::create("Probe");
    CutsceneProbe& probe = probeObject.addComponent<CutsceneProbe>();
    TimelinePlayer& timeline = makeTimeline();

    TimelinePlayer& makeTimeline() {
        SceneObject& o = SceneObject::create("Cutscene");
        o.setActive(false);  // fields first, then it wakes and plays, as a scene file does
        TimelinePlayer& t = o.addComponent<TimelinePlayer>();
        t.duration = 4;
        return t;
    }
    void addSignal(float time, const char* method, Json arg = Json()) {
        TimelineSignal s;
        s.time = time;
        // Binds by component and method name, as a scene does; the default null arg is for methods
        // that take none.
        s.calls.bindings.push_back(HookBinding{&probeObject, "CutsceneProbe", method, std::move(arg)});
        timeline.signals.push_back(std::move(s));
    }
    void wake() {
        // The ref goes in before activation, which leads to onEnable() and so to play().
        probe.timeline = &timeline;
        timeline.gameObject().setActive(true);
    }
};

TEST_F(TimelinePlayerTest, SignalFiresOnceAsPlaybackPassesItsTime) {
    addSignal(1.0f, "Say", "hello");
    wake();
    EXPECT_TRUE(timeline.isPlaying());
    // 49 frames reach 0.98 s and two more 1.02 s, so the test does not depend on how the float
    // deltas round at 1.0. The later 200 run past the end at 4 s, where Hold must not fire again.
    engine.runFrames(49);
    EXPECT_TRUE(gCalls.empty());
    engine.runFrames(2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"hello"}));
    engine.runFrames(200);
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(TimelinePlayerTest, NothingFiresAtTimeScaleZero) {
    addSignal(1.0f, "Say", "hello");
    wake();
    Time::setTimeScale(0);
    engine.runFor(3);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(timeline.time(), 0);
    Time::setTimeScale(1);
    engine.runFor(1.1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"hello"}));
}

TEST_F(TimelinePlayerTest, SignalsOfOneFrameFireInTimeOrderThenListOrder) {
    addSignal(0.5f, "Say", "second");
    addSignal(0.3f, "Say", "first");
    addSignal(0.5f, "Say", "third");
    addSignal(0.0f, "Say", "start");
    wake();
    // One advance covers all four, so the order comes from fireBetween() and not from separate
    // frames.
    timeline.advance(0.6);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start", "first", "second", "third"}));
}

TEST_F(TimelinePlayerTest, SettingTimeFiresNoSkippedSignalButOneItLandsOn) {
    addSignal(1.0f, "Say", "skipped");
    addSignal(2.0f, "Say", "landed on");
    addSignal(3.0f, "Say", "later");
    wake();
    timeline.setTime(2.0);
    // A single 0.02 s frame from 2.0, start included, is enough to fire the signal there.
    engine.frame();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"landed on"}));
    EXPECT_NEAR(timeline.time(), 2.02, 1e-6);
    timeline.setTime(10);  // clamped to the end
    EXPECT_EQ(timeline.time(), 4);
}

TEST_F(TimelinePlayerTest, EndOfPlaybackFollowsTheWrapMode) {
    struct Case {
        TimelineWrapMode mode;
        TimelinePlayState after;
        double timeAfter;
        int stoppedRaised;
        int signalsFired;
    } cases[] = {
        {TimelineWrapMode::None, TimelinePlayState::Stopped, 0, 1, 1},
        {TimelineWrapMode::Hold, TimelinePlayState::Playing, 4, 0, 1},
        {TimelineWrapMode::Loop, TimelinePlayState::Playing, 0.5, 0, 2},
    };
    addSignal(0.25f, "Door");
    wake();
    int stopped = 0;
    timeline.stopped.addListener([&] { ++stopped; });
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldCodec<TimelineWrapMode>::write(c.mode).dump());
        gCalls.clear();
        stopped = 0;
        timeline.stop();
        // Cleared again because stop() raises the hook when the timeline was playing, as it is
        // after wake() and after the Hold case.
        stopped = 0;
        timeline.wrapMode = c.mode;
        timeline.play();
        // 0.5 is exact in binary, so step 8 lands on 4. Under None it stops there and step 9 is
        // ignored; Hold stays at 4; Loop has wrapped to 0, and step 9 passes 0.25 a second time
        // and ends at 0.5.
        for (int i = 0; i < 9; ++i) timeline.advance(0.5);  // 4.5 s
        EXPECT_EQ(timeline.state(), c.after);
        EXPECT_NEAR(timeline.time(), c.timeAfter, 1e-9);
        EXPECT_EQ(stopped, c.stoppedRaised);
        EXPECT_EQ(static_cast<int>(gCalls.size()), c.signalsFired);
    }
}

TEST_F(TimelinePlayerTest, StopRaisesStoppedOnceAndRewinds) {
    timeline.initialTime = 1;
    wake();
    int stopped = 0;
    timeline.stopped.addListener([&] { ++stopped; });
    engine.runFrames(10);
    timeline.stop();
    // Already stopped, so this call returns early and the count stays 1.
    timeline.stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(timeline.state(), TimelinePlayState::Stopped);
    EXPECT_EQ(timeline.time(), 1);
    engine.runFrames(10);
    EXPECT_EQ(timeline.time(), 1);
}

TEST_F(TimelinePlayerTest, PauseHoldsTimeAndPlayResumes) {
    wake();
    engine.runFrames(10);
    timeline.pause();
    engine.runFrames(10);
    // 10 frames of 0.02 s give 0.2 and the 10 paused ones add nothing. The tolerance covers
    // rounding in the deltas.
    EXPECT_NEAR(timeline.time(), 0.2, 1e-6);
    timeline.play();
    engine.runFrames(10);
    EXPECT_NEAR(timeline.time(), 0.4, 1e-6);
}

TEST_F(TimelinePlayerTest, SignalThatStopsTheTimelineEndsTheAdvance) {
    addSignal(1.0f, "StopTimeline");
    addSignal(1.5f, "Say", "never");
    wake();
    // Reaches past both signals in one step; the stop at 1.0 moves the epoch, so the search ends
    // before 1.5.
    timeline.advance(2.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"StopTimeline"}));
    EXPECT_EQ(timeline.state(), TimelinePlayState::Stopped);
}

TEST_F(TimelinePlayerTest, HidingTheCutsceneStopsItSilently) {
    addSignal(1.0f, "Say", "never");
    wake();
    int stopped = 0;
    timeline.stopped.addListener([&] { ++stopped; });
    engine.runFrames(10);
    // The clock is at 0.2 s here. The 2 s that follow would pass the signal at 1.0 if it still
    // ran.
    timeline.gameObject().setActive(false);
    engine.runFor(2);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(timeline.state(), TimelinePlayState::Stopped);
    EXPECT_EQ(stopped, 0);
}

TEST_F(TimelinePlayerTest, SignalsReadFromASceneField) {
    struct Paths : FieldContext {
        SceneObject* probe;
        SceneObject* resolveObject(const std::string& path) const override {
            return path == "/Probe" ? probe : nullptr;
        }
    } context;
    context.probe = &probeObject;
    const FieldInfo* field = TypeRegistry::instance().find("TimelinePlayer")->findField("signals");
    ASSERT_TRUE(field);
    field->read(timeline,
                Json::parse(R"([{"time": 0.5, "calls": [{"target": "/Probe", "component": "CutsceneProbe",
                                                          "method": "Say", "arg": "from file"}]}])"),
                context);
    wake();
    engine.runFor(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"from file"}));
    EXPECT_THROW(field->read(timeline, Json::parse(R"([{"calls": []}])"), context), FieldError);
    // A method that was not reflected is refused while reading, not when the signal would fire.
    EXPECT_THROW(
        field->read(timeline,
                    Json::parse(R"([{"time": 1, "calls": [{"target": "/Probe", "component": "CutsceneProbe",
                                                                      "method": "Nope"}]}])"),
                    context),
        FieldError);
}

}  // namespace
}  // namespace eng
