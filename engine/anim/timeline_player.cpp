/*
 * Reads and writes timeline settings as JSON and runs a clock that invokes signals as it passes
 * their times. The codecs serve the fields that reflect() registers. Each frame lateUpdate() picks
 * a delta for advance(), which moves time_ and has fireBetween() invoke the signals in the stretch
 * covered. Those calls may re-enter play(), pause(), stop() or setTime(); a change made there
 * moves epoch_, and the running advance then gives up and leaves the new state alone.
 */
#include "engine/anim/timeline_player.h"

#include <algorithm>

#include "engine/core/time.h"

namespace eng {

ENGINE_COMPONENT(TimelinePlayer);

// ---- Codecs -------------------------------------------------------------------------------

void FieldCodec<TimelineWrapMode>::read(TimelineWrapMode& out, const Json& v, const FieldContext&) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "Hold")
            out = TimelineWrapMode::Hold;
        else if (s == "Loop")
            out = TimelineWrapMode::Loop;
        else if (s == "None")
            out = TimelineWrapMode::None;
        else
            detail::wrongType(kName, v);
        return;
    }
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 2) detail::wrongType(kName, v);
    out = static_cast<TimelineWrapMode>(v.get<int>());
}

Json FieldCodec<TimelineWrapMode>::write(TimelineWrapMode mode) {
    switch (mode) {
        case TimelineWrapMode::Hold:
            return "Hold";
        case TimelineWrapMode::Loop:
            return "Loop";
        case TimelineWrapMode::None:
            return "None";
    }
    return Json();
}

void FieldCodec<TimelineUpdateMode>::read(TimelineUpdateMode& out, const Json& v, const FieldContext&) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "GameTime")
            out = TimelineUpdateMode::GameTime;
        else if (s == "UnscaledGameTime")
            out = TimelineUpdateMode::UnscaledGameTime;
        else
            detail::wrongType(kName, v);
        return;
    }
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 1) detail::wrongType(kName, v);
    out = static_cast<TimelineUpdateMode>(v.get<int>());
}

Json FieldCodec<TimelineUpdateMode>::write(TimelineUpdateMode mode) {
    return mode == TimelineUpdateMode::GameTime ? "GameTime" : "UnscaledGameTime";
}

void FieldCodec<TimelineSignal>::read(TimelineSignal& out, const Json& v, const FieldContext& context) {
    if (!v.is_object()) detail::wrongType(kName, v);
    for (const auto& [key, value] : v.items()) {
        // An unknown key is an error, so a misspelt "call" is reported instead of leaving a signal
        // that does nothing.
        if (key != "time" && key != "calls") throw FieldError("signal: unknown key '" + key + "'");
    }
    if (!v.contains("time")) throw FieldError("signal: 'time' is missing");
    try {
        FieldCodec<float>::read(out.time, v["time"], context);
    } catch (const FieldError& e) {
        throw FieldError(std::string("signal time: ") + e.what());
    }
    // Playback stays at 0 or above, so a negative time could not fire.
    if (out.time < 0) throw FieldError("signal time: must be 0 or more");
    if (v.contains("calls")) {
        try {
            FieldCodec<EventHook>::read(out.calls, v["calls"], context);
        } catch (const FieldError& e) {
            throw FieldError(std::string("signal calls: ") + e.what());
        }
    }
}

Json FieldCodec<TimelineSignal>::write(const TimelineSignal& signal) {
    return Json{{"time", signal.time}, {"calls", FieldCodec<EventHook>::write(signal.calls)}};
}

// ---- TimelinePlayer -------------------------------------------------------------------------

void TimelinePlayer::reflect(Reflection<TimelinePlayer>& r) {
    r.field("duration", &TimelinePlayer::duration)
        .field("playOnAwake", &TimelinePlayer::playOnAwake)
        .field("initialTime", &TimelinePlayer::initialTime)
        .field("wrapMode", &TimelinePlayer::wrapMode)
        .field("updateMode", &TimelinePlayer::updateMode)
        .field("signals", &TimelinePlayer::signals)
        .field("played", &TimelinePlayer::played)
        .field("paused", &TimelinePlayer::paused)
        .field("stopped", &TimelinePlayer::stopped)
        .method("Play", &TimelinePlayer::play)
        .method("Pause", &TimelinePlayer::pause)
        .method("Stop", &TimelinePlayer::stop)
        .method("SetTime", &TimelinePlayer::setTimeFromScene);
}

