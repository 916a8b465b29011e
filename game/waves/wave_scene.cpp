/*
 * Turns the "waves" section of the "DeadZone" recipe into scene objects and, once the scene wakes,
 * settles which mode's objects run. addWaveContent edits the scene document first: it adds an
 * arena and a manager root, both asleep, and puts a switch object in front that holds the paths of
 * both groups. The switch then reads the selected mode as it wakes and sets the active flags.
 * PlayerWaveHud and TryGunOption do their work inside the wave content, linking it to the player
 * and to the arsenal. The two halves meet by name only: keys written into the JSON must match the
 * names given in the reflect methods.
 */
#include "game/waves/wave_scene.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/content/json_scene_source.h"
#include "engine/content/recipe_reading.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/services/log.h"
#include "game/ads/ads_calling_helper.h"
#include "game/mission/level_recipes.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/profile/selection.h"

namespace game {

// ---- ModeContentSwitch ------------------------------------------------------------------------

// The wave content is authored asleep, so a story mode finds the scene as its recipe made it.
// The story content may hold objects asleep of their own (a later phase): the wave mode
// only puts the rest to sleep.
void ModeContentSwitch::awake() {
    if (!isSelected(GameMode::Waves)) return;
    for (const auto& object : storyContent) eng::setActive(object, false);
    // Runs after the story loop, so an object in both lists would end up awake. The generated list
    // also names the shared "/Environment", which this wakes even if the recipe left it asleep.
    for (const auto& object : waveContent) eng::setActive(object, true);
    // The rig has not woken yet: it wakes where the wave mode starts it.
    if (waveSpawn && playerRig) playerRig->setPositionAndRotation(waveSpawn->position(), waveSpawn->rotation());
}

void ModeContentSwitch::reflect(eng::Reflection<ModeContentSwitch>& r) {
    // These strings are the keys addWaveContent writes for this component, so renaming one means
    // changing it there too.
    r.field("storyContent", &ModeContentSwitch::storyContent)
        .field("waveContent", &ModeContentSwitch::waveContent)
        .field("waveSpawn", &ModeContentSwitch::waveSpawn)
        .field("playerRig", &ModeContentSwitch::playerRig);
}

ENGINE_COMPONENT(ModeContentSwitch);

// ---- PlayerWaveHud ----------------------------------------------------------------------------

void PlayerWaveHud::awake() {
    FirstPersonPlayer* target = player.get();
    // addWaveContent points player at kPlayerPath. Without a player the texts have nowhere to go,
    // so the error names this object's path and nothing is changed.
    if (!target) {
        eng::Log::error("PlayerWaveHud '" + gameObject().path() + "' has no player to give the wave texts");
        return;
    }
    // Only references are handed over, and they replace what the player held, even where one of
    // ours is empty.
    target->waveUiObj = waveUiObj;
    target->waveUiObjShadow = waveUiObjShadow;
    target->warmupUiObj = warmupUiObj;
    target->warmupUiObjShadow = warmupUiObjShadow;
}

void PlayerWaveHud::reflect(eng::Reflection<PlayerWaveHud>& r) {
    r.field("player", &PlayerWaveHud::player)
        .field("waveUiObj", &PlayerWaveHud::waveUiObj)
        .field("waveUiObjShadow", &PlayerWaveHud::waveUiObjShadow)
        .field("warmupUiObj", &PlayerWaveHud::warmupUiObj)
        .field("warmupUiObjShadow", &PlayerWaveHud::warmupUiObjShadow);
}

ENGINE_COMPONENT(PlayerWaveHud);

// ---- TryGunOption -----------------------------------------------------------------------------

// The reward may come after the run is gone (Home or Restart during the video): then there
// is no weapon to hand over.
void TryGunOption::OnTryGunButton() {
    // The panel closes before the video is asked for, so it is gone whether or not a reward
    // follows.
    OnCloseButton();
    // The callback can outlive this component, so it holds a Ref instead of a raw this; get()
    // gives null once the component is gone.
    Ads_Calling_Helper::ShowRewardedVideo([self = eng::Ref<TryGunOption>(this)] {
        if (TryGunOption* live = self.get()) {
            live->GiveTrialWeapon();
            return;
        }
        eng::Log::info("The weapon trial reward came after its wave run was gone; nothing to give");
    });
}

void TryGunOption::OnCloseButton() { eng::setActive(offerPanel, false); }

void TryGunOption::GiveTrialWeapon() {
    PlayerArsenal* arsenal = PlayerArsenal::instance.get();
    // With no arsenal the reward is dropped silently.
    if (!arsenal) return;
    // The weapon goes into the slot first, so the switch to that slot finds it there.
    arsenal->GiveParticularWeapon(weaponSlot);
    arsenal->StartSelectWeapon(weaponSlot);
}

void TryGunOption::reflect(eng::Reflection<TryGunOption>& r) {
    r.field("weaponSlot", &TryGunOption::weaponSlot)
        .field("offerPanel", &TryGunOption::offerPanel)
        .method("OnTryGunButton", &TryGunOption::OnTryGunButton)
        .method("OnCloseButton", &TryGunOption::OnCloseButton)
        .method("GiveTrialWeapon", &TryGunOption::GiveTrialWeapon);
}

ENGINE_COMPONENT(TryGunOption);

// ---- The "waves" section of the DeadZone recipe -------------------------------------------------

namespace {

using eng::Json;
using eng::SceneRecipeError;

// What both modes use; every other root of the story recipe is story content.
constexpr std::array<const char*, 5> kSharedRoots = {"Navigation", "NPC Manager", "LastBullet", "Environment",
                                                     "PlayerRig"};
// addWaveContent builds both object names and absolute paths from these constants, which keeps the
// references and the objects they point to in step.
constexpr const char* kSwitchName = "ModeContentSwitch";
constexpr const char* kArenaName = "WaveArena";
constexpr const char* kPlayerPath = "/PlayerRig/Player";

using eng::recipe::index;
using eng::recipe::list;
using eng::recipe::member;
using eng::recipe::number;
using eng::recipe::numberOr;
using eng::recipe::text;

// Takes [x, z] or [x, z, yaw] and puts the object on the ground plane, y = 0. For example, [3,
// -28, 90] becomes position {3, 0, -28} and rotation {0, 90, 0}; without a third number the yaw is
// 0. `where` is the recipe path passed along for error messages.
Json placedAt(const std::string& objectName, const Json& spot, const std::string& where) {
    list(spot, where, 2);
    const float yaw = spot.size() > 2 ? number(spot[2], index(where, 2)) : 0;
    return {{"name", objectName},
            {"position", {number(spot[0], index(where, 0)), 0, number(spot[1], index(where, 1))}},
            {"rotation", {0, yaw, 0}}};
}

// One wave record per entry: the counts per spawner, one load and one delay for all of them.
Json waveRecords(const Json& section, std::size_t spawners, const std::string& where) {
    const std::string defaultSoldier = text(member(section, "soldier", where), where + ".soldier");
    const Json& entries = list(member(section, "waves", where), where + ".waves", 1);
    Json waves = Json::array();
    for (std::size_t w = 0; w < entries.size(); ++w) {
        const std::string here = index(where + ".waves", w);
        const Json& entry = entries[w];
        const Json& counts = list(member(entry, "counts", here), here + ".counts", spawners);
        // The loop below reads one count per spawner, so the lengths must be equal. With 4
        // spawners a row of 5 counts is refused, not cut short.
        if (counts.size() != spawners)
            throw SceneRecipeError(here + ".counts: one count per spawner (" + std::to_string(spawners) + ")");
        // The cast drops a fraction: 2.7 becomes 2. An entry without these keys gets a load of 1
        // and a delay of 2 seconds.
        const int load = static_cast<int>(numberOr(entry, "load", 1, here));
        const float delay = numberOr(entry, "delay", 2, here);
        const std::string soldier = entry.contains("soldier") ? text(entry["soldier"], here + ".soldier") : defaultSoldier;
        // Four parallel arrays in which index i means spawner i. Counts [1, 1, 0, 0] with load 2
        // and delay 3 give NpcLoads [2, 2, 2, 2] and NpcDelay [3, 3, 3, 3]; a spawner with count 0
        // still gets its entries, so the indexes stay aligned.
        Json record = {{"NpcCounts", Json::array()}, {"NpcLoads", Json::array()}, {"NpcDelay", Json::array()},
                       {"NpcTypes", Json::array()}};
        for (std::size_t i = 0; i < spawners; ++i) {
            record["NpcCounts"].push_back(static_cast<int>(number(counts[i], index(here + ".counts", i))));
            record["NpcLoads"].push_back(load);
            record["NpcDelay"].push_back(delay);
            record["NpcTypes"].push_back(soldier);
        }
        waves.push_back(std::move(record));
    }
    return waves;
}

void addWaveContent(const Json& recipe, Json& document) {
    const std::string where = "waves";
    const Json& section = member(recipe, "waves", "recipe");
    Json& objects = document["objects"];

    // Collected before the arena and manager roots are appended, otherwise those would be listed
    // as story content and put to sleep in the wave mode. With roots "PlayerRig" and "Levels" the
    // result is ["/Levels"].
    Json storyContent = Json::array();
    for (const Json& root : objects) {
        const std::string rootName = root.value("name", std::string());
        if (std::find(kSharedRoots.begin(), kSharedRoots.end(), rootName) == kSharedRoots.end())
            storyContent.push_back("/" + rootName);
    }

    const Json& spawnerSpots = list(member(section, "spawners", where), where + ".spawners", 1);
    Json arenaChildren = Json::array();
    arenaChildren.push_back(layoutGeometry(recipe, text(member(section, "layout", where), where + ".layout"),
                                           numberOr(section, "cover", 1, where), where + ".layout"));
    // The name "PlayerStart" is repeated in the waveSpawn path below; the two must agree.
    arenaChildren.push_back(placedAt("PlayerStart", member(section, "spawn", where), where + ".spawn"));
    const std::string contentName = text(member(section, "content", where), where + ".content");
    Json spawnerRefs = Json::array();
    for (std::size_t i = 0; i < spawnerSpots.size(); ++i) {
        // Names count from 1, so spot 0 becomes "/WaveArena/Spawner1". The references keep the
        // order of the spots, which ties counts[i] of a wave to spawner i.
        const std::string spawnerName = "Spawner" + std::to_string(i + 1);
        Json spawner = placedAt(spawnerName, spawnerSpots[i], index(where + ".spawners", i));
        // The outer braces make a list of one component. Its waveManager path relies on the
        // manager root being named contentName, as it is below.
        spawner["components"] = {{{"type", "WaveSpawner"}, {"fields", {{"waveManager", "/" + contentName}}}}};
        arenaChildren.push_back(std::move(spawner));
        spawnerRefs.push_back("/" + std::string(kArenaName) + "/" + spawnerName);
    }

    const auto component = [](const char* type, Json fields) { return Json{{"type", type}, {"fields", std::move(fields)}}; };
    Json waveManager = {{"NpcSpawners", spawnerRefs},
                        {"waves", waveRecords(section, spawnerSpots.size(), where)},
                        {"warmupTime", numberOr(section, "warmupTime", 30, where)}};
    Json gameManager = {{"currentReward", static_cast<int>(numberOr(section, "reward", 0, where))},
                        {"fpsPlayer", kPlayerPath}};
    // Both new roots start asleep because the switch leaves them untouched in a story mode; an
    // active one would run beside the story.
    objects.push_back({{"name", kArenaName}, {"active", false}, {"children", arenaChildren}});
    objects.push_back({{"template", contentName},
                       {"name", contentName},
                       {"active", false},
                       {"components",
                        {component("WaveManager", waveManager), component("GameManager", gameManager),
                         component("PlayerWaveHud", {{"player", kPlayerPath}})}}});

    Json waveContent = {"/" + std::string(kArenaName), "/" + contentName, "/Environment"};
    Json modeSwitch = {{"name", kSwitchName},
                       {"components",
                        {component("ModeContentSwitch", {{"storyContent", storyContent},
                                                         {"waveContent", waveContent},
                                                         {"waveSpawn", "/" + std::string(kArenaName) + "/PlayerStart"},
                                                         {"playerRig", "/PlayerRig"}})}}};
    // Goes in front so that the switch wakes before the roots it puts to sleep or wakes.
    objects.insert(objects.begin(), std::move(modeSwitch));
}

// Its constructor runs during static initialization, so the section is registered without an
// explicit call.
const eng::SceneRecipeSectionRegistrar kDeadZoneWaves("DeadZone", {"waves", addWaveContent});

}  // namespace

}  // namespace game
