/*
 * Turns a compact mission recipe into a complete scene document, built as nested Json objects that
 * name templates, components and fields. expandMissionRecipe has levelRoot build one root per
 * level and then sets the shared objects around them: navigation, route lines, controller,
 * environment and player rig. levelRoot in turn gathers geometry, squad, placed soldiers, pickups
 * and target, adding up the level's enemies on the way. The parts find each other by path strings,
 * so an object's name in one function must match the path written in another. MissionPlayerHealth
 * is the piece that runs inside the finished scene, handing the configured health to the player
 * when the rig wakes.
 */
#include "game/mission/level_recipes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/json_scene_source.h"
#include "engine/content/recipe_reading.h"
#include "engine/core/scene_object.h"
#include "game/player/first_person_player.h"

namespace game {
namespace {

using eng::Json;
using eng::SceneRecipeError;

// How long a mission's frame rate stays low before each resolution step, seconds.
constexpr float kSlowFrameRateSeconds = 5;

// Reading the recipe, with the place of a fault in every message.
using eng::recipe::index;
using eng::recipe::list;
using eng::recipe::listOr;
using eng::recipe::member;
using eng::recipe::number;
using eng::recipe::numberOr;
using eng::recipe::text;

// [x, z] or [x, z, yaw].
struct Spot {
    float x = 0;
    float z = 0;
    float yaw = 0;
};

// The 2 is a least length, not an exact one, so longer entries can be passed whole: an enemy [0,
// 5, 90, "EnemyRifle", 1] gives x 0, z 5, yaw 90 and the rest is ignored here. A missing third
// item, or one that is not a number, gives yaw 0 without an error, while x and z are required.
Spot spot(const Json& value, const std::string& where) {
    list(value, where, 2);
    return {number(value[0], where + "[0]"), number(value[1], where + "[1]"),
            value.size() > 2 && value[2].is_number() ? value[2].get<float>() : 0};
}

// ---- Writing the scene document -------------------------------------------------------------

// A list of one: a braced single item would be read as the item itself.
Json listOf(Json item) {
    // Starting from an explicit array keeps the result a list whatever the item is, even an object
    // or a two-element array that braces could turn into something else.
    Json list = Json::array();
    list.push_back(std::move(item));
    return list;
}

// The fields default to an empty object, so a component written without any still has a "fields"
// entry of the right kind.
Json component(const char* type, Json fields = Json::object()) {
    return {{"type", type}, {"fields", std::move(fields)}};
}

Json placed(const std::string& name, const Spot& at, float height = 0) {
    return {{"name", name}, {"position", {at.x, height, at.z}}, {"rotation", {0, at.yaw, 0}}};
}

// A greybox block: drawn, solid, and cut out of (or, walkable, part of) the navigation mesh.
Json block(const std::string& name, const eng::Vec3& centre, const eng::Vec3& size, const char* material,
           bool walkable, const char* tag = nullptr) {
    // Mesh, collider and navigation shape are all one unit in size and the object's scale
    // stretches them together, so what is drawn, what is solid and what the bake sees keep the
    // same extent. Writing the real size into one of them as well would scale it twice.
    Json o = {{"name", name},
              {"position", {centre.x, centre.y, centre.z}},
              {"scale", {size.x, size.y, size.z}},
              {"components",
               {component("MeshFilter", {{"mesh", "Cube"}}), component("MeshRenderer", {{"sharedMaterial", material}}),
                component("BoxCollider", {{"size", {1, 1, 1}}}),
                component("NavMeshGeometry", {{"size", {1, 1, 1}}, {"walkable", walkable}})}}};
    // Left out when null, so that floor and walls carry no tag and can be told from the cover,
    // which is tagged "Props".
    if (tag) o["tag"] = tag;
    return o;
}

// A button with its text as a child object. A click calls `method` on the component `type` of the
// object at path `target`; these are plain strings, so renaming the method or moving the target
// must be matched by the callers.
Json button(const std::string& name, const std::string& label, const std::string& target, const char* type,
            const char* method, float x, float y) {
    return {{"name", name},
            {"components",
             {component("RectLayout", {{"anchoredPosition", {x, y}}, {"sizeDelta", {260, 70}}}),
              component("Image", {{"sprite", "ui_button"}}),
              component("Button", {{"onClick", {{{"target", target}, {"component", type}, {"method", method}}}}})}},
            {"children", listOf({{"name", "Label"}, {"components", listOf(component("Text", {{"text", label}, {"fontSize", 28}}))}})}};
}

// Layout values in metres, with the defaults for what a recipe leaves out. Only the wall height
// and the cover can be left out, since layoutOf requires a size. The cover stays as raw Json and
// its entries are checked when geometry builds them.
struct Layout {
    float width = 40;
    float depth = 40;
    float wallHeight = 4;
    Json cover = Json::array();
};

// Looks a layout up by name and copies it out. Two places are used in messages: an unknown name is
// reported at `where`, the spot that asked for it, but a fault inside the layout is reported under
// "layouts." and its name.
Layout layoutOf(const Json& layouts, const std::string& name, const std::string& where) {
    if (!layouts.is_object() || !layouts.contains(name)) throw SceneRecipeError(where + ": no layout '" + name + "'");
    // The lookup needs the check above: operator[] on a const Json object must not be given a key
    // that is absent.
    const Json& j = layouts[name];
    const std::string at = "layouts." + name;
    Layout layout;
    const Json& size = list(member(j, "size", at), at + ".size", 2);
    layout.width = number(size[0], at + ".size[0]");
    layout.depth = number(size[1], at + ".size[1]");
    layout.wallHeight = numberOr(j, "wallHeight", layout.wallHeight, at);
    layout.cover = listOr(j, "cover", at);
    return layout;
}

// Builds the ground, four walls and the kept cover, centred on the origin. `barricade` is an
// output: it receives the barricade's path, relative to the level root, for a boss level and is
// left untouched otherwise, so callers pass in a null Json and test it afterwards.
Json geometry(const Layout& layout, float coverShare, bool boss, const std::string& where, Json& barricade) {
    const float w = layout.width, d = layout.depth, h = layout.wallHeight;
    Json children = Json::array();
    // The slab is 1 thick and centred at -0.5, which puts its top at height 0, where spawn points
    // and soldiers are placed.
    children.push_back(block("Floor", {0, -0.5f, 0}, {w, 1, d}, "GreyboxFloor", true));
    // Walls stand just outside the floor so that they take none of its area. With a depth of 40
    // this one is centred at z 20.5 and its inner face is at 20. The extra 2 of width closes the
    // corners: for a width of 40 it runs from -21 to 21, past the ends of the east and west walls.
    children.push_back(block("WallNorth", {0, h / 2, d / 2 + 0.5f}, {w + 2, h, 1}, "GreyboxBlue", false));
    children.push_back(block("WallSouth", {0, h / 2, -d / 2 - 0.5f}, {w + 2, h, 1}, "GreyboxBlue", false));
    children.push_back(block("WallEast", {w / 2 + 0.5f, h / 2, 0}, {1, h, d}, "GreyboxBlue", false));
    children.push_back(block("WallWest", {-w / 2 - 0.5f, h / 2, 0}, {1, h, d}, "GreyboxBlue", false));
    // The share is clamped first, so the count can't exceed the list and the loop below stays in
    // range. Rounding is to the nearest, halves upward: a share of 0.5 keeps 3 of 5 boxes, and 0.2
    // keeps 1 of 5.
    const std::size_t kept =
        static_cast<std::size_t>(std::lround(std::clamp(coverShare, 0.0f, 1.0f) * float(layout.cover.size())));
    for (std::size_t i = 0; i < kept; ++i) {
        const std::string at = index(where + ".cover", i);
        const Json& c = list(layout.cover[i], at, 4);
        // The fifth number is optional. The centre is set at half the height so that a box rests
        // on the floor: the default 1.5 gives a centre at 0.75.
        const float height = c.size() > 4 ? number(c[4], at + "[4]") : 1.5f;
        children.push_back(block("Cover" + std::to_string(i + 1),
                                 {number(c[0], at), height / 2, number(c[1], at)},
                                 {number(c[2], at), height, number(c[3], at)}, "GreyboxRed", false, "Props"));
    }
    // A boss level clears the way its barricade blocks.
    if (boss) {
        // Tagged like the cover but outside the cover share, so a boss level has it even when the
        // share is 0. The path on the next line must follow this name and the "Geometry" name
        // below.
        children.push_back(block("Barricade", {0, 0.75f, 0}, {6, 1.5f, 1}, "GreyboxRed", false, "Props"));
        barricade = "./Geometry/Barricade";
    }
    return {{"name", "Geometry"}, {"children", children}};
}

// Builds the spawner with its spawn points as children. `soldiers` is overwritten, not added to,
// so it must be filled before other enemies are counted into the same variable. Fractions are cut
// off: 6.9 soldiers become 6.
Json squadOf(const Json& squad, const std::string& where, int& soldiers) {
    soldiers = static_cast<int>(number(member(squad, "soldiers", where), where + ".soldiers"));
    const Json& at = list(member(squad, "at", where), where + ".at", 1);
    Json points = Json::array();
    Json refs = Json::array();
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::string name = "P" + std::to_string(i + 1);
        points.push_back(placed(name, spot(at[i], index(where + ".at", i))));
        // The reference starts at the Squad object, which holds the component, so it goes through
        // the "Points" child created at the end of this function.
        refs.push_back("./Points/" + name);
    }
    Json fields = {{"totalSoldiers", soldiers},
                   {"squadSize", static_cast<int>(numberOr(squad, "size", 3, where))},
                   {"reinforceAt", static_cast<int>(numberOr(squad, "reinforceAt", 1, where))},
                   {"spawnPoints", refs}};
    // Written only when the recipe names one; otherwise the field is absent and the spawner keeps
    // whatever value it starts with.
    if (squad.contains("template")) fields["soldierTemplate"] = text(squad["template"], where + ".template");
    return {{"name", "Squad"},
            {"components", listOf(component("SquadSpawner", fields))},
            {"children", listOf({{"name", "Points"}, {"children", points}})}};
}

// Placed soldiers with their patrols; returns how many.
int placeSoldiers(const Json& level, const std::string& where, const std::string& levelPath, Json& assets) {
    // Patrols are numbered here and looked up by the same number further down, so their order in
    // the recipe decides which route a soldier's index means. A patrol needs at least one
    // waypoint.
    const Json& patrols = listOr(level, "patrols", where);
    Json groups = Json::array();
    for (std::size_t p = 0; p < patrols.size(); ++p) {
        Json points = Json::array();
        const Json& route = list(patrols[p], index(where + ".patrols", p), 1);
        for (std::size_t i = 0; i < route.size(); ++i) {
            points.push_back(placed("W" + std::to_string(i + 1), spot(route[i], index(index(where + ".patrols", p), i))));
        }
        groups.push_back({{"name", "Patrol" + std::to_string(p + 1)},
                          {"components", listOf(component("WaypointGroup"))},
                          {"children", points}});
    }
    if (!groups.empty()) assets.push_back({{"name", "Patrols"}, {"children", groups}});

    const Json& enemies = listOr(level, "enemies", where);
    // One value for all placed soldiers of the level. The squad's soldiers are built from their
    // own template and are not given it here.
    const float inaccuracy = numberOr(level, "aim", 2.5f, where);
    Json soldiers = Json::array();
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const std::string at = index(where + ".enemies", i);
        const Json& e = list(enemies[i], at, 4);
        Json soldier = placed("Soldier" + std::to_string(i + 1), spot(e, at));
        soldier["template"] = text(e[3], at + "[3]");
        // The template supplies the soldier; the components listed here only carry the fields this
        // level sets on top of it.
        Json components = Json::array({component("AgentWeapon", {{"inaccuracy", inaccuracy}})});
        // An absent fifth item counts as -1, and any negative index means no patrol, in which case
        // no AI entry is written.
        const int patrol = e.size() > 4 ? static_cast<int>(number(e[4], at + "[4]")) : -1;
        if (patrol >= 0) {
            // Recipe indices start at 0 but object names at 1: index 0 leads to "Patrol1", and
            // with two patrols index 2 is refused. Without this check the path below would name an
            // object that does not exist.
            if (patrol >= static_cast<int>(patrols.size()))
                throw SceneRecipeError(at + "[4]: no patrol " + std::to_string(patrol));
            components.push_back(component(
                "AI", {{"waypointGroup", levelPath + "/Assets/Patrols/Patrol" + std::to_string(patrol + 1)}}));
        }
        soldier["components"] = components;
        soldiers.push_back(soldier);
    }
    if (!soldiers.empty()) assets.push_back({{"name", "Soldiers"}, {"children", soldiers}});
    return static_cast<int>(enemies.size());
}

