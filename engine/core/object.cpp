#include "engine/core/object.h"

namespace eng {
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
}

Object::~Object() {
    SlotTable& t = table();
    ++t.generation[id_.slot];
    t.freeSlots.push_back(id_.slot);
}

bool Object::isAlive(ObjectId id) {
    const SlotTable& t = table();
    return id.slot < t.generation.size() && t.generation[id.slot] == id.generation;
}

}  // namespace eng
