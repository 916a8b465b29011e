/*
 * Translates between a waypoint and its place in the patrol, with -1 or null for no match, so
 * callers need no bounds checks of their own.
 */
#include "game/npc/waypoint_group.h"

#include <algorithm>

namespace game {

int WaypointGroup::indexOf(const eng::Transform* waypoint) const {
    // A destroyed waypoint's handle reads as null, so a search for null would match the first dead
    // entry.
    if (!waypoint) return -1;
    const auto it = std::find_if(wayPoints.begin(), wayPoints.end(),
                                 [&](const eng::Ref<eng::Transform>& w) { return w.get() == waypoint; });
    return it == wayPoints.end() ? -1 : static_cast<int>(it - wayPoints.begin());
}

eng::Transform* WaypointGroup::at(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return wayPoints[static_cast<std::size_t>(index)].get();
}

void WaypointGroup::awake() {
    // A list set by the scene wins over the children.
    if (!wayPoints.empty()) return;
    for (eng::Transform* child : transform().children()) wayPoints.emplace_back(child);
}

void WaypointGroup::reflect(eng::Reflection<WaypointGroup>& r) {
    r.field("wayPoints", &WaypointGroup::wayPoints);
}

ENGINE_COMPONENT(WaypointGroup);

}  // namespace game
