// LevelModel: the configuration record of one mission level, set in the scene. The level's
// controller derives from it and registers it as the static `instance` at creation; the
// mission controller, enemy damage and the squad spawner read and count down through it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace game {

class LevelModel : public eng::Component {
public:
    // The level record of the running mission, replaced by each level created.
    static inline eng::Ref<LevelModel> instance;

    eng::Ref<eng::Transform> SpawnPoint;
    // Enemies of the level still alive; each enemy death takes one.
    std::int32_t totalEmenies = 0;
    // The one-, double- and triple-kill labels each take one step.
    std::int32_t killTextCounter = 3;
    bool isCutscene = false;
    // Length of the intro cutscene, seconds.
    std::int32_t cutSceneTime = 0;
    eng::Ref<eng::SceneObject> CutScene_Timeline;
    eng::Ref<eng::SceneObject> level_Assets;
    bool isBossLevel = false;
    std::vector<eng::Ref<eng::SceneObject>> itemsToRemove;

    static void reflect(eng::Reflection<LevelModel>& r);

    // A record registers itself as it wakes (the level's controller, built on it, does the
    // same at its creation), so a scene with the bare record has its level too.
    void awake() override { instance = this; }
};

}  // namespace game
