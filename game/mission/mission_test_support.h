// The mission's test bench: the ad bench (engine at 50 frames a second, the simulated ad
// network and analytics), the shipped content for the player rig, a profile store, and a
// mission scene built in code: the controller with every panel and text it uses, a few
// level roots (each a LevelController with a spawn point), the player rig on a floor, and a
// squad spawner outside "CityOfDeath". Test-only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/ads/ads_test_fixture.h"
#include "game/mission/game_play_controller.h"
#include "game/mission/level_controller.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "game/squad/squad_spawner.h"
#include "tests/support/source_tree.h"

namespace game::mission_test {

// One entry per level root that build() makes, in level order. The defaults give a plain level:
// one enemy, no cutscene, not a boss level.
struct LevelSetup {
    int enemies = 1;
    // Decides which half of the level starts switched on: true wakes the cutscene and its skip
    // buttons and leaves the assets off, false does the reverse.
    bool cutscene = false;
    int cutSceneTime = 0;
    bool boss = false;
};

class MissionTest : public AdsFlowTest {
protected:
    // Static because the constructor calls it to build the base class argument, when no member of
    // this fixture exists yet.
    static eng::EngineSettings settings() {
        eng::EngineSettings s = AdsFlowTest::defaultSettings();
        s.contentFolder = testsupport::shippedContent();
        return s;
    }

    // The mission numbers are static and outlive a test, so they go back to 0 here; otherwise one
    // test would start with the mission number another had chosen. "MainMenu" gets an empty
    // builder so that a change to that scene finds a registered name.
    MissionTest() : AdsFlowTest(settings()) {
        store = &eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        MapManager::Mission_number_DeadZone = MapManager::mission_number_CityofDeath = 0;
        MapManager::mission_number_waves = MapManager::death_match = 0;
        engine.scenes().registerScene("MainMenu", [](eng::Scene&) {});
    }
    // The time scale is set through a static call, so a pause or slow motion left by one test
    // would carry over into the next.
    ~MissionTest() override { eng::Time::setTimeScale(1); }

    // A null parent leaves the object at the root of the scene. `active` is the object's own flag
    // only, which is also what shows() reads back.
    eng::SceneObject& make(eng::Scene& scene, const std::string& name, eng::SceneObject* parent,
                           bool active = true) {
        eng::SceneObject& object = scene.createObject(name);
        if (parent) object.transform().setParent(&parent->transform());
        object.setActive(active);
        return object;
    }
    eng::Text* text(eng::Scene& scene, const std::string& name, eng::SceneObject& parent) {
        return &make(scene, name, &parent).addComponent<eng::Text>();
    }

