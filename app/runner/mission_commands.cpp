// The runner's reach into a level, so missions can be tested from outside: `place` moves an
// object (the player into a trigger, a soldier into sight) as a teleport would, and `hit`
// deals one hit of the player's weapon to an object or one of its hit zones through the
// damage path a shot takes. `look` tells the mission's state through describeMission().
#include <cmath>
#include <optional>
#include <string>

#include "app/runner/mission_view.h"
#include "app/runner/object_selector.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/level/game_models.h"
#include "game/level/level_model.h"
#include "game/mission/game_play_controller.h"
#include "game/player/damage.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_look.h"
#include "game/player/weapon_handler.h"

namespace app {
namespace {

// Shown in the command's help and given to the word count check, so both name the same form.
constexpr const char* kPlaceUsage = "place OBJECT X Y Z [YAW]";
constexpr const char* kHitUsage = "hit OBJECT DAMAGE [ZONE]";

// The player goes through its own teleport (the walker forgets its fall, the camera
// follows at once); an agent is warped on the navigation mesh; a body is moved and stilled.
StepResult place(eng::SceneObject& object, const eng::Vec3& position, std::optional<float> yaw) {
    // Asked first, so naming an object that has the player below it moves the player by its own
    // teleport, not that object.
    if (auto* player = object.getComponentInChildren<game::FirstPersonPlayer>(true)) {
        player->MovePlayer(position);
        if (yaw) {
            player->transform().setRotation(eng::math::euler({0, *yaw, 0}));
            // The look component keeps an angle of its own; it is given the same yaw so that it
            // agrees with the body's new rotation.
            if (player->viewObj) {
                if (auto* look = player->viewObj->getComponent<game::PlayerLook>()) look->rotationX = *yaw;
            }
        }
    } else if (auto* agent = object.getComponent<eng::NavMeshAgent>(); agent && agent->isActiveAndEnabled()) {
        // A point off the mesh fails the step before the yaw is applied. An agent that is inactive
        // or disabled does not come here: it is placed like an ordinary object below.
        if (!agent->warp(position)) {
            return StepResult::failed("'" + object.path() + "' is on the navigation mesh and (" +
                                      formatNumber(position.x) + ", " + formatNumber(position.y) + ", " +
                                      formatNumber(position.z) + ") is not");
        }
        if (yaw) object.transform().setRotation(eng::math::euler({0, *yaw, 0}));
    } else {
        object.transform().setPosition(position);
        if (yaw) object.transform().setRotation(eng::math::euler({0, *yaw, 0}));
        // Without this the body would carry the speed it had before the move into its new place. A
        // kinematic body is left alone.
        if (auto* body = object.getComponent<eng::Rigidbody>(); body && !body->isKinematic) {
            body->setVelocity({0, 0, 0});
            body->setAngularVelocity({0, 0, 0});
        }
    }
    // Reached after each successful move, so that physics learns of the new transforms before the
    // next script line.
    eng::Physics::syncTransforms();
    return StepResult::done();
}

const CommandRegistrar kPlace("place", kPlaceUsage,
                              "move an object (metres, yaw in degrees) as a teleport would: the player, an "
                              "agent on the navigation mesh, or a body",
                              [](const Args& args, const ParseContext&) -> Step {
                                  // The words are checked and converted while the script is
                                  // parsed; the object is looked up when the line runs, since it
                                  // may not exist before then.
                                  args.expectCount(4, 5, kPlaceUsage);
                                  ObjectSelector selector = ObjectSelector::parse(args[0]);
                                  const eng::Vec3 position{float(parseNumber(args[1], "X")),
                                                           float(parseNumber(args[2], "Y")),
                                                           float(parseNumber(args[3], "Z"))};
                                  std::optional<float> yaw;
                                  // Five words such as `/Soldier 1 0 2 90` give a yaw of 90
                                  // degrees. With four the yaw stays empty and place() keeps the
                                  // object's rotation, which differs from a yaw of 0.
                                  if (args.size() == 5) yaw = float(parseNumber(args[4], "YAW"));
                                  // Captured by value, because the step runs after this parsing
                                  // call and its locals are gone.
                                  return [selector, position, yaw](Session&) {
                                      std::string error;
                                      eng::SceneObject* object = selector.resolve(error);
                                      if (!object) return StepResult::failed(error);
                                      return place(*object, position, yaw);
                                  };
                              });

// The object itself, or its descendant named ZONE (a hit zone), active or not.
eng::SceneObject* zoneOf(eng::SceneObject& object, const std::string& zone) {
    if (zone.empty() || object.name() == zone) return &object;
    // Depth first in child order: when several descendants share the name, the first one met is
    // struck.
    for (eng::Transform* child : object.transform().children()) {
        if (eng::SceneObject* found = zoneOf(child->gameObject(), zone)) return found;
    }
    return nullptr;
}

// As the weapon in hand would shoot it: from the player's camera toward the struck
// collider, with the weapon's push, marked as the player's.
StepResult hit(eng::SceneObject& object, float damage, const std::string& zone) {
    game::FirstPersonPlayer* player = game::FirstPersonPlayer::instance.get();
    if (!player) return StepResult::failed("no player in the level to shoot");
    eng::SceneObject* struck = zoneOf(object, zone);
    if (!struck) return StepResult::failed("'" + object.path() + "' has no hit zone named '" + zone + "'");
    // The collider may sit on a child of the struck object; the first one found is used.
    eng::Collider* collider = struck->getComponentInChildren<eng::Collider>(true);
    if (!collider) return StepResult::failed("'" + struck->path() + "' has no collider to hit");

    // A player without a camera transform shoots from its own position.
    const eng::Vec3 origin =
        player->cameraTransform ? player->cameraTransform->position() : player->transform().position();
    // Aims at the position of the collider's transform, not at a point on its surface. No ray is
    // cast here, so a wall between the player and the target does not stop the hit.
    const eng::Vec3 point = collider->transform().position();
    eng::Vec3 direction = point - origin;
    // Normalizing a vector of length zero would give NaN; when the two points are within 0.0001 of
    // each other the shot goes straight forward instead.
    direction = glm::length(direction) > 1e-4f ? glm::normalize(direction) : eng::math::kForward;

    game::Shot shot;
    // The damage is the script's number. The weapon in hand adds nothing but its force, and
    // without an arsenal or a weapon the force keeps the default of Shot.
    shot.damage = damage;
    shot.origin = origin;
    shot.direction = direction;
    shot.attacker = &player->transform();
    shot.isPlayer = true;
    if (const game::PlayerArsenal* arsenal = player->arsenal()) {
        if (const game::WeaponHandler* weapon = arsenal->CurrentWeaponBehaviorComponent.get()) shot.force = weapon->force;
    }
    // Fills in by hand what a ray would have reported. From (0, 2, 0) to a collider at (0, 2, 10)
    // the direction is (0, 0, 1), the normal (0, 0, -1), facing the shooter, and the distance 10.
    eng::RaycastHit where;
    where.point = point;
    where.normal = -direction;
    where.distance = glm::distance(origin, point);
    where.collider = collider;
    // A false result means that nothing took the damage. That fails the step, so a script cannot
    // mistake a shot at scenery for a hit.
    if (!game::deliverShot(where, shot))
        return StepResult::failed("nothing on '" + struck->path() + "' takes damage");
    return StepResult::done();
}

const CommandRegistrar kHit("hit", kHitUsage,
                            "the player's weapon hits OBJECT (or its hit zone ZONE) once for DAMAGE points, as "
                            "a shot would",
                            [](const Args& args, const ParseContext&) -> Step {
                                args.expectCount(2, 3, kHitUsage);
                                ObjectSelector selector = ObjectSelector::parse(args[0]);
                                const float damage = float(parseNumber(args[1], "DAMAGE"));
                                // With two words the zone is empty, which zoneOf() takes as the
                                // object itself.
                                const std::string zone = args.size() == 3 ? args.text(2) : std::string();
                                return [selector, damage, zone](Session&) {
                                    std::string error;
                                    eng::SceneObject* object = selector.resolve(error);
                                    if (!object) return StepResult::failed(error);
                                    return hit(*object, damage, zone);
                                };
                            });

}  // namespace

// " | clock 01:29 | enemies 3 left | kills 2 | reward $200 | panel win"
std::string describeMission() {
    // The cast gives null both when there is no instance and when the instance is of another kind,
    // as in the menu; either way `look` gets no mission part.
    const auto* mission = dynamic_cast<const game::GamePlayController*>(game::GameModels::Instance.get());
    if (!mission || !mission->isActiveAndEnabled()) return {};
    std::string line = " | clock " + game::formatMissionTime(mission->time);
    // Left out, rather than shown as 0, when no level model is present.
    if (const game::LevelModel* level = game::LevelModel::instance.get())
        line += " | enemies " + std::to_string(level->totalEmenies) + " left";
    // Prefers the text of the counter on screen, so a script sees what the player sees; the number
    // behind it serves when there is no counter.
    line += " | kills " + (mission->enemyCounterText ? mission->enemyCounterText->text : std::to_string(mission->KillEnemy));
    line += " | reward $" + std::to_string(mission->reward);
    const std::string_view panel = mission->shownEndPanel();
    if (!panel.empty()) line += " | panel " + std::string(panel);
    return line;
}

}  // namespace app
