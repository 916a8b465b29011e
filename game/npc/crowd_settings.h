// How carefully a soldier steers through the crowd, by its distance to the player: close
// ones avoid each other finely, far ones, whom nobody watches, only keep apart. A soldier
// chooses at each of its perception passes; benchmarks choose the same way.
#pragma once

namespace eng {
class NavMeshAgent;
}

namespace game {

// Sets the agent's obstacle avoidance and neighbour range for `distanceToPlayer` metres.
void chooseCrowdSettings(eng::NavMeshAgent& agent, float distanceToPlayer);

}  // namespace game
