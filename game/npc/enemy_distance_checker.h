// EnemyDistanceChecker: a periodic report, written to the log, of whether an NPC stands
// within the detection radius of the player and at least minRange away.
#pragma once

#include <vector>

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"

namespace game {

class EnemyDistanceChecker : public eng::Component {
public:
    static inline eng::Ref<EnemyDistanceChecker> instance;

    eng::Ref<eng::Transform> player;  // the object tagged "Player" when unset
    float detectionRadius = 50;       // metres
    float minRange = 10;              // metres
    float checkInterval = 1;          // seconds
    eng::LayerMask enemyLayerMask = 0;
    float nextCheckTime = 0;
    bool isEnemyInRange = false;

    static void reflect(eng::Reflection<EnemyDistanceChecker>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void check();

    std::vector<eng::Collider*> found_;
};

}  // namespace game
