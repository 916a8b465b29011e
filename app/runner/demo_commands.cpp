// Words for scripts that tell a reader what happens: `say` prints a line of the account,
// `look` describes what the player sees now (the scene, the screens open on its canvases,
// the cash). The bundled new-player demo is told with them; any scenario may use them.
#include <iostream>
#include <string>
#include <vector>

#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/widgets.h"
#include "game/profile/save_manager.h"

namespace app {
namespace {

// A screen is an active child of a canvas that holds something of its own: a panel, not
// a lone button or text placed on the canvas itself.
void collectScreens(eng::SceneObject& root, std::vector<std::string>& screens) {
    if (!root.activeInHierarchy()) return;
    if (root.getComponent<eng::Canvas>()) {
        for (eng::Transform* child : root.transform().children()) {
            eng::SceneObject& object = child->gameObject();
            if (object.activeSelf() && child->childCount() > 0) screens.push_back(object.name());
        }
        return;
    }
    for (eng::Transform* child : root.transform().children()) collectScreens(child->gameObject(), screens);
}

std::string describeView() {
    eng::Engine& engine = eng::Engine::current();
    std::string scene;
    std::vector<std::string> screens;
    for (eng::Scene* loaded : engine.scenes().loadedScenes()) {
        if (loaded != &engine.scenes().persistentScene()) {
            if (!scene.empty()) scene += " + ";
            scene += loaded->name();
        }
        for (eng::SceneObject* root : loaded->rootObjects()) collectScreens(*root, screens);
    }
    std::string line = "  [" + scene + "]";
    if (!screens.empty()) {
        line += " showing";
        for (std::size_t i = 0; i < screens.size(); ++i) line += (i ? ", " : " ") + screens[i];
    }
    if (game::SaveManager::Instance) line += " | cash " + std::to_string(game::SaveManager::Instance->state.gold);
    return line;
}

const CommandRegistrar kSay("say", "say \"TEXT\"", "print a line of the run's account",
                            [](const Args& args, const ParseContext&) -> Step {
                                args.expectCount(1, "say \"TEXT\"");
                                std::string text = args.text(0);
                                return [text](Session&) {
                                    std::cout << text << std::endl;
                                    return StepResult::done();
                                };
                            });

const CommandRegistrar kLook("look", "look", "print the scene, the screens shown and the cash",
                             [](const Args& args, const ParseContext&) -> Step {
                                 args.expectCount(0, "look");
                                 return [](Session&) {
                                     std::cout << describeView() << std::endl;
                                     return StepResult::done();
                                 };
                             });

}  // namespace
}  // namespace app
