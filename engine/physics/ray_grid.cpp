/*
 * Files each item's box under the grid cells it touches, so a query reads only the cells it meets.
 * insert and update store the box, then place lists the handle in cells_ if the box lies wholly
 * within the grid's bounds, or in outside_ if not. unplace undoes this from the cell range or slot
 * kept in the item. Only prepare calls rebuild, so until it first does, cells_ is empty and every
 * item waits outside.
 */
#include "engine/physics/ray_grid.h"

#include <cassert>

namespace eng::physics_detail {
namespace {

// At most this many cells a side: measured best for sight lines across a level.
constexpr int kMaxCellsPerAxis = 128;
constexpr float kMinimumCell = 0.25f;

}  // namespace

void RayGrid::Cell::add(Handle h) {
    if (count < kInPlace) {
        inPlace[count] = h;
    } else {
        more.push_back(h);
    }
    ++count;
}

void RayGrid::Cell::remove(Handle h) {
    std::uint32_t i = 0;
    while (i < count && at(i) != h) ++i;
    assert(i < count);
    // The last handle fills the gap, so the order within a cell is not kept.
    Handle last = at(count - 1);
    if (i < kInPlace) {
        inPlace[i] = last;
    } else {
        more[i - kInPlace] = last;
    }
    if (count > kInPlace) more.pop_back();
    --count;
}

std::uint32_t RayGrid::nextStamp() {
    // Zero means no query has seen the item. When the counter wraps to 0 all stamps are cleared;
    // otherwise one left from the earlier round could match and hide its item from a query.
    if (++stamp_ == 0) {
        for (Item& item : items_) item.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

bool RayGrid::fits(const btVector3& lo, const btVector3& hi) const {
    return !cells_.empty() && lo.x() >= lo_.x() && lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() &&
           hi.y() <= hi_.y() && hi.z() <= hi_.z();
}

void RayGrid::cellRange(const btVector3& lo, const btVector3& hi, int from[3], int to[3]) const {
    for (int i = 0; i < 3; ++i) {
        // With lo_ 0 and cell_ 10, a box from 5 to 25 covers cells 0 to 2. An edge exactly on hi_
        // can floor to counts_, one past the end, hence the clamp; it also trims an overlap query
        // that reaches beyond the grid.
        from[i] = std::clamp(int(std::floor((lo[i] - lo_[i]) / cell_)), 0, counts_[i] - 1);
        to[i] = std::clamp(int(std::floor((hi[i] - lo_[i]) / cell_)), 0, counts_[i] - 1);
    }
}

RayGrid::Handle RayGrid::insert(btCollisionObject* object, ColliderState* standalone, const btVector3& lo,
                                const btVector3& hi) {
    Handle h;
    if (!freeSlots_.empty()) {
        h = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        h = Handle(items_.size());
        items_.emplace_back();
    }
    Item& item = items_[h];
    item.object = object;
    item.standalone = standalone;
    item.lo = lo;
    item.hi = hi;
    item.stamp = 0;
    ++live_;
    place(h);
    return h;
}

void RayGrid::update(Handle h, const btVector3& lo, const btVector3& hi) {
    Item& item = items_[h];
    if (item.lo == lo && item.hi == hi) return;
    item.lo = lo;
    item.hi = hi;
    // A move within the same cells needs no relisting: queries test the box, which is already
    // stored.
    if (item.outsideSlot == kNone && fits(lo, hi)) {
        int from[3], to[3];
        cellRange(lo, hi, from, to);
        if (std::equal(from, from + 3, item.from) && std::equal(to, to + 3, item.to)) return;
    }
    unplace(h);
    place(h);
}

void RayGrid::remove(Handle h) {
    unplace(h);
    items_[h].object = nullptr;
    freeSlots_.push_back(h);
    --live_;
}

void RayGrid::place(Handle h) {
    Item& item = items_[h];
    if (!fits(item.lo, item.hi)) {
        item.outsideSlot = std::uint32_t(outside_.size());
        outside_.push_back(h);
        return;
    }
    cellRange(item.lo, item.hi, item.from, item.to);
    for (int z = item.from[2]; z <= item.to[2]; ++z)
        for (int y = item.from[1]; y <= item.to[1]; ++y)
            for (int x = item.from[0]; x <= item.to[0]; ++x) cells_[std::size_t(cellIndex(x, y, z))].add(h);
}

void RayGrid::unplace(Handle h) {
    Item& item = items_[h];
    if (item.outsideSlot != kNone) {
        Handle last = outside_.back();
        outside_[item.outsideSlot] = last;
        // If the item is itself the last, this writes its own slot, so kNone must be set
        // afterwards.
        items_[last].outsideSlot = item.outsideSlot;
        outside_.pop_back();
        item.outsideSlot = kNone;
        return;
    }
    for (int z = item.from[2]; z <= item.to[2]; ++z) {
        for (int y = item.from[1]; y <= item.to[1]; ++y) {
            for (int x = item.from[0]; x <= item.to[0]; ++x) cells_[std::size_t(cellIndex(x, y, z))].remove(h);
        }
    }
    item.to[0] = item.to[1] = item.to[2] = -1;
}

void RayGrid::prepare() {
    // Items outside are tested by every query: a few are cheaper than a rebuild, many are not.
    bool manyOutside = outside_.size() > 8 + live_ / 32;
    // A grid built for 100 items is rebuilt once it holds 217.
    bool grown = live_ > 2 * builtFor_ + 16;
    if (manyOutside || grown) rebuild();
}

void RayGrid::rebuild() {
    builtFor_ = live_;
    cells_.clear();
    outside_.clear();
    for (Item& item : items_) {
        item.outsideSlot = kNone;
        item.to[0] = item.to[1] = item.to[2] = -1;
    }
    // With cells_ left empty, fits refuses every box and later items go outside. This also keeps
    // live_ from being a zero divisor below.
    if (live_ == 0) return;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const Item& item : items_) {
        if (!item.object) continue;
        lo.setMin(item.lo);
        hi.setMax(item.hi);
    }
    // A margin, so that what joins near the edge still falls inside.
    btVector3 margin = (hi - lo) * 0.05f + btVector3(1, 1, 1);
    lo_ = lo - margin;
    hi_ = hi + margin;
    btVector3 extent = hi_ - lo_;
    btScalar volume = std::max<btScalar>(extent.x(), 0.01f) * std::max<btScalar>(extent.y(), 0.01f) *
                      std::max<btScalar>(extent.z(), 0.01f);
    // 100 items in 100 by 100 by 10 metres give an edge of 10, hence 10 by 10 by 1 cells.
    cell_ = std::max<float>(std::cbrt(volume / float(live_)), kMinimumCell);
    for (int i = 0; i < 3; ++i) {
        counts_[i] = std::clamp(int(std::ceil(extent[i] / cell_)), 1, kMaxCellsPerAxis);
        // A 1000 m axis at edge 2 wants 500 cells but gets 128, so the edge grows to 7.8125. It
        // only ever grows, so axes already counted stay covered.
        cell_ = std::max(cell_, extent[i] / float(counts_[i]));
    }
    cells_.resize(std::size_t(counts_[0]) * std::size_t(counts_[1]) * std::size_t(counts_[2]));
    for (Handle h = 0; h < items_.size(); ++h) {
        if (items_[h].object) place(h);
    }
}

}  // namespace eng::physics_detail