// At height 0.5 a trigger box 1 high reaches from the floor up to 1. The objects are returned as a
// flat list, which levelRoot puts directly among the level's assets.
Json pickups(const Json& level, const std::string& where) {
    Json out = Json::array();
    const Json& at = listOr(level, "pickups", where);
    for (std::size_t i = 0; i < at.size(); ++i) {
        Json p = placed("Health" + std::to_string(i + 1), spot(at[i], index(where + ".pickups", i)), 0.5f);
        p["components"] = {component("BoxCollider", {{"size", {1.2, 1, 1.2}}, {"isTrigger", true}}),
                           component("MeshFilter", {{"mesh", "Sphere"}}),
                           component("MeshRenderer", {{"sharedMaterial", "GreyboxBlue"}}),
                           component("healthToPickup", {{"healthToAdd", 150}}), component("HealthPickupMarker")};
        out.push_back(p);
    }
    return out;
}

// The intro: a timeline and its skip buttons on a canvas of the level's own.
void addCutscene(float seconds, const std::string& levelPath, Json& children, Json& fields) {
    // Adds to the caller's `children` and `fields` in place, so it has to run before levelRoot
    // copies them into the root. The buttons reach the level by its absolute path, while the
    // fields below use paths relative to it.
    children.push_back({{"name", "Cutscene"},
                        {"components",
                         {component("TimelinePlayer", {{"duration", seconds}}), component("Timeline_PlayerMove")}}});
    children.push_back({{"name", "CutsceneCanvas"},
                        {"components", listOf(component("Canvas", {{"sortingOrder", 20}}))},
                        {"children",
                         {button("Skip", "Skip", levelPath, "LevelController", "CutseenSkip", 520, -300),
                          button("SkipVideo", "Skip (Video)", levelPath, "LevelController", "SkipCutseenVideo", 220,
                                 -300)}}});
    fields["isCutscene"] = true;
    // The controller's time is in whole seconds: for 4.5 the timeline runs 4.5 and this field
    // holds 4.
    fields["cutSceneTime"] = static_cast<int>(seconds);
    fields["CutScene_Timeline"] = "./Cutscene";
    fields["SkipBtn"] = "./CutsceneCanvas/Skip";
    fields["SkipVideoBtn"] = "./CutsceneCanvas/SkipVideo";
    fields["Cutseen"] = listOf("./CutsceneCanvas");
}

