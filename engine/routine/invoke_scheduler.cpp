/*
 * Runs delayed method calls from a heap ordered by due time. Each frame needs beginFrame() before
 * runDue(), since entries stamped with the current frame number are held over to the next.
 * Cancelled entries stay in the heap and are dropped when they come due.
 */
#include "engine/routine/invoke_scheduler.h"

#include <algorithm>

#include "engine/core/reflection.h"

namespace eng {
namespace {

// Absorbs rounding: an entry due at 1.0 still runs when the clock reads 0.99999999.
constexpr double kTimeEpsilon = 1e-7;

struct Later {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        // Reversed on purpose: the standard heap keeps its largest element in front, and here that
        // must be the earliest. Equal times run in scheduling order.
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};

}  // namespace

void InvokeScheduler::push(Entry entry) {
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

bool InvokeScheduler::lapsed(const Entry& e) const {
    const Component* c = e.target.get();
    return !e.method || !c || c->invokeEpoch() != e.epoch;
}

void InvokeScheduler::schedule(Component& target, const MethodInfo& method, double dueScaled,
                               double rateSeconds) {
    push({dueScaled, sequence_++, &target, &method, rateSeconds, target.invokeEpoch(), frame_});
}

void InvokeScheduler::cancel(Component& target, std::string_view method) {
    for (Entry& e : heap_) {
        // Marked, not erased, which leaves the heap order intact.
        if (e.target == &target && e.method && e.method->name == method) e.method = nullptr;
    }
}

bool InvokeScheduler::isInvoking(const Component& target, std::string_view method) const {
    return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) {
        return !lapsed(e) && e.target.get() == &target && e.method->name == method;
    });
}

bool InvokeScheduler::isInvoking(const Component& target) const {
    return std::any_of(heap_.begin(), heap_.end(),
                       [&](const Entry& e) { return !lapsed(e) && e.target.get() == &target; });
}

void InvokeScheduler::beginFrame(std::int64_t frame, double scaledNow) {
    frame_ = frame;
    now_ = scaledNow;
}

void InvokeScheduler::runDue(double scaledNow) {
    now_ = scaledNow;
    std::vector<Entry> deferred;
    while (!heap_.empty() && heap_.front().due <= scaledNow + kTimeEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        Entry e = std::move(heap_.back());
        heap_.pop_back();
        if (lapsed(e)) continue;
        // Scheduled this frame (a zero delay, or a repeat just re-armed): next frame.
        if (e.frame >= frame_) {
            // Set aside until the loop ends; pushed back now, it would be popped again forever.
            deferred.push_back(std::move(e));
            continue;
        }
        if (e.rate >= 0) {
            Entry next = e;
            // Counted from the due time, so lateness does not add up: due at 1 with rate 1 but run
            // at 1.02, it is next due at 2.
            next.due = e.due + e.rate;
            next.sequence = sequence_++;
            next.frame = frame_;
            // Re-armed before the call, so the called method can cancel its own repeat.
            push(std::move(next));
        }
        Component& target = *e.target;
        e.method->call(target, Json(), noReferences());
    }
    for (Entry& e : deferred) push(std::move(e));
}

}  // namespace eng
