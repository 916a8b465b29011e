// What `look` adds in a level. describeMission: the clock, the enemies left, the kills, the
// reward so far and the end panel that is up, empty outside a mission. describeFight: the
// player's health, the weapon in hand with its ammunition, and the enemies by distance
// (" | health 87/100 | Rifle 24/30 +90 | enemies: Soldier 12.4 m, Soldier 30.0 m").
#pragma once

#include <string>

namespace game {
class FirstPersonPlayer;
}

namespace app {

std::string describeMission();
std::string describeFight(const game::FirstPersonPlayer& player);

}  // namespace app
