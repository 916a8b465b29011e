// TimelinePlayer: a playable director for cutscenes. A clock from 0 to `duration` seconds
// with play, pause, stop, a settable time, a wrap mode, and signals that call reflected
// methods when playback passes their time. Headless it animates nothing else: what a
// cutscene shows is the scene's business (objects its signals switch on and off).
//
// Timing: the clock advances in lateUpdate by the frame's scaled delta (or the real delta
// with updateMode UnscaledGameTime), so a time scale of 0 holds it and fires nothing.
// A signal fires when an advance passes its time: from the time before, exclusive, to the
// time after, inclusive; the first advance after play() or setTime() includes its start,
// so a signal at 0 fires as playback begins. Setting the time never fires the signals it
// skips. With Loop the clock wraps and each pass fires again.
// Playing through the end: Hold stays at `duration`, still playing (no stopped); None
// stops (time back to 0) and raises `stopped`; Loop wraps to 0 and carries on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_hook.h"

namespace eng {

// Scenes may write a name or its number; the numbers are part of the scene format.
enum class TimelineWrapMode { Hold = 0, Loop = 1, None = 2 };
enum class TimelineUpdateMode { GameTime = 0, UnscaledGameTime = 1 };
enum class TimelinePlayState { Stopped, Playing, Paused };

template <>
struct FieldCodec<TimelineWrapMode> {
    static constexpr const char* kName = "wrap mode (Hold, Loop, None)";
    static void read(TimelineWrapMode& out, const Json& v, const FieldContext&);
    static Json write(TimelineWrapMode mode);
};

template <>
struct FieldCodec<TimelineUpdateMode> {
    static constexpr const char* kName = "update mode (GameTime, UnscaledGameTime)";
    static void read(TimelineUpdateMode& out, const Json& v, const FieldContext&);
    static Json write(TimelineUpdateMode mode);
};

// A signal marker: at `time` seconds, `calls` is invoked (its bindings, then listeners).
//   {"time": 7.5, "calls": [{"target": "/Level/Door", "component": "Door", "method": "Open"}]}
struct TimelineSignal {
    float time = 0;
    EventHook calls;
};

template <>
struct FieldCodec<TimelineSignal> {
    static constexpr const char* kName = "signal {time, calls}";
    static void read(TimelineSignal& out, const Json& v, const FieldContext& context);
    static Json write(const TimelineSignal& signal);
};

class TimelinePlayer : public Component {
public:
    float duration = 0;       // seconds
    bool playOnAwake = true;  // plays each time it is enabled, from initialTime
    float initialTime = 0;
    TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
    TimelineUpdateMode updateMode = TimelineUpdateMode::GameTime;
    // In any order; those at one time fire in list order.
    std::vector<TimelineSignal> signals;
    EventHook played;
    EventHook paused;
    // Raised by stop() and when playback ends under wrap mode None; not when disabled.
    EventHook stopped;

    // From a stop: starts at initialTime. From a pause: resumes. Playing: no change.
    void play();
    void pause();
    // Back to initialTime and stopped; raises `stopped` when it was playing or paused.
    void stop();
    TimelinePlayState state() const { return state_; }
    bool isPlaying() const { return state_ == TimelinePlayState::Playing; }

    // Seconds into the timeline.
    double time() const { return time_; }
    // Clamped to [0, duration]; fires nothing (see the top of this file).
    void setTime(double seconds);

    // Advances the clock by `deltaSeconds` as a frame would (what lateUpdate does).
    void advance(double deltaSeconds);

    static void reflect(Reflection<TimelinePlayer>& r);

    // Engine moments.
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    // False when a signal's call stopped, paused or moved the timeline.
    bool fireBetween(double from, double to, bool includeFrom);
    void halt();
    void setTimeFromScene(float seconds) { setTime(seconds); }

    TimelinePlayState state_ = TimelinePlayState::Stopped;
    double time_ = 0;
    bool includeStart_ = true;  // the next advance fires signals at its start time too
    std::uint32_t epoch_ = 0;   // moved on by every play, pause, stop and setTime
};

}  // namespace eng
