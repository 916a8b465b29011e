// MapManager's selection state: the mission number chosen for each mode, counted from 1,
// kept in statics for the whole run (never stored) and read by the mission scenes. The
// mode itself is the profile's currentMission. The mode and mission screens of the same
// component are built on this class elsewhere.
#pragma once

#include <cstdint>

#include "engine/core/reflection.h"

namespace game {

class MapManager : public eng::Component {
public:
    // 0 until a mission button of the mode sets it; a number keeps its value when another
    // mode is chosen.
    static inline std::int32_t Mission_number_DeadZone = 0;     // mode 0
    static inline std::int32_t mission_number_CityofDeath = 0;  // mode 1
    static inline std::int32_t mission_number_waves = 0;        // mode 2
    static inline std::int32_t death_match = 0;                 // mode 3

    // Bound to the mission buttons; `level` counts from 1.
    void LOad_level(int level);
    void Load_level_CityofDeath(int level);
    void Load_level_wave(int level);
    void Load_DeathMatch(int level);

    static void reflect(eng::Reflection<MapManager>& r);
};

}  // namespace game