void TimelinePlayer::play() {
    if (state_ == TimelinePlayState::Playing) return;
    if (state_ == TimelinePlayState::Stopped) {
        // The upper bound is held at 0 or more because std::clamp needs low <= high. With duration
        // 4, an initialTime of 6 starts at 4. A resume from pause skips this block, so a signal
        // that fired at the pause time is not fired again.
        time_ = std::clamp<double>(initialTime, 0, std::max(duration, 0.0f));
        includeStart_ = true;
    }
    state_ = TimelinePlayState::Playing;
    ++epoch_;
    played.invoke();
}

void TimelinePlayer::pause() {
    if (state_ != TimelinePlayState::Playing) return;
    state_ = TimelinePlayState::Paused;
    ++epoch_;
    paused.invoke();
}

void TimelinePlayer::stop() {
    if (state_ == TimelinePlayState::Stopped) return;
    // Rewinds before raising the hook: a listener that calls play() starts anew, and one that
    // calls stop() again gets no second event.
    halt();
    stopped.invoke();
}

void TimelinePlayer::halt() {
    // Shared by stop(), onDisable() and the end under None; it raises nothing itself. The clock
    // goes to the clamped initialTime, which is 0 unless set.
    state_ = TimelinePlayState::Stopped;
    time_ = std::clamp<double>(initialTime, 0, std::max(duration, 0.0f));
    includeStart_ = true;
    ++epoch_;
}

void TimelinePlayer::setTime(double seconds) {
    // Works in any state and leaves the state as it is. While stopped, the new time lasts until
    // play(), which starts from initialTime again.
    time_ = std::clamp<double>(seconds, 0, std::max(duration, 0.0f));
    includeStart_ = true;
    ++epoch_;
}

void TimelinePlayer::onEnable() {
    if (playOnAwake) play();
}

void TimelinePlayer::onDisable() {
    if (state_ != TimelinePlayState::Stopped) halt();
}

void TimelinePlayer::lateUpdate() {
    bool unscaled = updateMode == TimelineUpdateMode::UnscaledGameTime;
    advance(unscaled ? Time::unscaledDeltaTime() : Time::deltaTime());
}

bool TimelinePlayer::fireBetween(double from, double to, bool includeFrom) {
    // In time order, list order among equals, without sorting (and so without allocating):
    // each pass takes the earliest signal after the one fired last.
    const std::uint32_t epoch = epoch_;
    // The cursor is a pair of time and list index. Signals at 0.5, 0.3, 0.5 and 0.0, covered from
    // 0 to 0.6 with the start included, fire as indices 3, 1, 0, 2.
    double lastTime = from;
    int lastIndex = -1;
    bool lastInclusive = includeFrom;
    while (true) {
        int next = -1;
        for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
            double t = signals[i].time;
            bool after = lastInclusive ? t >= lastTime : t > lastTime;
            // At the cursor's own time, indices up to the last one are done; without this the same
            // signal would be picked forever.
            if (t == lastTime && i <= lastIndex) after = false;
            if (!after || t > to) continue;
            // Strictly less, so the lowest index wins a tie.
            if (next < 0 || t < signals[next].time) next = i;
        }
        if (next < 0) return true;
        lastTime = signals[next].time;
        lastIndex = next;
        lastInclusive = true;
        signals[next].calls.invoke();
        // A call that stopped, paused or moved the timeline ends this advance.
        if (epoch_ != epoch) return false;
    }
}

void TimelinePlayer::advance(double deltaSeconds) {
    if (state_ != TimelinePlayState::Playing || deltaSeconds < 0) return;
    const double end = std::max(duration, 0.0f);
    // A loop of zero length would use up none of the delta and spin forever, so it returns as Hold
    // does.
    bool loop = wrapMode == TimelineWrapMode::Loop && end > 0;
    double remaining = deltaSeconds;
    while (true) {
        double from = time_;
        double to = std::min(from + remaining, end);
        // The flag is used up and the clock stored before any call runs, so a setTime() or stop()
        // made by a signal is not overwritten. Inside a call, time() therefore reads the end of
        // the stretch: a signal at 0.25 in a step from 0 to 0.5 sees 0.5.
        bool includeFrom = includeStart_;
        includeStart_ = false;
        time_ = to;
        if (!fireBetween(from, to, includeFrom)) return;
        bool reachedEnd = from + remaining >= end;
        if (!reachedEnd) return;
        if (wrapMode == TimelineWrapMode::None) {
            halt();
            stopped.invoke();
            return;
        }
        if (!loop) return;  // Hold: stays at the end, playing
        // With duration 4, a step of 0.5 from 3.75 spends 0.25 here and runs the next pass from 0
        // to 0.25. A delta longer than the duration makes several passes.
        remaining -= end - from;
        time_ = 0;
        includeStart_ = true;
        // Landing exactly on the end leaves the clock at 0 with the start included, so a signal at
        // 0 waits for the next advance.
        if (remaining <= 0) return;
    }
}

}  // namespace eng
