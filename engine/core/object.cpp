#include "engine/core/object.h"

#include <atomic>
#include <vector>

#include "engine/core/type_id.h"

namespace eng {

detail::SlotGenerations detail::gSlotGenerations;

std::uint32_t detail::nextTypeId() {
    static std::atomic<std::uint32_t> next{0};
    return ++next;
}

namespace {

// A slot's generation moves on both when an object takes it and when it leaves, so an
// id matches only while its own object lives. Slot 0 is never handed out: a default
// id (slot 0, generation 0) can never match.
struct SlotTable {
    std::vector<std::uint32_t> generation{1};
    std::vector<std::uint32_t> freeSlots;
};

// Never destroyed: objects held by other statics may go after it at exit.
SlotTable& table() {
    static SlotTable* t = new SlotTable;
    return *t;
}

}  // namespace

Object::Object() {
    SlotTable& t = table();
    std::uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(t.generation.size());
        t.generation.push_back(0);
    }
    id_ = {slot, ++t.generation[slot]};
    detail::gSlotGenerations = {t.generation.data(), t.generation.size()};
}

Object::~Object() {
    SlotTable& t = table();
    ++t.generation[id_.slot];
    t.freeSlots.push_back(id_.slot);
}

}  // namespace eng
