// Move: steps its object to a new world z between `min` and `max`, `speed` times a second of
// game time, tracing |L × sin(1.5 t)| bounced within the range (L = max − min); x and y keep
// their first-frame values. An empty range (min equal to max) keeps the object at min.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class Move : public eng::Component {
public:
    static constexpr float kWaveRate = 1.5f;  // radians per second of game time

    eng::Vec3 pos{0, 0, 0};  // world position on the first frame
    float speed = 10;        // updates per second
    float min = -15;         // metres, world z
    float max = 15;
    float waitTime = 0;      // seconds between updates: 1 / speed
    float timer = 0;         // seconds to the next update
    float addedSpeed = 0;    // offset from min chosen at the last update

    static void reflect(eng::Reflection<Move>& r);

protected:
    void start() override;
    void update() override;
};

}  // namespace game
