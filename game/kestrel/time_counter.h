// TimeCounter: a count-up timer of whole ticks run on the shared RoutineHost, with pause,
// extension, speed and four text formats. A kind of RoutineDelay: `action` is the
// completion action, `seconds` the end value, `realTime` the clock. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/routine/routine.h"
#include "game/kestrel/routines.h"

namespace Kestrel {

class TimeCounter : public RoutineDelay {
public:
    enum class Format : std::int32_t { minsecs = 0, milisces = 1, milesecesInverse = 2, secs = 3 };

    // Counts from m_startFrom up to m_startFrom + m_seconds.
    TimeCounter(Action OnComplete, float m_seconds, std::int32_t m_startFrom, bool m_realTime);
    // Stops the count: the routine's frame points at this counter.
    ~TimeCounter() override;
    TimeCounter(const TimeCounter&) = delete;
    TimeCounter& operator=(const TimeCounter&) = delete;

    std::string resultString;
    eng::RoutineHandle routine;
    bool isPlaying = true;
    std::int32_t incr = 0;
    std::int32_t speed = 1;
    std::int32_t startFrom;

    // The counting routine: a tick every 1 / speed whole seconds (1 s at speed 1, no wait
    // at -1, the next frame otherwise), while playing; the completion action at the end.
    eng::Routine Behaviour() override;

    // Starts counting on the shared host, paused unless `isPlay`. A count already running
    // is stopped first.
    void Start(bool isPlay);
    void Pause() { isPlaying = false; }
    void Play() { isPlaying = true; }
    // Lengthens the count; read afresh before each tick.
    void Plus(float plusSeconds) { seconds += plusSeconds; }
    void Speed(std::int32_t m_speed) { speed = m_speed; }
    // Ends the count without the completion action.
    void Stop();
    // The current count as text (also kept in resultString):
    //   minsecs           "MM : SS" of incr + 1
    //   milisces          incr / 1000 as three digits
    //   milesecesInverse  "MM : SS" of the time left, end value - (incr + 1)
    //   secs, and any other value: incr as two digits
    const std::string& Output(Format format);
};

}  // namespace Kestrel
