// The front end's scenario words: the daily-rewards calendar's date (the player changing
// the phone's date, or a day going by) and the addresses the game opened in the browser.
#include <charconv>
#include <string>

#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "kits/daily_rewards/clock.h"

namespace app {
namespace {

using dailyrewards::Clock;

// What `date` sets, decided when the line is read.
struct DateChange {
    // Kind says which other field counts: Fixed reads `fixed`, ByDays reads `days`, and System
    // reads neither.
    enum class Kind { Fixed, ByDays, System };
    Kind kind = Kind::System;
    Clock::Date fixed{};
    int days = 0;
};

constexpr const char* kDateUsage = "date YYYY-MM-DD|+N days|-N days|system";

// Tells the three forms apart by word count: one word is `system` or a calendar day, two are an
// offset and its unit. Bad input throws here, while the line is being parsed, so the step built
// from the result has nothing left to check.
DateChange parseDateChange(const Args& args) {
    args.expectCount(1, 2, kDateUsage);
    const std::string& word = args.text(0);
    DateChange change;
    // A fresh DateChange already has the kind System, so it is returned as it stands.
    if (args.size() == 1 && word == "system") return change;
    if (args.size() == 1) {
        change.kind = DateChange::Kind::Fixed;
        // An offset without its unit, such as "+1" alone, also lands here and is refused as a
        // date.
        if (!Clock::parse(word, change.fixed)) {
            throw ScriptError("date takes a day that exists as YYYY-MM-DD, not '" + word + "'");
        }
        return change;
    }
    const std::string& unit = args.text(1);
    if (unit != "days" && unit != "day") throw ScriptError(std::string("usage: ") + kDateUsage);
    change.kind = DateChange::Kind::ByDays;
    // The sign is required, so that "date 1 days" is not read as a date.
    const char* digits = word.data() + 1;
    const char* end = word.data() + word.size();
    // Parsing starts after the sign because from_chars accepts a leading minus but no plus. For
    // "-2" it reads "2", so `days` holds the magnitude 2 until the sign is applied below.
    auto [ptr, ec] = std::from_chars(digits, end, change.days);
    // The `*digits == '-'` test stops "+-3", which from_chars would take as -3. `ptr != end` stops
    // trailing text as in "+1x", and `ec` a number too large for int.
    if (args[0].quoted || (word[0] != '+' && word[0] != '-') || digits == end || *digits == '-' ||
        ec != std::errc() || ptr != end) {
        throw ScriptError("date moves by a signed whole number of days (+1, -2), not '" + word + "'");
    }
    // Cannot overflow: the magnitude is between 0 and the largest int, and its negative always
    // fits.
    if (word[0] == '-') change.days = -change.days;
    return change;
}

const CommandRegistrar kDate(
    "date", kDateUsage, "set the date the daily rewards read, for this launch (system: the device's own)",
    [](const Args& args, const ParseContext&) -> Step {
        DateChange change = parseDateChange(args);
        // The step runs after this parse has returned, so it keeps its own copy of the change. An
        // offset is therefore applied when the step runs, not when the line is read.
        return [change](Session&) {
            switch (change.kind) {
                case DateChange::Kind::Fixed:
                    Clock::set(change.fixed);
                    break;
                case DateChange::Kind::ByDays:
                    Clock::advanceDays(change.days);
                    break;
                case DateChange::Kind::System:
                    Clock::reset();
                    break;
            }
            return StepResult::done();
        };
    });

const ConditionRegistrar kUrlOpened("url-opened", "url-opened \"URL\"",
                                    "the game opened URL in the browser in this launch",
                                    [](const Args& args, const ParseContext&) -> Condition {
                                        args.expectCount(1, "url-opened \"URL\"");
                                        std::string url = args.text(0);
                                        return [url](Session& s) {
                                            // Read anew at each evaluation, so an address opened
                                            // since the last check counts.
                                            const std::vector<std::string>& opened =
                                                s.game().application().openedUrls();
                                            std::string found = "opened:";
                                            bool held = false;
                                            // Goes on after a match so that `found` names every
                                            // opened address, not just those up to the match. The
                                            // comparison is exact: a differing trailing slash is a
                                            // different address.
                                            for (const std::string& each : opened) {
                                                held = held || each == url;
                                                found += " " + eng::Json(each).dump();
                                            }
                                            if (opened.empty()) found = "no address opened";
                                            return Check{held, found};
                                        };
                                    });

}  // namespace
}  // namespace app
