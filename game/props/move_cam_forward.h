// MoveCamForward: a camera rig that a held key slides along its own forward axis, within
// [minZ, maxZ] of its local z: "x" steps forward, "z" steps back, "x" first when both are held.
// A step that would leave the range is not taken.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class MoveCamForward : public eng::Component {
public:
    static constexpr float kStepPerSpeed = 0.01f;  // metres per physics step at speed 1
    static constexpr const char* kForwardKey = "x";
    static constexpr const char* kBackwardKey = "z";

    float minZ = 0;  // metres, local z
    float maxZ = 10;
    float speed = 1;
    float z = 0;  // local z at the last physics step

    static void reflect(eng::Reflection<MoveCamForward>& r);

protected:
    void fixedUpdate() override;

private:
    // Moves `distance` along the own forward axis when the local z it gives is in range.
    bool stepWithinRange(float distance);
};

}  // namespace game
