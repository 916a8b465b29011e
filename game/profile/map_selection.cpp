#include "game/profile/map_selection.h"

namespace game {

void MapManager::LOad_level(int level) {
    Mission_number_DeadZone = level;
}
void MapManager::Load_level_CityofDeath(int level) {
    mission_number_CityofDeath = level;
}
void MapManager::Load_level_wave(int level) {
    mission_number_waves = level;
}
void MapManager::Load_DeathMatch(int level) {
    death_match = level;
}

void MapManager::reflect(eng::Reflection<MapManager>& r) {
    r.method("LOad_level", &MapManager::LOad_level)
        .method("Load_level_CityofDeath", &MapManager::Load_level_CityofDeath)
        .method("Load_level_wave", &MapManager::Load_level_wave)
        .method("Load_DeathMatch", &MapManager::Load_DeathMatch);
}

ENGINE_COMPONENT(MapManager);

}  // namespace game
