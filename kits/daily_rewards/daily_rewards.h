// The daily-rewards kit: a calendar of day rewards (an amount and a unit each, set in the
// scene, seven in the game), claimed one a calendar day in turn; after the last day the
// first comes again. A missed day does not reset the turn. The kit keeps its own
// preference keys (prefix "DailyRewards.") and its own panel; it knows nothing of what a
// unit means: the game hears each claim and pays it, and gives the kit the balance to show.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_hook.h"
#include "engine/ui/widgets.h"
#include "kits/daily_rewards/clock.h"

namespace dailyrewards {

struct DayReward {
    int amount = 0;
    std::string unit;   // "Coins", "MarksmanSniper", ...: the game's to read
    std::string label;  // what the day's card says; empty: the amount and the unit
};

// What has been claimed, apart from storage and widgets.
struct ClaimRecord {
    int nextDay = 0;                       // index of the day the next claim pays
    std::optional<Clock::Date> lastClaim;  // none before the first claim

    // A claimed day waits for the next calendar day. A clock set back before the last
    // claim waits until that day has passed again.
    bool canClaim(Clock::Date today) const { return !lastClaim || today > *lastClaim; }
};

class DailyRewards : public eng::Component {
public:
    // The live calendar of the loaded scene; the one created last.
    static inline eng::Ref<DailyRewards> Instance;

    static constexpr const char* kNextDayKey = "DailyRewards.nextDay";
    // Days since 1970-01-01 of the last claim.
    static constexpr const char* kLastClaimKey = "DailyRewards.lastClaimDay";

    std::vector<DayReward> rewards;
    // The panel, shown by Open and hidden by Close.
    eng::Ref<eng::SceneObject> canvas;
    // One per day, in calendar order: what the day pays, or that it has been claimed.
    std::vector<eng::Ref<eng::Text>> dayTexts;
    // One per day; only the day that can be claimed now is interactable.
    std::vector<eng::Ref<eng::Button>> dayButtons;
    eng::Ref<eng::Button> claimButton;
    // The game's balance, as the balance source gives it at each refresh.
    eng::Ref<eng::Text> balanceText;
    eng::Ref<eng::Text> statusText;
    // Invoked after each claim, once the claim listeners have run.
    eng::EventHook onClaim;

    using ClaimListener = std::function<void(int amount, const std::string& unit)>;
    // Returns an id for removeClaimListener.
    int addClaimListener(ClaimListener listener);
    void removeClaimListener(int id);
    // What balanceText shows; empty shows nothing.
    void setBalanceSource(std::function<int()> source);

    void Open();
    void Close();
    // Pays today's reward to the listeners and records it; false, paying nothing, when
    // today has been claimed, the calendar is empty or the claim could not be stored.
    bool Claim();
    // Rewrites the panel's texts and locks from the stored record.
    void Refresh();

    ClaimRecord record() const;
    bool canClaimToday() const;

    static void reflect(eng::Reflection<DailyRewards>& r);

protected:
    void awake() override;
    void start() override { Refresh(); }
    // While the panel shows, a new calendar day (midnight, or a clock set forward) unlocks it.
    void update() override;

private:
    bool store(const ClaimRecord& record);

    std::optional<Clock::Date> refreshedOn_;
    std::vector<std::pair<int, ClaimListener>> listeners_;
    int nextListenerId_ = 1;
    std::function<int()> balanceSource_;
};

}  // namespace dailyrewards

namespace eng {

// {"amount": 500, "unit": "Coins"}, or with the card's words: {..., "label": "TEXT"}
template <>
struct FieldCodec<dailyrewards::DayReward> {
    static constexpr const char* kName =
        "day reward {\"amount\": N, \"unit\": \"TEXT\"[, \"label\": \"TEXT\"]}";
    static void read(dailyrewards::DayReward& out, const Json& v, const FieldContext&);
    static Json write(const dailyrewards::DayReward& reward);
};

}  // namespace eng