// Builds one level asleep, with "Geometry", "Assets" and any intro as children. The absolute path
// assumes that the root ends up under the "Levels" object with exactly this name, which
// expandMissionRecipe sees to.
Json levelRoot(const Json& level, const Json& layouts, int deathMatchEnemies, const std::string& name,
               const std::string& where) {
    const std::string path = "/Levels/" + name;
    const Layout layout = layoutOf(layouts, text(member(level, "layout", where), where + ".layout"), where + ".layout");
    const bool boss = level.value("boss", false);
    Json barricade;
    Json children = Json::array();
    // Kept outside "Assets", as is the geometry, so that both are present while an intro holds the
    // assets back.
    children.push_back(placed("SpawnPoint", spot(member(level, "spawn", where), where + ".spawn")));
    children.push_back(geometry(layout, numberOr(level, "cover", 1, where), boss, where, barricade));

    Json assets = Json::array();
    int enemies = 0;
    // The squad comes first because squadOf sets the count and the later steps add to it. A squad
    // of 6, 2 placed soldiers and a death-match phase of 4 give a total of 12.
    if (level.contains("squad")) assets.push_back(squadOf(level["squad"], where + ".squad", enemies));
    enemies += placeSoldiers(level, where, path, assets);
    // The death-match phase's enemies are the level's too.
    if (level.value("deathMatchPhase", false)) enemies += deathMatchEnemies;
    for (Json& p : pickups(level, where)) assets.push_back(std::move(p));
    if (level.contains("target")) {
        // The marker belongs to the assets, so during an intro it sleeps with them and the route
        // has no destination yet.
        Json target = placed("Target", spot(level["target"], where + ".target"));
        target["components"] = listOf(component("DesSpot"));
        assets.push_back(target);
    }
    Json fields = {{"SpawnPoint", "./SpawnPoint"}, {"totalEmenies", enemies}, {"level_Assets", "./Assets"},
                   {"isBossLevel", boss}};
    if (!barricade.is_null()) fields["itemsToRemove"] = listOf(barricade);
    const float cutscene = numberOr(level, "cutscene", 0, where);
    if (cutscene > 0) addCutscene(cutscene, path, children, fields);
    // Soldiers, pickups and target begin asleep when there is an intro and awake when there is
    // none. A negative cutscene length counts as none, in step with the check above.
    children.push_back({{"name", "Assets"}, {"active", cutscene <= 0}, {"children", assets}});
    return {{"name", name}, {"active", false}, {"components", listOf(component("LevelController", fields))}, {"children", children}};
}

