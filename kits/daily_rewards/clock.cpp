/*
 * Answers what day it is from one static override, falling back to the system's local date when
 * that is empty. set() and advanceDays() fill the override, reset() empties it, and parse() and
 * format() turn dates into text and back.
 */
#include "kits/daily_rewards/clock.h"

#include <cstdio>
#include <ctime>

namespace dailyrewards {

Clock::Date Clock::today() {
    return set_ ? *set_ : systemToday();
}

Clock::Date Clock::systemToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The tm structure counts years from 1900 and months from zero, so 124 and 2 mean March 2024.
    return std::chrono::year{local.tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

void Clock::set(Date date) {
    set_ = date;
}

void Clock::advanceDays(int days) {
    // This pins the date even if none was set: today() then stays put past midnight until reset().
    set_ = today() + std::chrono::days{days};
}

void Clock::reset() {
    set_.reset();
}

bool Clock::parse(std::string_view text, Date& out) {
    // Exactly four, two and two digits with dashes between.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    std::chrono::year_month_day date{std::chrono::year{number(0, 4)},
                                     std::chrono::month{static_cast<unsigned>(number(5, 2))},
                                     std::chrono::day{static_cast<unsigned>(number(8, 2))}};
    // Digits alone let 2023-02-30 through; ok() rejects it before it becomes a day count.
    if (!date.ok()) return false;
    out = date;
    return true;
}

std::string Clock::format(Date date) {
    std::chrono::year_month_day ymd{date};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

}  // namespace dailyrewards
