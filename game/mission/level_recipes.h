// Mission scenes from level recipes: "DeadZone", "CityOfDeath" and "Death_Match" are made at
// load from content/levels/<scene>.json, a compact description of the scene and of each of
// its levels, instead of twenty hand-written level roots each. The expansion is a scene
// document in the content file format, checked and built as a scene file is.
//
// A recipe:
//   "scene": {
//     "hud": "MissionHud",            template of the controller, its canvases and panels
//     "analyticsMode": 1,             the analytics listener's mode index
//     "time": 90,                     seconds on the mission clock
//     "playerHitPoints": 500,         the player's maximum (and starting) health
//     "navigation": {"cellSize": 0.3, "tileSizeMetres": 48},   the bake's settings
//     "levelList": true,              the levels are the missions 1..n of the mode (false: the
//                                     scene's one level is not indexed by a mission number)
//     "deathMatch": {"soldier": "EnemyRifle", "at": [[x, z, yaw], ...]}   the phase's enemies
//   },
//   "layouts": {"yard": {"size": [w, d], "wallHeight": 4, "cover": [[x, z, w, d, h], ...]}},
//   "levels": [{
//     "layout": "yard",               one of the layouts
//     "spawn": [x, z, yaw],           where the player starts
//     "cover": 1.0,                   the share of the layout's cover kept (first boxes first)
//     "squad": {"soldiers": 6, "size": 3, "template": "SquadSoldier", "at": [[x, z, yaw], ...]},
//     "enemies": [[x, z, yaw, "EnemyRifle", patrol], ...],   placed soldiers; patrol: index or -1
//     "patrols": [[[x, z], ...], ...], the patrols' waypoints
//     "aim": 2.5,                     the placed soldiers' inaccuracy, degrees
//     "pickups": [[x, z], ...],       health pickups
//     "target": [x, z],               the minimap route's destination
//     "cutscene": 4,                  seconds of an intro cutscene (0 or absent: none)
//     "deathMatchPhase": true,        the level goes on to the scene's death-match phase, whose
//                                     enemies count in its total
//     "boss": true                    a boss level (its barricade is removed)
//   }, ...]
// Distances in metres, angles in degrees; the levels all stand at the origin, one awake.
// A "waves" section of "DeadZone" is the wave mode's content, expanded by game/waves
// (wave_scene.h) beside the story's.
#pragma once

#include <string>

#include "engine/core/reflection.h"

namespace game {

// The scene document of a mission recipe. Throws eng::SceneRecipeError naming where in the
// recipe the fault is.
eng::Json expandMissionRecipe(const eng::Json& recipe);

// The floor, walls and first `coverShare` of the cover of the recipe's layout `layout`, as a
// level stands on it: one object named "Geometry". For other content of a recipe's scene
// (the wave arena); `where` names the place in the recipe for a fault's message.
eng::Json layoutGeometry(const eng::Json& recipe, const std::string& layout, float coverShare,
                         const std::string& where);

// Sets the player's maximum and starting health on the rig it sits on (the rig's player
// is a child, which a scene cannot amend), as the rig wakes.
class MissionPlayerHealth : public eng::Component {
public:
    float maximumHitPoints = 100;
    static void reflect(eng::Reflection<MissionPlayerHealth>& r);

protected:
    void awake() override;
};

}  // namespace game