// All soldiers of the phase share one template. The group starts asleep, and the controller holds
// it through its "TDMSpawner" field. Its size must agree with the count expandMissionRecipe takes
// from the same "at" list, since that count goes into the levels' totals.
Json deathMatchGroup(const Json& deathMatch) {
    const std::string where = "scene.deathMatch";
    const std::string soldier = text(member(deathMatch, "soldier", where), where + ".soldier");
    const Json& at = list(member(deathMatch, "at", where), where + ".at", 1);
    Json soldiers = Json::array();
    for (std::size_t i = 0; i < at.size(); ++i) {
        Json s = placed("Enemy" + std::to_string(i + 1), spot(at[i], index(where + ".at", i)));
        s["template"] = soldier;
        s["components"] = listOf(component("Enemy"));
        soldiers.push_back(s);
    }
    return {{"name", "DeathMatch"}, {"active", false}, {"children", soldiers}};
}

// Both route lines lie flat (their objects face down), the road one a narrow see-through
// guide under the player's feet rather than a strip standing up in the view.
Json mapPath() {
    // One colour for both ends of both lines. The lines are children of this object, so the
    // creator's relative paths below depend on the two names passed to flatLine.
    const Json guide = {1.0, 0.82, 0.2, 0.55};
    const auto flatLine = [&](const char* name) {
        Json line = component("LineRenderer", {{"alignment", 1}, {"startWidth", 1}, {"endWidth", 1},
                                               {"startColor", guide}, {"endColor", guide}});
        return Json{{"name", name}, {"rotation", {90, 0, 0}}, {"components", listOf(line)}};
    };
    return {{"name", "MapPath"},
            {"components",
             {component("mapPathCreator", {{"StartTransform", "/PlayerRig/Player"},
                                           {"minimapLineRenderer", "./MinimapLine"},
                                           {"onRoadLineRenderer", "./RoadLine"},
                                           {"onRoadYPosition", 0.05},
                                           {"onRoadLineWidth", 0.8},
                                           {"showOnRoadLine", true}})}},
            {"children", {flatLine("MinimapLine"), flatLine("RoadLine")}}};
}

}  // namespace

