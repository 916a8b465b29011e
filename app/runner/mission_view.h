// What `look` adds in a mission: the clock, the enemies left, the kills, the reward so far and
// the end panel that is up. Empty outside a mission.
#pragma once

#include <string>

namespace app {

std::string describeMission();

}  // namespace app
