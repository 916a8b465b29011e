// Inside the physics module: a uniform grid of bounding boxes that rays walk cell by cell and
// box queries read cell by cell. Items join, move and leave in place; an item outside the
// grid's bounds waits in a short list of its own, tested one by one, until enough of them
// make a rebuild worth its cost. Bullet's broadphase tree answers the same questions several
// times slower per ray, which is what sight lines do most.
#pragma once

#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class btCollisionObject;

namespace eng::physics_detail {

struct ColliderState;

// Where a ray from `from` along unit `dir` is inside the box, clipped to [0, length].
inline bool slab(const btVector3& from, const btVector3& dir, float length, const btVector3& lo, const btVector3& hi,
                 float& enter, float& exit) {
    enter = 0;
    exit = length;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(dir[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float inv = 1 / dir[i];
        float t1 = (lo[i] - from[i]) * inv, t2 = (hi[i] - from[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    return true;
}

inline bool boxesOverlap(const btVector3& aLo, const btVector3& aHi, const btVector3& bLo, const btVector3& bHi) {
    return aLo.x() <= bHi.x() && aHi.x() >= bLo.x() && aLo.y() <= bHi.y() && aHi.y() >= bLo.y() &&
           aLo.z() <= bHi.z() && aHi.z() >= bLo.z();
}

class RayGrid {
public:
    using Handle = std::uint32_t;
    static constexpr Handle kNone = ~Handle(0);

    // `standalone` is the collider a standalone object is (null for a body): a query can turn
    // it down from the grid's own list, without reading the Bullet object.
    Handle insert(btCollisionObject* object, ColliderState* standalone, const btVector3& lo, const btVector3& hi);
    void update(Handle handle, const btVector3& lo, const btVector3& hi);
    void remove(Handle handle);
    btCollisionObject* object(Handle handle) const { return items_[handle].object; }
    std::size_t size() const { return live_; }
    // Rebuilds, with about one cubic cell per item, when the items outside or a grown count
    // make it worth it; queries call it first.
    void prepare();

    // Calls visit(object, standalone) for every item whose box the ray crosses, nearest cells first. `best()`
    // gives the distance of the nearest hit so far (metres), so a walk stops where nothing untested
    // can be nearer.
    template <class Visit, class Best>
    void cast(const btVector3& from, const btVector3& dir, float length, Visit&& visit, Best&& best);
    // Calls visit(object, standalone) once for every item whose box overlaps [lo, hi].
    template <class Visit>
    void overlap(const btVector3& lo, const btVector3& hi, Visit&& visit);

private:
    struct Item {
        btVector3 lo, hi;
        btCollisionObject* object = nullptr;  // null while the slot is free
        ColliderState* standalone = nullptr;
        std::uint32_t stamp = 0;
        std::uint32_t outsideSlot = kNone;  // in outside_, or kNone when in cells
        int from[3] = {0, 0, 0}, to[3] = {-1, -1, -1};  // the cells it is listed in
    };

    // A cell keeps its first few items in place, so that walking cells reads one array.
    struct Cell {
        static constexpr std::uint32_t kInPlace = 5;
        std::uint32_t count = 0;
        Handle inPlace[kInPlace];
        std::vector<Handle> more;
        Handle at(std::uint32_t i) const { return i < kInPlace ? inPlace[i] : more[i - kInPlace]; }
        void add(Handle h);
        void remove(Handle h);
    };

    int cellIndex(int x, int y, int z) const { return (z * counts_[1] + y) * counts_[0] + x; }
    bool fits(const btVector3& lo, const btVector3& hi) const;
    void cellRange(const btVector3& lo, const btVector3& hi, int from[3], int to[3]) const;
    void place(Handle handle);
    void unplace(Handle handle);
    void rebuild();
    std::uint32_t nextStamp();

    std::vector<Item> items_;
    std::vector<Handle> freeSlots_;
    std::vector<Handle> outside_;
    std::vector<Cell> cells_;
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    float cell_ = 1;
    int counts_[3] = {0, 0, 0};
    std::size_t live_ = 0;
    std::size_t builtFor_ = 0;
    std::uint32_t stamp_ = 0;
};

template <class Visit, class Best>
void RayGrid::cast(const btVector3& from, const btVector3& dir, float length, Visit&& visit, Best&& best) {
    const std::uint32_t stamp = nextStamp();
    float enter, exit;
    for (Handle h : outside_) {
        Item& item = items_[h];
        if (slab(from, dir, length, item.lo, item.hi, enter, exit)) visit(item.object, item.standalone);
    }
    if (cells_.empty() || !slab(from, dir, length, lo_, hi_, enter, exit)) return;
    // Cell by cell along the ray (Amanatides and Woo).
    btVector3 start = from + dir * enter;
    int cell[3], step[3];
    float next[3], delta[3];
    for (int i = 0; i < 3; ++i) {
        float rel = (start[i] - lo_[i]) / cell_;
        cell[i] = std::clamp(int(std::floor(rel)), 0, counts_[i] - 1);
        if (dir[i] > 1e-12f) {
            step[i] = 1;
            next[i] = enter + ((lo_[i] + float(cell[i] + 1) * cell_) - start[i]) / dir[i];
            delta[i] = cell_ / dir[i];
        } else if (dir[i] < -1e-12f) {
            step[i] = -1;
            next[i] = enter + ((lo_[i] + float(cell[i]) * cell_) - start[i]) / dir[i];
            delta[i] = -cell_ / dir[i];
        } else {
            step[i] = 0;
            next[i] = delta[i] = BT_LARGE_FLOAT;
        }
    }
    for (;;) {
        const Cell& here = cells_[std::size_t(cellIndex(cell[0], cell[1], cell[2]))];
        for (std::uint32_t k = 0; k < here.count; ++k) {
            Item& item = items_[here.at(k)];
            if (item.stamp == stamp) continue;
            item.stamp = stamp;
            float a, b;
            if (slab(from, dir, exit, item.lo, item.hi, a, b)) visit(item.object, item.standalone);
        }
        int axis = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
        float leave = next[axis];
        // Nothing untested reaches closer than where the next cell begins.
        if (leave > exit || best() <= leave) return;
        cell[axis] += step[axis];
        if (cell[axis] < 0 || cell[axis] >= counts_[axis]) return;
        next[axis] += delta[axis];
    }
}

template <class Visit>
void RayGrid::overlap(const btVector3& lo, const btVector3& hi, Visit&& visit) {
    const std::uint32_t stamp = nextStamp();
    for (Handle h : outside_) {
        Item& item = items_[h];
        if (boxesOverlap(lo, hi, item.lo, item.hi)) visit(item.object, item.standalone);
    }
    if (cells_.empty() || !boxesOverlap(lo, hi, lo_, hi_)) return;
    int a[3], b[3];
    cellRange(lo, hi, a, b);
    for (int z = a[2]; z <= b[2]; ++z) {
        for (int y = a[1]; y <= b[1]; ++y) {
            for (int x = a[0]; x <= b[0]; ++x) {
                const Cell& here = cells_[std::size_t(cellIndex(x, y, z))];
                for (std::uint32_t k = 0; k < here.count; ++k) {
                    Item& item = items_[here.at(k)];
                    if (item.stamp == stamp) continue;
                    item.stamp = stamp;
                    if (boxesOverlap(lo, hi, item.lo, item.hi)) visit(item.object, item.standalone);
                }
            }
        }
    }
}

}  // namespace eng::physics_detail