// Passes false for the boss flag, so no barricade is built and the local Json stays null and is
// dropped. The share is clamped and rounded just as for a level.
Json layoutGeometry(const Json& recipe, const std::string& layout, float coverShare, const std::string& where) {
    Json barricade;
    return geometry(layoutOf(member(recipe, "layouts", "recipe"), layout, where), coverShare, false, where, barricade);
}

Json expandMissionRecipe(const Json& recipe) {
    const Json& scene = member(recipe, "scene", "recipe");
    const Json& layouts = member(recipe, "layouts", "recipe");
    const Json& levels = list(member(recipe, "levels", "recipe"), "levels", 1);
    const bool levelList = scene.value("levelList", true);
    // Without a list no mission number picks a level, so a second one could never be chosen.
    if (!levelList && levels.size() != 1) throw SceneRecipeError("levels: a scene without a level list has one level");

    // Counted before the levels are built, because each level with a death-match phase adds it to
    // its total. Without the section the count is 0 and such a level's total is unchanged.
    const int deathMatchEnemies =
        scene.contains("deathMatch")
            ? static_cast<int>(list(member(scene["deathMatch"], "at", "scene.deathMatch"), "scene.deathMatch.at").size())
            : 0;
    Json roots = Json::array();
    Json levelRefs = Json::array();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string name = "Level" + std::to_string(i + 1);
        Json root = levelRoot(levels[i], layouts, deathMatchEnemies, name, index("levels", i));
        // No list is handed to the controller in this case, so the single level has to be awake
        // from the start. In a scene with a list the roots stay asleep.
        if (!levelList) root["active"] = true;
        roots.push_back(std::move(root));
        levelRefs.push_back("/Levels/" + name);
    }

    // These absolute paths must match the root objects added below and the children inside the
    // PlayerRig template. "Levels" and "TDMSpawner" are added only when the recipe has them, so
    // the controller's fields are otherwise left unset.
    Json controller = {{"_environment", "/Environment"},
                       {"player", "/PlayerRig/Player"},
                       {"playerWeapons", "/PlayerRig/View/WeaponHolder"},
                       {"Bullet", "/LastBullet"},
                       {"time", numberOr(scene, "time", 90, "scene")}};
    if (levelList) controller["Levels"] = levelRefs;
    if (scene.contains("deathMatch")) controller["TDMSpawner"] = "/DeathMatch";

    Json navigation = Json::object();
    if (scene.contains("navigation")) navigation = member(scene, "navigation", "scene");

    Json objects = Json::array();
    objects.push_back({{"name", "Navigation"}, {"components", listOf(component("NavMeshBakeSettings", navigation))}});
    // Before the levels wake, so their destination markers find it.
    objects.push_back(mapPath());
    objects.push_back({{"template", text(member(scene, "hud", "scene"), "scene.hud")},
                       {"name", "GamePlay"},
                       {"components",
                        {component("GamePlayController", controller),
                         component("AnalyticsListener",
                                   {{"currentModeIndex", static_cast<int>(numberOr(scene, "analyticsMode", 0, "scene"))}})}}});
    Json sun = {{"name", "Sun"},
                {"rotation", {50, 30, 0}},
                {"components", listOf(component("Light", {{"type", 1}, {"intensity", 1}}))}};
    // Starts asleep with the sun inside it; the controller is given this object as "_environment".
    objects.push_back({{"name", "Environment"}, {"active", false}, {"children", listOf(sun)}});
    objects.push_back({{"name", "Levels"}, {"children", roots}});
    objects.push_back({{"template", "NPCManager"}, {"name", "NPC Manager"}});
    objects.push_back({{"template", "LastBullet"}, {"name", "LastBullet"}});
    if (scene.contains("deathMatch")) objects.push_back(deathMatchGroup(scene["deathMatch"]));
    // A mission scene lowers the resolution while it runs slowly and keeps the lowered size
    // for the next mission.
    objects.push_back({{"name", "QualitySettingsAdjuster"},
                       {"components", listOf(component("QualitySettingsAdjuster",
                                                       {{"thisSceneType", 1}, {"timerForFPS_Low", kSlowFrameRateSeconds}}))}});
    objects.push_back({{"template", "PlayerRig"},
                       {"name", "PlayerRig"},
                       {"components", listOf(component("MissionPlayerHealth",
                                                       {{"maximumHitPoints", numberOr(scene, "playerHitPoints", 500, "scene")}}))}});
    return {{"objects", objects}};
}

