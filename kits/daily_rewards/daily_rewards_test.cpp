/*
 * Tests the clock on its own and then the calendar on a date the tests move by hand. Each calendar
 * test gets its own scratch preference store, services and engine, and starts on 2024-03-10.
 * Calendars come from makeCalendar(), whose listener notes each payment in a shared list, so tests
 * compare what was paid as well as what Claim() returned. Most checks call the calendar directly;
 * the panel test also runs a frame to let update() notice a new day.
 */
#include "kits/daily_rewards/daily_rewards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"

namespace dailyrewards {
namespace {

using namespace std::chrono_literals;

Clock::Date date(int y, unsigned m, unsigned d) {
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

TEST(DailyRewardsClock, ParsesOnlyDatesThatExist) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The failures each hit a different rule: a day missing from that year, a month out of range,
    // nine characters, eleven characters, and letters where digits belong.
    for (const Case& c : {Case{"2024-02-29", true}, Case{"2023-02-29", false}, Case{"2024-13-01", false},
                          Case{"2024-1-01", false}, Case{"2024-01-01x", false}, Case{"abcd-01-01", false}}) {
        // A known date beforehand shows that a failed parse leaves the output alone: it must still
        // format as 2000-01-01.
        Clock::Date parsed = date(2000, 1, 1);
        EXPECT_EQ(Clock::parse(c.text, parsed), c.ok) << c.text;
        EXPECT_EQ(Clock::format(parsed), c.ok ? c.text : "2000-01-01") << c.text;
    }
}

TEST(DailyRewardsClock, ASetDateMovesByWholeDaysAndResetFollowsTheSystemAgain) {
    Clock::set(date(2024, 12, 31));
    // One step from the last day of 2024 must carry over month and year.
    Clock::advanceDays(1);
    EXPECT_EQ(Clock::today(), date(2025, 1, 1));
    Clock::reset();
    EXPECT_FALSE(Clock::isSet());
    EXPECT_EQ(Clock::today(), Clock::systemToday());
}

struct Paid {
    int amount;
    std::string unit;
    bool operator==(const Paid&) const = default;
};

// The set date is static and outlives a test, so TearDown() has to clear it or later tests would
// run on 10 March too.
class DailyRewardsTest : public testing::Test {
protected:
    void SetUp() override { Clock::set(date(2024, 3, 10)); }
    void TearDown() override { Clock::reset(); }

    // May be called more than once in a test: the calendars then share one preference store and
    // one list of payments.
    DailyRewards& makeCalendar() {
        eng::SceneObject& object = eng::SceneObject::create("DailyRewards");
        DailyRewards& calendar = object.addComponent<DailyRewards>();
        calendar.rewards = {{100, "Coins", ""}, {1, "MarksmanSniper", ""}, {300, "Coins", ""}};
        calendar.addClaimListener([this](int amount, const std::string& unit) {
            paid.push_back({amount, unit});
        });
        return calendar;
    }

