// Wepon_rotation: turns the weapon model on display in the shop about the world's vertical
// axis, by a fixed angle every frame (not scaled by frame time, so it turns while the game
// is paused too).
#pragma once

#include "engine/core/reflection.h"

namespace game {

class Wepon_rotation : public eng::Component {
public:
    float speed = 0;  // degrees per frame

    static void reflect(eng::Reflection<Wepon_rotation>& r);

protected:
    void update() override;
};

}  // namespace game
