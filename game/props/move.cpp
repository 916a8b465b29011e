/*
 * Counts a timer down by frame time and, once it is below zero, computes z from total game time
 * rather than from the last position, so uneven frames build up no drift.
 */
#include "game/props/move.h"

#include <cmath>

#include "engine/core/time.h"

namespace game {

void Move::start() {
    pos = transform().position();
    // Read once: speed 10 gives 0.1 s, and a later change of speed has no effect on it.
    waitTime = 1 / speed;
}

void Move::update() {
    const float frameTime = eng::Time::deltaTime();
    timer -= frameTime;
    if (!(timer < 0)) return;
    timer = waitTime;
    // A frame longer than the wait takes the time it overran into account.
    double t = eng::Time::time();
    // With a wait of 0.1 s and a frame of 0.25 s, the wave is read 0.15 s ahead.
    if (waitTime < frameTime) t += frameTime - waitTime;
    const float range = max - min;
    addedSpeed = std::abs(range * static_cast<float>(std::sin(kWaveRate * t)));
    transform().setPosition({pos.x, pos.y, min + eng::math::pingPong(addedSpeed, range)});
}

void Move::reflect(eng::Reflection<Move>& r) {
    r.field("pos", &Move::pos)
        .field("speed", &Move::speed)
        .field("min", &Move::min)
        .field("max", &Move::max)
        .field("waitTime", &Move::waitTime)
        .field("timer", &Move::timer)
        .field("addedSpeed", &Move::addedSpeed);
}

ENGINE_COMPONENT(Move);

}  // namespace game