    // Built in this order because the services take the folder's path; the engine goes away before
    // both.
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine;
    std::vector<Paid> paid;
};

TEST_F(DailyRewardsTest, OneClaimACalendarDayInTurnAndAfterTheLastDayTheFirstAgain) {
    DailyRewards& calendar = makeCalendar();
    EXPECT_EQ(DailyRewards::Instance, &calendar);
    // The claims that pay fall on 10, 11, 16 and 17 March and take indexes 0, 1, 2 and 0; the
    // second call on the 10th is refused.
    EXPECT_TRUE(calendar.Claim());
    EXPECT_FALSE(calendar.Claim());
    Clock::advanceDays(1);
    EXPECT_TRUE(calendar.Claim());
    // A missed day does not reset the turn.
    Clock::advanceDays(5);
    EXPECT_TRUE(calendar.Claim());
    Clock::advanceDays(1);
    EXPECT_TRUE(calendar.Claim());
    EXPECT_EQ(paid,
              (std::vector<Paid>{{100, "Coins"}, {1, "MarksmanSniper"}, {300, "Coins"}, {100, "Coins"}}));
}

TEST_F(DailyRewardsTest, AClockSetBackBeforeTheLastClaimWaitsUntilThatDayHasPassed) {
    DailyRewards& calendar = makeCalendar();
    ASSERT_TRUE(calendar.Claim());
    // This gives 7 March, earlier than the claim on the 10th, so it is refused. The 11th is the
    // first date later than that claim.
    Clock::advanceDays(-3);
    EXPECT_FALSE(calendar.Claim());
    Clock::set(date(2024, 3, 11));
    EXPECT_TRUE(calendar.Claim());
}

TEST_F(DailyRewardsTest, TheRecordIsStoredUnderTheKitsOwnKeysAndReadByTheNextLaunch) {
    ASSERT_TRUE(makeCalendar().Claim());
    EXPECT_EQ(services.prefs().getInt(DailyRewards::kNextDayKey), 1);
    EXPECT_EQ(services.prefs().getInt(DailyRewards::kLastClaimKey),
              date(2024, 3, 10).time_since_epoch().count());

    // A second component stands in for the next launch: it can know of the earlier claim only
    // through the store.
    DailyRewards& later = makeCalendar();
    EXPECT_FALSE(later.Claim());
    Clock::advanceDays(1);
    EXPECT_TRUE(later.Claim());
    EXPECT_EQ(paid.back(), (Paid{1, "MarksmanSniper"}));
}

TEST_F(DailyRewardsTest, TheSceneHookHearsTheClaimAfterTheListenersHavePaid) {
    DailyRewards& calendar = makeCalendar();
    std::vector<std::size_t> paidWhenHookRan;
    calendar.onClaim.addListener([&] { paidWhenHookRan.push_back(paid.size()); });
    calendar.Claim();
    // Refused as the same day's second claim, so the hook must have run once, with one payment
    // already in the list.
    calendar.Claim();
    EXPECT_EQ(paidWhenHookRan, std::vector<std::size_t>{1});
}

TEST_F(DailyRewardsTest, ThePanelShowsTheDaysTheBalanceAndOnlyTodaysButtonOpen) {
    DailyRewards& calendar = makeCalendar();
    auto text = [](const char* name) { return &eng::SceneObject::create(name).addComponent<eng::Text>(); };
    auto button = [](const char* name) {
        return &eng::SceneObject::create(name).addComponent<eng::Button>();
    };
    calendar.dayTexts = {text("Day1"), text("Day2"), text("Day3")};
    calendar.dayButtons = {button("B1"), button("B2"), button("B3")};
    calendar.claimButton = button("Claim");
    calendar.balanceText = text("Balance");
    int balance = 40;
    calendar.setBalanceSource([&] { return balance; });
    // Setting the source redraws at once, with no call to Refresh() here.
    EXPECT_EQ(calendar.balanceText->text, "40");

    calendar.addClaimListener([&](int amount, const std::string&) { balance += amount; });
    calendar.Claim();
    // The listener adds 100 to 40 before the claim redraws the panel.
    EXPECT_EQ(calendar.balanceText->text, "140");
    EXPECT_EQ(calendar.dayTexts[0]->text, "Day 1\nClaimed");
    EXPECT_EQ(calendar.dayTexts[1]->text, "Day 2\n1 MarksmanSniper");
    calendar.rewards[1].label = "Marksman Sniper";
    // Editing a reward does not redraw by itself; the new label appears with this call.
    calendar.Refresh();
    EXPECT_EQ(calendar.dayTexts[1]->text, "Day 2\nMarksman Sniper");
    EXPECT_FALSE(calendar.claimButton->interactable);
    // Day 2 is next in turn, but today's claim is spent, so its button stays locked.
    EXPECT_FALSE(calendar.dayButtons[1]->interactable);

    // The next day unlocks the open panel without anyone asking it to refresh.
    calendar.canvas = &eng::SceneObject::create("Panel");
    // Without a canvas update() does nothing, so the panel has to be set and open before the frame
    // below.
    calendar.Open();
    Clock::advanceDays(1);
    engine.frame();
    EXPECT_TRUE(calendar.claimButton->interactable);
    EXPECT_FALSE(calendar.dayButtons[0]->interactable);
    EXPECT_TRUE(calendar.dayButtons[1]->interactable);
    EXPECT_FALSE(calendar.dayButtons[2]->interactable);
}

TEST_F(DailyRewardsTest, AnEmptyCalendarPaysNothing) {
    DailyRewards& calendar = makeCalendar();
    calendar.rewards.clear();
    EXPECT_FALSE(calendar.Claim());
    EXPECT_TRUE(paid.empty());
}

TEST_F(DailyRewardsTest, AClaimTheStoreCannotKeepIsNotPaid) {
    DailyRewards& calendar = makeCalendar();
    eng::LogCapture log;
    // Closing the store makes the write fail. The log line expected below is written only after a
    // failed store, which shows that the claim was not simply refused as already made.
    services.prefs().close();
    EXPECT_FALSE(calendar.Claim());
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(log.count("nothing was paid"), 1);
}

}  // namespace
}  // namespace dailyrewards
