/*
 * Runs the reward calendar on a record held in the preference store, which is read afresh for each
 * decision, so a new component picks up where the last one stopped. Claim() checks the day, stores
 * the advanced record, then tells the listeners, then the scene hook, and finally redraws the
 * panel. Refresh() derives the whole panel from the record, the rewards and the balance source.
 * update() calls it again when the date differs from the one last drawn.
 */
#include "kits/daily_rewards/daily_rewards.h"

#include <algorithm>

#include "engine/services/log.h"
#include "engine/services/services.h"

namespace dailyrewards {
namespace {

// Stored while no claim has been made (and read so when the key is absent).
constexpr int kNeverClaimed = -1;

eng::PreferenceStore& prefs() {
    return eng::Services::current().prefs();
}

// Days are indexed from zero but shown from one: index 0 reads "Day 1".
std::string dayLabel(int day) {
    return "Day " + std::to_string(day + 1);
}

// A unit is a key for the game (an item's name run together); the card may say it in words.
std::string cardText(const DayReward& reward) {
    return reward.label.empty() ? std::to_string(reward.amount) + " " + reward.unit : reward.label;
}

}  // namespace

void DailyRewards::awake() {
    Instance = this;
}

// ---- Claims -------------------------------------------------------------------------------

ClaimRecord DailyRewards::record() const {
    // With an empty calendar nextDay is still 0 although there is no such reward, so check that
    // rewards is not empty before indexing with it.
    ClaimRecord record;
    const int days = static_cast<int>(rewards.size());
    const int stored = prefs().getInt(kNextDayKey, 0);
    // A calendar shortened since the last claim starts its turn again.
    record.nextDay = stored >= 0 && stored < days ? stored : 0;
    const int last = prefs().getInt(kLastClaimKey, kNeverClaimed);
    // The stored number is a day count: 19792 is 2024-03-10.
    if (last != kNeverClaimed) record.lastClaim = Clock::Date{std::chrono::days{last}};
    return record;
}

bool DailyRewards::canClaimToday() const {
    return !rewards.empty() && record().canClaim(Clock::today());
}

bool DailyRewards::store(const ClaimRecord& record) {
    // The reverse of what record() reads: a day count, or the marker when there is no claim.
    const int last =
        record.lastClaim ? static_cast<int>(record.lastClaim->time_since_epoch().count()) : kNeverClaimed;
    return prefs().setInt(kNextDayKey, record.nextDay) && prefs().setInt(kLastClaimKey, last);
}

bool DailyRewards::Claim() {
    if (!canClaimToday()) return false;
    ClaimRecord claimed = record();
    // A copy, so a listener that edits the calendar cannot change what the later listeners are
    // paid.
    const DayReward reward = rewards[claimed.nextDay];
    // With three days, index 2 is followed by (2 + 1) % 3 = 0, the first day again.
    claimed.nextDay = (claimed.nextDay + 1) % static_cast<int>(rewards.size());
    claimed.lastClaim = Clock::today();
    // Recorded before it is paid: a claim the store cannot keep would be paid again at
    // every launch, so it is not paid at all and the player may try again.
    if (!store(claimed)) {
        eng::Log::error("DailyRewards: the claim could not be stored; nothing was paid");
        return false;
    }
    // A listener may remove itself while it is told.
    const auto listeners = listeners_;
    // Because the loop walks a copy, a listener removed during the round is still called in it,
    // and one added hears the next claim first. Empty functions are skipped, since calling one
    // would throw.
    for (const auto& [id, listener] : listeners) {
        if (listener) listener(reward.amount, reward.unit);
    }
    onClaim.invoke();
    // Comes after the listeners so that the balance shown already includes what they paid.
    Refresh();
    return true;
}

int DailyRewards::addClaimListener(ClaimListener listener) {
    // The entry and the caller get the same number, and the counter only moves up, so an old id
    // cannot remove a newer listener.
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void DailyRewards::removeClaimListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void DailyRewards::setBalanceSource(std::function<int()> source) {
    balanceSource_ = std::move(source);
    Refresh();
}

// ---- The panel ----------------------------------------------------------------------------

void DailyRewards::Open() {
    if (canvas) canvas->setActive(true);
    Refresh();
}

void DailyRewards::Close() {
    if (canvas) canvas->setActive(false);
}

void DailyRewards::update() {
    // Any difference counts, so a clock set back redraws the panel too. Before the first refresh
    // the date is empty, which also differs.
    if (canvas && canvas->activeInHierarchy() && refreshedOn_ != Clock::today()) Refresh();
}

void DailyRewards::Refresh() {
    refreshedOn_ = Clock::today();
    const ClaimRecord now = record();
    const bool claimable = canClaimToday();
    const int days = static_cast<int>(rewards.size());
    // Goes by the cards, not the rewards: surplus cards are blanked and unset ones skipped. With
    // nextDay 1 of three, the first card says claimed and the other two show their rewards. After
    // the last day nextDay is 0, so no card says claimed.
    for (int day = 0; day < static_cast<int>(dayTexts.size()); ++day) {
        if (!dayTexts[day]) continue;
        if (day >= days)
            dayTexts[day]->text.clear();
        else if (day < now.nextDay)
            dayTexts[day]->text = dayLabel(day) + "\nClaimed";
        else
            dayTexts[day]->text = dayLabel(day) + "\n" + cardText(rewards[day]);
    }
    for (int day = 0; day < static_cast<int>(dayButtons.size()); ++day) {
        // At most one button opens, and none once today has been claimed.
        if (dayButtons[day]) dayButtons[day]->interactable = claimable && day == now.nextDay;
    }
    if (claimButton) claimButton->interactable = claimable;
    if (statusText) {
        statusText->text = claimable ? dayLabel(now.nextDay) + " reward is ready" : "Come back tomorrow";
    }
    if (balanceText) balanceText->text = balanceSource_ ? std::to_string(balanceSource_()) : std::string();
}

void DailyRewards::reflect(eng::Reflection<DailyRewards>& r) {
    r.field("rewards", &DailyRewards::rewards)
        .field("canvas", &DailyRewards::canvas)
        .field("dayTexts", &DailyRewards::dayTexts)
        .field("dayButtons", &DailyRewards::dayButtons)
        .field("claimButton", &DailyRewards::claimButton)
        .field("balanceText", &DailyRewards::balanceText)
        .field("statusText", &DailyRewards::statusText)
        .field("onClaim", &DailyRewards::onClaim)
        .method("Open", &DailyRewards::Open)
        .method("Close", &DailyRewards::Close)
        .method("Claim", &DailyRewards::Claim)
        .method("Refresh", &DailyRewards::Refresh);
}

ENGINE_COMPONENT(DailyRewards);

}  // namespace dailyrewards

namespace eng {

void FieldCodec<dailyrewards::DayReward>::read(dailyrewards::DayReward& out, const Json& v,
                                               const FieldContext&) {
    const bool labelled = v.is_object() && v.contains("label");
    // The exact size rejects unknown keys: two without a label, three with one. The order matters,
    // as values are looked up only after their keys are known to exist.
    if (!v.is_object() || v.size() != (labelled ? 3u : 2u) || !v.contains("amount") || !v.contains("unit") ||
        !v["amount"].is_number_integer() || !v["unit"].is_string() || (labelled && !v["label"].is_string())) {
        detail::wrongType(kName, v);
    }
    out.amount = v["amount"].get<int>();
    out.unit = v["unit"].get<std::string>();
    // Cleared when absent, so a reused reward does not keep an earlier label.
    out.label = labelled ? v["label"].get<std::string>() : std::string();
}

Json FieldCodec<dailyrewards::DayReward>::write(const dailyrewards::DayReward& reward) {
    Json out{{"amount", reward.amount}, {"unit", reward.unit}};
    // An empty label is left out, and read() turns its absence back into an empty one.
    if (!reward.label.empty()) out["label"] = reward.label;
    return out;
}

}  // namespace eng
