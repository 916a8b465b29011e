/*
 * Publishes the level record's settings to the engine by name and registers the type as a
 * component.
 */
#include "game/level/level_model.h"

namespace game {

// The strings keep the members' own spelling, "totalEmenies" included. The static `instance` has
// no entry, since awake() sets it at run time.
void LevelModel::reflect(eng::Reflection<LevelModel>& r) {
    r.field("SpawnPoint", &LevelModel::SpawnPoint)
        .field("totalEmenies", &LevelModel::totalEmenies)
        .field("killTextCounter", &LevelModel::killTextCounter)
        .field("isCutscene", &LevelModel::isCutscene)
        .field("cutSceneTime", &LevelModel::cutSceneTime)
        .field("CutScene_Timeline", &LevelModel::CutScene_Timeline)
        .field("level_Assets", &LevelModel::level_Assets)
        .field("isBossLevel", &LevelModel::isBossLevel)
        .field("itemsToRemove", &LevelModel::itemsToRemove);
}

ENGINE_COMPONENT(LevelModel);

}  // namespace game
