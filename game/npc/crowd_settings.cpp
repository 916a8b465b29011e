#include "game/npc/crowd_settings.h"

#include <limits>

#include "engine/nav/nav.h"

namespace game {

namespace {

struct CrowdBand {
    float withinMetres;
    eng::NavAvoidance avoidance;
    float neighbourRadii;  // the neighbour range, in agent radii
};
// The nearest band is the engine's default.
constexpr CrowdBand kCrowdBands[] = {
    {15, eng::NavAvoidance::Medium, 12},
    {35, eng::NavAvoidance::Low, 6},
    {std::numeric_limits<float>::infinity(), eng::NavAvoidance::None, 3},
};

}  // namespace

void chooseCrowdSettings(eng::NavMeshAgent& agent, float distanceToPlayer) {
    for (const CrowdBand& band : kCrowdBands) {
        if (distanceToPlayer < band.withinMetres) {
            agent.obstacleAvoidance = band.avoidance;
            agent.neighbourRange = band.neighbourRadii * agent.radius;
            return;
        }
    }
}

}  // namespace game
