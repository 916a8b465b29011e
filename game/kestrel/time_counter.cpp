#include "game/kestrel/time_counter.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Kestrel {
namespace {

constexpr const char* kFieldSeparator = " : ";

// Zero-padded to `digits`, the sign in front: -5 at two digits is "-05".
std::string padded(long long value, std::size_t digits) {
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

// Toward zero, held inside the range of a 32-bit count.
long long truncated(double value) {
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    if (!(std::abs(value) < kLimit))
        return std::isnan(value) ? 0 : static_cast<long long>(std::copysign(kLimit, value));
    return static_cast<long long>(value);
}

// Whole-number 1 / speed; a speed of 0 has no quotient and ticks every frame.
int tickIntervalSeconds(std::int32_t speed) {
    return speed == 0 ? 0 : 1 / speed;
}

}  // namespace

TimeCounter::TimeCounter(Action OnComplete, float m_seconds, std::int32_t m_startFrom, bool m_realTime)
    : RoutineDelay(std::move(OnComplete), static_cast<float>(m_startFrom) + m_seconds, m_realTime),
      startFrom(m_startFrom) {}

TimeCounter::~TimeCounter() {
    Stop();
}

eng::Routine TimeCounter::Behaviour() {
    incr = startFrom;
    while (static_cast<float>(incr) < seconds) {
        co_await eng::until([this] { return isPlaying; });
        int interval = tickIntervalSeconds(speed);
        if (interval > 0) {
            co_await eng::WaitSeconds{static_cast<double>(interval), realTime};
        } else if (interval == 0) {
            co_await eng::nextFrame();
        }
        ++incr;
    }
    // A copy: the action may destroy this counter.
    Action onComplete = action;
    if (onComplete) onComplete();
}

void TimeCounter::Start(bool isPlay) {
    Stop();
    // Set before the routine starts: a counter started paused holds at its first tick.
    isPlaying = isPlay;
    routine = RoutineHost::StartStaticRoutine(Behaviour());
}

void TimeCounter::Stop() {
    RoutineHost::StopStaticRoutine(routine);
    routine = {};
}

const std::string& TimeCounter::Output(Format format) {
    switch (format) {
        case Format::minsecs: {
            long long t = static_cast<long long>(incr) + 1;
            resultString = padded(t / 60, 2) + kFieldSeparator + padded(t % 60, 2);
            break;
        }
        case Format::milisces:
            resultString = padded(incr / 1000, 3);
            break;
        case Format::milesecesInverse: {
            float remaining = seconds - static_cast<float>(static_cast<long long>(incr) + 1);
            resultString = padded(truncated(remaining / 60), 2) + kFieldSeparator +
                           padded(truncated(std::fmod(remaining, 60.0f)), 2);
            break;
        }
        default:
            resultString = padded(incr, 2);
            break;
    }
    return resultString;
}

}  // namespace Kestrel
