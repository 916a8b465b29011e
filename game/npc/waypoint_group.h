// WaypointGroup: the ordered stops of a patrol. Its waypoints are its child objects, in
// their order under the group, gathered when the group wakes; a scene may list them itself.
#pragma once

#include <vector>

#include "engine/core/reflection.h"

namespace game {

class WaypointGroup : public eng::Component {
public:
    std::vector<eng::Ref<eng::Transform>> wayPoints;

    // Index of `waypoint` in wayPoints, −1 when it is not listed.
    int indexOf(const eng::Transform* waypoint) const;
    // The live waypoint at `index`, null outside the list or when it is gone.
    eng::Transform* at(int index) const;
    int count() const { return static_cast<int>(wayPoints.size()); }

    static void reflect(eng::Reflection<WaypointGroup>& r);

    void awake() override;
};

}  // namespace game
