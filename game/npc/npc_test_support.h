// Shared by the soldiers' tests: an engine at 50 frames a second over the shipped content,
// a floor with its navigation mesh, walls, the agent registry, a player whose kit parts sit
// still for the test to set (walker, arsenal and weapon in hand), and soldiers built in code
// with the fields a test gives them before they wake. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "engine/ui/widgets.h"
#include "game/level/game_models.h"
#include "game/level/level_model.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/player/agent_registry.h"
#include "game/player/agent_weapon.h"
#include "game/player/first_person_player.h"
#include "game/player/hit_zone.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_walker.h"
#include "game/player/weapon_handler.h"
#include "tests/support/source_tree.h"

namespace game::npctest {

// The layers the soldiers' world uses.
constexpr int kAgentLayer = 10;
constexpr int kBodyPartLayer = 13;

// Public, so tables of cases can hold lambdas that reach the fixture.
class NpcTest : public testing::Test {
public:
    static constexpr float kFps = 50;

    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = kFps, .contentFolder = testsupport::shippedContent(), .seed = 7}};
    eng::ScriptedInputSource input;
    eng::InputSystem inputSystem{engine, input};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
    AgentRegistry& registry =
        eng::SceneObject::create(AgentRegistry::kObjectName).addComponent<AgentRegistry>();

    // ---- The level.

    static eng::SceneObject& object(const std::string& name, const eng::Vec3& position = {0, 0, 0}) {
        eng::SceneObject& o = eng::SceneObject::create(name);
        o.transform().setPosition(position);
        return o;
    }
    // A box that blocks sight and walking (call bake() after the last one).
    static eng::SceneObject& wall(const std::string& name, const eng::Vec3& position, const eng::Vec3& size) {
        eng::SceneObject& o = object(name, position);
        eng::addBoxCollider(o, {.size = size});
        auto& geometry = o.addComponent<eng::NavMeshGeometry>();
        geometry.size = size;
        geometry.walkable = false;
        return o;
    }
    // A 60 m floor, top at y = 0, with its navigation mesh.
    void floor() {
        eng::SceneObject& o = object("Floor", {0, -0.5f, 0});
        eng::addBoxCollider(o, {.size = {60, 1, 60}});
        o.addComponent<eng::NavMeshGeometry>().size = {60, 1, 60};
    }
    void bake() { ASSERT_TRUE(engine.system<eng::NavWorld>().bakeScene()); }

    // ---- The player: tag "Player" on layer 11, a 1.8 m capsule with its feet at `position`,
    // a lean point, and a rifle in hand. Walker, arsenal and weapon do nothing by themselves.

    struct Player {
        eng::SceneObject* root = nullptr;
        FirstPersonPlayer* fpp = nullptr;
        PlayerWalker* walker = nullptr;
        PlayerArsenal* arsenal = nullptr;
        WeaponHandler* rifle = nullptr;
        eng::SceneObject* lean = nullptr;
        eng::Transform& transform() const { return root->transform(); }
        // A shot of the rifle now, as the agents hear it.
        void shoot() const { rifle->shootStartTime = static_cast<float>(eng::Time::time()); }
    };

    Player makePlayer(const eng::Vec3& position) {
        Player p;
        eng::SceneObject& o = object("Player", position);
        o.setActive(false);
        o.setTag("Player");
        o.setLayer(kPlayerLayer);
        eng::addCharacterController(o, {.height = 1.8f, .radius = 0.35f, .center = {0, 0.9f, 0}});
        p.lean = &object("LeanPoint");
        p.lean->setLayer(kPlayerLayer);
        p.lean->transform().setParent(&o.transform(), false);
        p.lean->transform().setLocalPosition({0, 1.6f, 0});
        eng::addSphereCollider(*p.lean, {.radius = 0.2f, .isTrigger = true});
        eng::SceneObject& holder = object("WeaponHolder");
        holder.transform().setParent(&o.transform(), false);
        eng::SceneObject& rifle = object("Rifle");
        rifle.transform().setParent(&holder.transform(), false);
        eng::SceneObject& flash = object("MuzzleFlash");
        flash.transform().setParent(&rifle.transform(), false);
        flash.transform().setLocalPosition({0.2f, 1.5f, 0.6f});

        p.walker = &o.addComponent<PlayerWalker>();
        p.walker->leanObj = p.lean;
        p.walker->setEnabled(false);
        p.fpp = &o.addComponent<FirstPersonPlayer>();
        p.fpp->weaponObj = &holder;
        p.rifle = &rifle.addComponent<WeaponHandler>();
        p.rifle->muzzleFlash = &flash;
        p.rifle->haveWeapon = true;
        p.rifle->setEnabled(false);
        p.arsenal = &holder.addComponent<PlayerArsenal>();
        p.arsenal->setEnabled(false);
        o.setActive(true);
        p.arsenal->CurrentWeaponBehaviorComponent = p.rifle;
        p.root = &o;
        return p;
    }

    // ---- Soldiers.

    struct SoldierDef {
        std::string name = "Soldier";
        eng::Vec3 position{0, 0, 0};
        float yawDegrees = 0;  // 0 faces +z
        std::string tag = CharacterDamage::kEnemyTag;
        int faction = 2;
        float hitPoints = 100;
        bool ragdoll = false;  // two bodies (hips and chest) instead of one kinematic root
        bool weapon = true;
        std::function<void(AI&, CharacterDamage&)> configure = nullptr;
    };

    // A soldier 1.8 m tall with its eyes at 1.6 m, an animator, a gun (1 damage, no spread),
    // and a body-part zone; built asleep and woken once `configure` has set its fields.
    AI& soldier(const SoldierDef& def) {
        eng::SceneObject& o = object(def.name, def.position);
        o.setActive(false);
        o.setTag(def.tag);
        o.setLayer(kAgentLayer);
        o.transform().setRotation(eng::math::euler({0, def.yawDegrees, 0}));
        auto& nav = o.addComponent<eng::NavMeshAgent>();
        nav.radius = 0.4f;
        nav.height = 1.8f;
        o.addComponent<eng::Animator>();
        if (def.ragdoll) {
            bodyPart(o, "Hips", {0, 0.9f, 0}, {0.4f, 0.4f, 0.3f}, true);
            bodyPart(o, "Chest", {0, 1.35f, 0}, {0.5f, 0.5f, 0.3f}, true);
        } else {
            eng::addRigidbody(o, {.isKinematic = true});
            bodyPart(o, "Body", {0, 0.9f, 0}, {0.5f, 1.8f, 0.4f}, false);
        }
        AI& ai = o.addComponent<AI>();
        ai.factionNum = def.faction;
        ai.eyeHeight = 1.6f;
        CharacterDamage& damage = o.addComponent<CharacterDamage>();
        damage.hitPoints = def.hitPoints;
        if (def.weapon) {
            auto& gun = o.addComponent<AgentWeapon>();
            gun.damage = 1;
            gun.inaccuracy = 0;
        }
        if (def.configure) def.configure(ai, damage);
        o.setActive(true);
        return ai;
    }

    static eng::SceneObject& bodyPart(eng::SceneObject& owner, const std::string& name, const eng::Vec3& at,
                                      const eng::Vec3& size, bool withBody) {
        eng::SceneObject& part = object(name);
        part.transform().setParent(&owner.transform(), false);
        part.transform().setLocalPosition(at);
        part.setLayer(kBodyPartLayer);
        part.setTag("Flesh");
        if (withBody) eng::addRigidbody(part, {.isKinematic = true});
        eng::addBoxCollider(part, {.size = size});
        part.addComponent<HitZone>();
        return part;
    }

    // ---- The mission's records, with the four kill labels hidden.

    GameModels& mission() {
        GameModels& m = object("Mission").addComponent<GameModels>();
        m.MakeSingleton();
        for (auto label : {&GameModels::onekillText, &GameModels::doublekillText,
                           &GameModels::tripplekillText, &GameModels::killStreakText}) {
            eng::SceneObject& o = object("Label");
            o.setActive(false);
            m.*label = &o;
        }
        return m;
    }
    LevelModel& level(int enemies) {
        LevelModel& l = object("Level").addComponent<LevelModel>();
        l.totalEmenies = enemies;
        LevelModel::instance = &l;
        return l;
    }

    // ---- Time.

    static float now() { return static_cast<float>(eng::Time::time()); }
    void runSeconds(double seconds) { engine.runFor(seconds); }
    bool runUntil(const std::function<bool()>& condition, double seconds) {
        return engine.runUntil(condition, seconds);
    }
};

}  // namespace game::npctest
