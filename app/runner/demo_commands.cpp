// Words for scripts that tell a reader what happens: `say` prints a line of the account
// (optionally ending with what a text widget shows), `look` describes what the player sees
// now (the scene, the screens open on its canvases, the cash and, in a level, the player's
// health, the weapon in hand with its rounds, and the live enemies by distance). The
// bundled new-player demo is told with them; any scenario may use them.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/mission_view.h"
#include "app/runner/object_selector.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_controller.h"
#include "game/player/agent_registry.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/weapon_handler.h"
#include "game/profile/save_manager.h"
#include "kits/ads/ads.h"

namespace app {
namespace {

// A screen is an active child of a scene's canvas with something shown inside it (a panel,
// not a lone button or text on the canvas, nor a popup whose panels are all hidden), or a
// bare picture such as a splash.
bool showsSomething(eng::SceneObject& object) {
    // The object's own flag is enough, because collectScreens passes only direct children of a
    // root canvas that it has found active.
    if (!object.activeSelf()) return false;
    for (eng::Transform* inner : object.transform().children()) {
        // Looks one level down only: an active child counts even if everything inside it is
        // hidden.
        if (inner->gameObject().activeSelf()) return true;
    }
    // Reached when no child is active. Demanding no children at all keeps out a popup that has a
    // background image but whose panels are hidden; the Button test keeps out a lone picture
    // button.
    return object.transform().childCount() == 0 && object.getComponent<eng::Image>() &&
           !object.getComponent<eng::Button>();
}

// Only a root that carries a Canvas itself is searched; a canvas deeper in the tree is not. Names
// are appended in child order, so one list can gather the screens of several scenes.
void collectScreens(eng::SceneObject& root, std::vector<std::string>& screens) {
    if (!root.activeSelf() || !root.getComponent<eng::Canvas>()) return;
    for (eng::Transform* child : root.transform().children()) {
        if (showsSomething(child->gameObject())) screens.push_back(child->gameObject().name());
    }
}

// The format must take exactly one double. The default drops needless zeros, so 100.0 gives "100"
// and 87.5 gives "87.5"; output beyond 31 characters is cut off by snprintf.
std::string number(double value, const char* format = "%g") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

// The unnamed namespace is closed before this function and reopened after it, which gives it
// external linkage. The result starts with its own separator so it can be appended to a line, and
// parts that do not apply are left out.
std::string describeFight(const game::FirstPersonPlayer& player) {
    std::string line = " | health " + number(player.hitPoints) + "/" + number(player.maximumHitPoints);
    if (const game::PlayerArsenal* arsenal = player.arsenal()) {
        if (const game::WeaponHandler* weapon = arsenal->CurrentWeaponBehaviorComponent.get()) {
            // A weapon without a display name goes by the name of its scene object.
            line += " | " + (weapon->weaponName.empty() ? weapon->gameObject().name() : weapon->weaponName);
            // A gun reads like "Name 12/30 +90": rounds loaded, clip size, then the reserve or
            // "unlimited". Other kinds show a plain ammo count, and melee weapons none.
            if (weapon->kind == game::WeaponKind::Gun) {
                line += " " + std::to_string(weapon->bulletsLeft) + "/" + std::to_string(weapon->bulletsPerClip) +
                        (weapon->infiniteAmmo ? " +unlimited" : " +" + std::to_string(weapon->ammo));
            } else if (weapon->kind != game::WeaponKind::Melee) {
                line += " " + std::to_string(weapon->ammo);
            }
        }
    }
    // Distance comes first in the pair, so the default ordering sorts by nearness and falls back
    // on the name for equal distances.
    std::vector<std::pair<float, std::string>> enemies;
    if (game::AgentRegistry* registry = game::AgentRegistry::find()) {
        const eng::Vec3 here = player.transform().position();
        for (const eng::Ref<game::RegisteredAgent>& ref : registry->liveNpcs()) {
            const game::RegisteredAgent* agent = ref.get();
            // The null test has to come first, as an empty reference in the registry would
            // otherwise be dereferenced for its faction.
            if (!agent || !game::AgentRegistry::hostile(1, agent->agentFaction())) continue;
            enemies.emplace_back(glm::distance(here, agent->transform().position()), agent->gameObject().name());
        }
    }
    std::sort(enemies.begin(), enemies.end());
    if (enemies.empty()) return line + " | no enemies";
    line += " | enemies:";
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        // Two enemies come out as " | enemies: A 3.2 m, B 10.0 m", nearest first.
        line += (i ? ", " : " ") + enemies[i].second + " " + number(enemies[i].first, "%.1f") + " m";
    }
    return line;
}

namespace {

// Builds the line from left to right and adds a part only when its source exists, so it also works
// in a menu with no player or before the managers are set up.
std::string describeView() {
    eng::Engine& engine = eng::Engine::current();
    std::string scene;
    std::vector<std::string> screens;
    for (eng::Scene* loaded : engine.scenes().loadedScenes()) {
        // The persistent scene is left out of the names, but its root objects are still searched
        // below, since canvases kept there are on screen too. Several ordinary scenes are joined
        // as "A + B".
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
    // Each link is tested before the next is followed, so the order matters. The canvas must be
    // active through its whole parent chain, not just by its own flag.
    if (game::AdsController::Instance && game::AdsController::Instance->LoadingCanvas &&
        game::AdsController::Instance->LoadingCanvas->gameObject().activeInHierarchy()) {
        const auto& text = game::AdsController::Instance->LoadingText;
        // The overlay is reported even without a text widget, then simply as "on".
        line += " | ad overlay: " + (text ? text->text : std::string("on"));
    }
    if (ads::Network* network = ads::Network::current()) {
        if (network->bannerVisible(ads::Format::Banner)) line += " | banner ad";
        // Independent of the banner test, so both can appear in one line; the format is read only
        // when a full-screen ad is showing.
        if (auto showing = network->showingFullScreen()) line += std::string(" | full-screen ad: ") + ads::formatName(*showing);
    }
    if (game::SaveManager::Instance) line += " | cash " + std::to_string(game::SaveManager::Instance->state.gold);
    line += describeMission();
    if (const game::FirstPersonPlayer* player = game::FirstPersonPlayer::instance.get()) line += describeFight(*player);
    return line;
}

const CommandRegistrar kSay("say", "say \"TEXT\" [OBJECT]",
                            "print a line of the run's account, ending with the OBJECT's text",
                            [](const Args& args, const ParseContext&) -> Step {
                                args.expectCount(1, 2, "say \"TEXT\" [OBJECT]");
                                std::string text = args.text(0);
                                std::optional<ObjectSelector> shown;
                                // Left empty when no OBJECT is given, which is how the step tells
                                // the two forms apart.
                                if (args.size() == 2) shown = ObjectSelector::parse(args[1]);
                                return [text, shown](Session&) {
                                    std::string line = text;
                                    if (shown) {
                                        std::string error;
                                        eng::SceneObject* object = shown->resolve(error);
                                        // Both failures return before anything is printed, so a
                                        // failed `say` leaves no half line in the account.
                                        if (!object) return StepResult::failed(error);
                                        const eng::Text* widget = object->getComponent<eng::Text>();
                                        if (!widget) return StepResult::failed("'" + object->path() + "' has no Text");
                                        // A copy, so that joining the lines below does not alter
                                        // the widget on screen.
                                        std::string shownText = widget->text;
                                        // Turns a multi-line text into one line: "A\nB" becomes
                                        // "A, B". The search resumes at the inserted comma, and
                                        // since the replacement contains no newline the loop ends
                                        // once the original ones are gone.
                                        for (std::size_t at = 0; (at = shownText.find('\n', at)) != std::string::npos;)
                                            shownText.replace(at, 1, ", ");
                                        // The space is added only after some TEXT, so `say ""
                                        // OBJECT` prints the widget's text alone.
                                        line += (line.empty() ? "" : " ") + shownText;
                                    }
                                    // endl also flushes, so the line is out before the next step
                                    // runs.
                                    std::cout << line << std::endl;
                                    return StepResult::done();
                                };
                            });

const CommandRegistrar kLook("look", "look",
                             "print the scene, the screens shown, the cash and, in a level, the mission and the fight",
                             [](const Args& args, const ParseContext&) -> Step {
                                 args.expectCount(0, "look");
                                 // The view is built when the step runs, not when the script is
                                 // parsed, and the step reports done whatever the view contains.
                                 return [](Session&) {
                                     std::cout << describeView() << std::endl;
                                     return StepResult::done();
                                 };
                             });

}  // namespace
}  // namespace app
