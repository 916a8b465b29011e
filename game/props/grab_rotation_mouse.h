// GrabRotationMouse: a prop the player turns by dragging it: while a pointer is held down on
// the object (its PointerEvents), every frame turns it about its own downward axis by the
// frame's horizontal pointer movement ("Mouse X") times rotationSpeed degrees.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/pointer_events.h"

namespace game {

class GrabRotationMouse : public eng::Component {
public:
    static constexpr const char* kPointerAxis = "Mouse X";

    float rotationSpeed = 10;  // degrees per unit of "Mouse X"

    static void reflect(eng::Reflection<GrabRotationMouse>& r);

protected:
    void start() override;
    void update() override;

private:
    eng::Ref<eng::PointerEvents> pointer_;
};

}  // namespace game
