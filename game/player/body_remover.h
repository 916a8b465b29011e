// BodyRemover: removes a dead body. Once enabled it waits bodyStayTime scaled seconds, lets
// go of a weapon pickup and stuck arrows (so they stay in the level), then destroys its
// object. Disabled, it waits for nothing.
#pragma once

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace game {

class BodyRemover : public eng::Component {
public:
    float bodyStayTime = 15;  // seconds
    float removeAt = -1;      // scaled time of removal while enabled; −1 when not

    static void reflect(eng::Reflection<BodyRemover>& r);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void removeBody();

    double enabledAt_ = 0;
};

}  // namespace game
