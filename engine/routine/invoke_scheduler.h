// Named invocations: a component's reflected method called by name after a delay, once
// or repeating, in scaled time. Kept in a heap by due time; an invocation lapses when its
// component is destroyed or cancels its invocations.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Component;
struct MethodInfo;

class InvokeScheduler {
public:
    // `rateSeconds` < 0: once. Due no earlier than the next frame.
    void schedule(Component& target, const MethodInfo& method, double dueScaled, double rateSeconds);
    void cancel(Component& target, std::string_view method);
    bool isInvoking(const Component& target, std::string_view method) const;
    bool isInvoking(const Component& target) const;

    void beginFrame(std::int64_t frame, double scaledNow);
    void runDue(double scaledNow);
    std::size_t pendingCount() const { return heap_.size(); }

private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        Ref<Component> target;
        const MethodInfo* method;  // null once cancelled
        double rate;
        std::uint32_t epoch;
        std::int64_t frame;
    };
    bool lapsed(const Entry& e) const;
    void push(Entry entry);

    std::vector<Entry> heap_;
    std::uint64_t sequence_ = 0;
    std::int64_t frame_ = 0;
    double now_ = 0;
};

}  // namespace eng