// ---- The recipes' scenes ------------------------------------------------------------------------

const eng::SceneRecipeRegistrar kDeadZone("DeadZone", {"levels/DeadZone.json", expandMissionRecipe});
// The first argument is the name the scene is loaded by and the path names its recipe. All the
// mission scenes share one expander, so a change to it reaches each of them.
const eng::SceneRecipeRegistrar kCityOfDeath("CityOfDeath", {"levels/CityOfDeath.json", expandMissionRecipe});
const eng::SceneRecipeRegistrar kDeathMatch("Death_Match", {"levels/Death_Match.json", expandMissionRecipe});

// ---- MissionPlayerHealth --------------------------------------------------------------------------

void MissionPlayerHealth::awake() {
    // Both values are set, since raising only the maximum would leave the player starting at its
    // old health. If no player is found below the rig, nothing happens.
    if (FirstPersonPlayer* player = gameObject().getComponentInChildren<FirstPersonPlayer>(true)) {
        player->maximumHitPoints = maximumHitPoints;
        player->hitPoints = maximumHitPoints;
    }
}

void MissionPlayerHealth::reflect(eng::Reflection<MissionPlayerHealth>& r) {
    // The scene document writes the health under this exact name, so the two must be changed
    // together.
    r.field("maximumHitPoints", &MissionPlayerHealth::maximumHitPoints);
}

ENGINE_COMPONENT(MissionPlayerHealth);

}  // namespace game