    // Builds the controller, its HUD and the levels into `scene` (asleep).
    void build(eng::Scene& scene) {
        eng::SceneObject& root = make(scene, "GamePlay", nullptr);
        // Written on every build: after a second load `mission` points at the new scene's
        // controller, and pointers a test saved from the earlier one are stale.
        mission = &root.addComponent<GamePlayController>();
        eng::SceneObject& hud = make(scene, "HUD", &root);
        GamePlayController& m = *mission;
        m.gamePlayPanel = &make(scene, "GamePlayPanel", &hud);
        // A table of member pointers and object names, so that a new panel takes one line. The
        // first entry spells out std::pair because the element type is deduced from it alone; the
        // others convert to it. All of them start switched off, so a panel that shows later was
        // opened by the code under test.
        for (auto [field, name] : {std::pair{&GameModels::objectivePanel, "ObjectivePanel"},
                                   {&GameModels::pausePanel, "PausePanel"},
                                   {&GameModels::gameWinPanel, "GameWinPanel"},
                                   {&GameModels::gameOverPanel, "GameOverPanel"},
                                   {&GameModels::gameOverPanel2, "GameOverPanel2"},
                                   {&GameModels::refillHealthPanel, "RefillHealthPanel"},
                                   {&GameModels::rateUsPanel, "RateUsPanel"},
                                   {&GameModels::loadingPanel, "LoadingPanel"},
                                   {&GameModels::tutorialPanel, "TutorialPanel"},
                                   {&GameModels::TDMCanvas, "TDMCanvas"},
                                   {&GameModels::TDMSpawner, "TDMSpawner"},
                                   {&GameModels::blackScreen, "BlackScreen"},
                                   {&GameModels::onekillText, "OneKill"}}) {
            m.*field = &make(scene, name, &hud, false);
        }
        m.FireBtn = &make(scene, "FireBtn", &hud);
        m.tickImage = &make(scene, "Tick", &hud, false);
        m.UIAllGamePlay = &make(scene, "UIAllGamePlay", &hud);
        m.crossHair = &make(scene, "CrossHair", &hud);
        m.timeText = text(scene, "TimeText", hud);
        m.enemyCounterText = text(scene, "EnemyCounter", hud);
        m.totalEnemiesCounter = text(scene, "TotalEnemies", hud);
        m.grenadeAmountText = text(scene, "Grenades", hud);
        // The texts from here on that hang on a panel dereference that panel, so they must stay
        // below the loop that creates it.
        m.rewardText = text(scene, "RewardText", *m.gameWinPanel);
        m.totalCoinsText = text(scene, "TotalCoins", *m.gameWinPanel);
        m.gameOverReasonText = text(scene, "Reason", *m.gameOverPanel);
        m.enemyKilledText = text(scene, "EnemyKilled", *m.gameOverPanel);
        m.gameOverRewardText = text(scene, "OverReward", *m.gameOverPanel);
        m.gameOverTotalCoinsText = text(scene, "OverCoins", *m.gameOverPanel);
        m.adsRewardText = text(scene, "AdsRewardText", hud);
        // text() makes active objects, and this message and the next one start hidden, so both are
        // switched off by hand.
        m.adsRewardText->gameObject().setActive(false);
        m.doubleRewardText = text(scene, "DoubleRewardText", hud);
        m.doubleRewardText->gameObject().setActive(false);
        m.countdownText = text(scene, "Countdown", *m.blackScreen);
        m.nextButton = &make(scene, "Next", m.gameWinPanel.get()).addComponent<eng::Button>();
        m.doubleRewardButton = &make(scene, "DoubleReward", m.gameWinPanel.get()).addComponent<eng::Button>();
        m.healthSlider = &make(scene, "Health", &hud).addComponent<eng::Slider>();
        // The same 500 that open() gives the player as full health; change both together.
        m.healthSlider->maxValue = 500;

        eng::SceneObject& floor = make(scene, "Floor", nullptr);
        // The box is 1 thick and centred at -0.5, so its top lies at y = 0, the height where
        // open() places the rig. It reaches 100 units from the origin along x and z.
        floor.transform().setPosition({0, -0.5f, 0});
        eng::addBoxCollider(floor, {.size = {200, 1, 200}});

        eng::SceneObject& levelsRoot = make(scene, "Levels", nullptr);
        // The builder runs again when the scene is loaded again, and the old pointers belong to
        // the scene that went.
        levels.clear();
        for (std::size_t i = 0; i < levelSetups.size(); ++i) {
            const LevelSetup& setup = levelSetups[i];
            // Made switched off, so the fields below are filled in before the level can wake.
            // Names count from 1 while the index counts from 0: levels[0] is "Level1".
            eng::SceneObject& levelRoot = make(scene, "Level" + std::to_string(i + 1), &levelsRoot, false);
            LevelController& level = levelRoot.addComponent<LevelController>();
            eng::SceneObject& spawn = make(scene, "SpawnPoint", &levelRoot);
            // Every level has its own x (3, 13, 23 for the default three), so the player's
            // position tells which spawn point was used. The position and the quarter turn both
            // differ from the origin and identity rotation that open() gives the rig.
            spawn.transform().setPosition({float(i) * 10 + 3, 0, 5});
            spawn.transform().setLocalEulerAngles({0, 90, 0});
            level.SpawnPoint = &spawn.transform();
            level.totalEmenies = setup.enemies;
            level.isCutscene = setup.cutscene;
            level.cutSceneTime = setup.cutSceneTime;
            level.isBossLevel = setup.boss;
            level.CutScene_Timeline = &make(scene, "Cutscene", &levelRoot, setup.cutscene);
            level.level_Assets = &make(scene, "Assets", &levelRoot, !setup.cutscene);
            level.SkipBtn = &make(scene, "SkipBtn", &levelRoot, setup.cutscene);
            level.SkipVideoBtn = &make(scene, "SkipVideoBtn", &levelRoot, setup.cutscene);
            m.Levels.emplace_back(&levelRoot);
            levels.push_back(&level);
        }
        // In "CityOfDeath" nothing is assigned, so `squad` stays null in a test that opens only
        // that scene.
        if (scene.name() != "CityOfDeath") {
            squad = &make(scene, "Squad", nullptr).addComponent<SquadSpawner>();
            squad->totalSoldiers = 0;
        }
    }

