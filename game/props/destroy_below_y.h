// DestroyBelowY: removes its object once it has fallen below a height (off the map), testing
// at once on its first frame and then every `waitTime` seconds of game time. A wait of 0 or
// less tests every frame.
#pragma once

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace game {

class DestroyBelowY : public eng::Component {
public:
    float minY = 0;       // metres, world height
    float waitTime = 5;   // seconds of game time between tests

    static void reflect(eng::Reflection<DestroyBelowY>& r);

protected:
    void start() override;

private:
    eng::Routine watchHeight();
    eng::WaitSeconds wait{0, false};  // made once, on the first frame, and reused
};

}  // namespace game
