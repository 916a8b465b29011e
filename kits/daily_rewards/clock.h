// The daily-rewards kit's clock: today's calendar date on the device's local clock, unless
// a test or a scenario has set one (the player changing the phone's date, in effect).
// Whole days only; the kit never reads the time of day. Main thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace dailyrewards {

class Clock {
public:
    // A calendar day; consecutive days are one apart.
    using Date = std::chrono::sys_days;

    // The set date, or the system's local date when none is set.
    static Date today();
    static Date systemToday();
    // From now on today() is `date`, until reset().
    static void set(Date date);
    // Moves today() by `days` (negative goes back); from the system's date when none is set.
    static void advanceDays(int days);
    // Back to the system's local date.
    static void reset();
    static bool isSet() { return set_.has_value(); }

    // "YYYY-MM-DD", a date that exists (no 2023-02-30); false leaves `out` as it was.
    static bool parse(std::string_view text, Date& out);
    static std::string format(Date date);

private:
    static inline std::optional<Date> set_;
};

}  // namespace dailyrewards