    // Opens `sceneName` for mission `number` of `mode`, with the player rig standing on the
    // floor, and runs the first frame.
    void open(const std::string& sceneName, GameMode mode, int number) {
        // Mode and number are chosen before the load, so they are already in place when the
        // builder adds the controller and when the first frame runs.
        selectMode(mode);
        missionNumberOf(mode) = number;
        engine.scenes().registerScene(sceneName, [this](eng::Scene& scene) { build(scene); });
        // A failed ASSERT leaves open() only, not the test that called it.
        ASSERT_TRUE(engine.scenes().loadSceneNow(sceneName));
        // The rig comes after the scene, since it needs the loaded scene to stand in. Its
        // FirstPersonPlayer is then reached through the static instance.
        rig = source->instantiate("PlayerRig", {0, 0, 0}, eng::math::kIdentity);
        ASSERT_NE(rig, nullptr);
        player = FirstPersonPlayer::instance.get();
        player->maximumHitPoints = player->hitPoints = 500;
        // One frame, so that the controller has started before the test touches it.
        engine.frame();
    }
    void openCityOfDeath(int number = 1) { open("CityOfDeath", GameMode::CityOfDeath, number); }
    void openDeadZone(int number = 1) { open("DeadZone", GameMode::DeadZone, number); }

    // The player presses Okay on the objective panel.
    void play() {
        mission->OnOkayButton();
        // The frame lets whatever the button set in motion take effect before the test looks.
        engine.frame();
    }
    // An enemy's death as enemy damage reports it: the killing blow, the health bar's
    // second report, and the win check armed 0.5 s later.
    void reportKill() {
        mission->CalculateReward(100);
        mission->CalculateReward(100);
        mission->isGameWin = true;
    }
    // An unset reference counts as not shown. Only the panel's own flag is read, so a panel under
    // a hidden parent still counts as shown.
    bool shows(const eng::Ref<eng::SceneObject>& panel) const { return panel && panel->activeSelf(); }
    int gold() const { return store->state.gold; }

    // Declared before inputSystem, which is constructed from it; members are built in this order
    // and destroyed in reverse.
    eng::ScriptedInputSource input;
    eng::InputSystem inputSystem{engine, input};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);

    // LevelSetup has no conversion from int, so the braces mean three default levels, not one
    // level with three enemies. Change the list before open(), since build() reads it during the
    // load.
    std::vector<LevelSetup> levelSetups{3};
    SaveManager* store = nullptr;
    GamePlayController* mission = nullptr;
    // These pointers do not own anything: the scene owns the objects, and they are valid from
    // build() until that scene goes.
    std::vector<LevelController*> levels;
    SquadSpawner* squad = nullptr;
    eng::SceneObject* rig = nullptr;
    FirstPersonPlayer* player = nullptr;
};

}  // namespace game::mission_test
