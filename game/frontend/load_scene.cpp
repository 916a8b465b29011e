/*
 * Passes a build number to the current engine's scene manager and registers that call by name for
 * reflection.
 */
#include "game/frontend/load_scene.h"

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"

namespace game {

void loadScene::sceneLoad(int sceneNo) {
    eng::Engine::current().scenes().loadScene(sceneNo);
}

void loadScene::reflect(eng::Reflection<loadScene>& r) {
    r.method("sceneLoad", &loadScene::sceneLoad);
}

ENGINE_COMPONENT(loadScene);

}  // namespace game
