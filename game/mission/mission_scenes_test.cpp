// The shipped mission scenes, built from their recipes: every mission of both story modes
// loads, wakes its own level alone, and has the fight its recipe describes.
#include <gtest/gtest.h>

#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/analytics/analytics_listener.h"
#include "game/mission/level_recipes.h"
#include "game/mission/mission_test_support.h"
#include "game/mission/pickups_and_triggers.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/perf/quality_settings_adjuster.h"
#include "game/player/agent_weapon.h"
#include "game/player/player_arsenal.h"
#include "game/props/map_path_creator.h"

namespace game::mission_test {
namespace {

// Shared loading for the tests of the shipped scenes. Both selections are made before the scene
// loads, because the level that wakes depends on them.
class MissionScenesTest : public MissionTest {
protected:
    // Loads the shipped scene for `mission` of `mode` and runs its first frame.
    void load(const std::string& scene, GameMode mode, int mission) {
        selectMode(mode);
        missionNumberOf(mode) = mission;
        eng::LogCapture refusals;
        // The captured log supplies the first refusal line as the failure message, so a broken
        // recipe explains itself in the test output.
        ASSERT_TRUE(engine.scenes().loadSceneNow(scene)) << (refusals.lines().empty() ? "" : refusals.lines()[0].text);
        engine.frame();
        // The cast yields null if the live model is of another type, which the next check reports.
        controller = dynamic_cast<GamePlayController*>(GameModels::Instance.get());
        ASSERT_NE(controller, nullptr);
    }
    // Belongs to the scene loaded last. Each load replaces it, so a copy kept from before a second
    // load must not be used.
    GamePlayController* controller = nullptr;
};

// Loads all 40 missions, one after another in the same engine, so something left behind by one
// mission would show up in the next.
TEST_F(MissionScenesTest, EveryMissionOfBothModesWakesItsOwnLevelWithItsFight) {
    struct Mode {
        const char* scene;
        GameMode mode;
        int analyticsMode;
    } modes[] = {{"DeadZone", GameMode::DeadZone, 1}, {"CityOfDeath", GameMode::CityOfDeath, 2}};
    for (const Mode& m : modes) {
        for (int mission = 1; mission <= 20; ++mission) {
            SCOPED_TRACE(std::string(m.scene) + " " + std::to_string(mission));
            load(m.scene, m.mode, mission);
            ASSERT_EQ(controller->Levels.size(), 20u);
            const LevelModel* level = LevelModel::instance.get();
            ASSERT_NE(level, nullptr);
            // Mission numbers start at 1 and the list at 0: mission 20 must wake Levels[19]. The
            // loop after this checks that the other 19 roots are asleep.
            EXPECT_EQ(&level->gameObject(), controller->Levels[static_cast<std::size_t>(mission - 1)].get());
            for (const auto& root : controller->Levels) EXPECT_EQ(root->activeSelf(), root.get() == &level->gameObject());
            EXPECT_GT(level->totalEmenies, 2);
            EXPECT_TRUE(engine.system<eng::NavWorld>().hasMesh());
            EXPECT_EQ(AnalyticsListener::Instance->currentModeIndex, m.analyticsMode);
            // The level's destination marker is the route's target once the level's assets
            // are out (after the intro, where there is one).
            ASSERT_TRUE(mapPathCreator::instance);
            // An intro keeps the level's assets asleep, and the marker with them, so on the first
            // frame the route has an end only in levels without one. The objective panel below
            // follows the same rule.
            EXPECT_EQ(bool(mapPathCreator::instance->EndTransform), !level->isCutscene);
            EXPECT_EQ(FirstPersonPlayer::instance->maximumHitPoints, 500);
            EXPECT_EQ(shows(controller->objectivePanel), !level->isCutscene);
            if (const SquadSpawner* squad = SquadSpawner::instance.get()) {
                // A squad level's total is its roster, and the death-match phase's enemies
                // where it goes on to that phase.
                const bool phase = mission != 2 && mission != 5;
                // Levels without a squad skip this check. Where there is one, placed soldiers
                // would break the equality, so it also proves that squad levels have none.
                // Missions 2 and 5 must equal the roster alone.
                EXPECT_EQ(level->totalEmenies, squad->totalSoldiers + (phase ? controller->TDM_Count : 0));
            }
            const auto adjusters = engine.scenes().findAllLive<QualitySettingsAdjuster>();
            ASSERT_EQ(adjusters.size(), 1u);
            // The expander writes the scene type as the bare number 1; this ties that number to
            // the enumerator, should the enum ever be reordered.
            EXPECT_EQ(adjusters[0]->thisSceneType, QualitySettingsAdjuster::SceneType::Gameplay);
        }
    }
}

// More soldiers and less cover along each list.
TEST_F(MissionScenesTest, TheMissionsGrowHarderAlongEachList) {
    // Counts the boxes by their tag, which floor and walls lack. A boss level's barricade has the
    // tag too and would count as one more.
    auto cover = [] {
        int boxes = 0;
        for (eng::Transform* part : LevelModel::instance->transform().find("Geometry")->children())
            boxes += part->gameObject().compareTag("Props");
        return boxes;
    };
    for (auto [scene, mode] : {std::pair{"DeadZone", GameMode::DeadZone}, {"CityOfDeath", GameMode::CityOfDeath}}) {
        SCOPED_TRACE(scene);
        load(scene, mode, 1);
        // Both numbers are read before the second load, after which the instance refers to the new
        // level.
        const int firstRoster = LevelModel::instance->totalEmenies, firstCover = cover();
        load(scene, mode, 19);
        EXPECT_GT(LevelModel::instance->totalEmenies, firstRoster);
        EXPECT_LT(cover(), firstCover);
    }
}

// Stopped where they stand: routines, path and weapon too, not only their update.
void expectHalted(const std::vector<AI*>& soldiers) {
    // A soldier without an attack component or an agent is judged by the parts it has. The
    // pointers must still be live, so call this before another scene is loaded.
    for (const AI* ai : soldiers) {
        SCOPED_TRACE(ai->gameObject().path());
        EXPECT_FALSE(ai->enabled());
        if (ai->NPCAttackComponent) {
            EXPECT_FALSE(ai->NPCAttackComponent->enabled());
        }
        if (ai->agent) {
            EXPECT_TRUE(ai->agent->isStopped);
        }
    }
}

// Two separate ways of ending a mission must stop soldiers completely: walking into a victory
// trigger, and the end cutscene after the last kill. The scene is loaded afresh for the second, so
// soldiers halted by the first can't affect it.
TEST_F(MissionScenesTest, TheVictoryTriggerAndTheEndCutsceneHaltEverySoldier) {
    load("CityOfDeath", GameMode::CityOfDeath, 1);
    controller->OnOkayButton();
    engine.runFor(1);
    std::vector<AI*> soldiers = engine.scenes().findAllLive<AI>();
    // An empty list would make expectHalted pass without checking anything.
    ASSERT_FALSE(soldiers.empty());
    eng::SceneObject& victory = eng::SceneObject::create("Victory");
    // Placed on the player, so the 4 metre box already surrounds them and no walking is needed to
    // set it off.
    victory.transform().setPosition(FirstPersonPlayer::instance->transform().position());
    eng::addBoxCollider(victory, {.size = {4, 4, 4}}).isTrigger = true;
    victory.addComponent<CT_ItalyVictroyTrigger>();
    engine.runFor(0.1);
    expectHalted(soldiers);

    // The end cutscene: once the last enemy is down, a friendly soldier stops too.
    load("CityOfDeath", GameMode::CityOfDeath, 1);
    controller->OnOkayButton();
    engine.runFor(1);
    eng::SceneObject* friendObject = source->instantiate("FriendlySoldier", {2, 0, 2}, eng::math::kIdentity);
    ASSERT_NE(friendObject, nullptr);
    engine.runFor(0.5);
    eng::SceneObject& cutscene = eng::SceneObject::create("EndCutscene");
    // Put to sleep first, so that finding it active at the end proves the controller started it.
    cutscene.setActive(false);
    controller->CutSceneTimeline = &cutscene;
    controller->isCutScene = true;
    ASSERT_FALSE(controller->enemies.empty());
    // A soldier of the level may wake late; each round kills those up.
    for (int round = 0; round < 5 && !controller->enemies.empty(); ++round) {
        // Goes through a copy of the list, because a death can remove entries from the
        // controller's own list during the loop. Empty references and objects without
        // CharacterDamage are passed over.
        for (const eng::Ref<eng::SceneObject>& enemy : std::vector(controller->enemies)) {
            if (auto* soldier = enemy ? enemy->getComponent<CharacterDamage>() : nullptr)
                soldier->ApplyDamage(1000, {0, 0, 1}, {0, 1, 0}, nullptr, true, false, nullptr, 0);
        }
        engine.runFor(0.1);
    }
    EXPECT_TRUE(cutscene.activeSelf());
    EXPECT_TRUE(FirstPersonPlayer::instance->invulnerable);
    // The friendly soldier is not among the enemies killed above, so it is still standing and only
    // the cutscene can have stopped it.
    expectHalted({friendObject->getComponent<AI>()});
}

// A killed soldier's health and grenade drops each work once, as the level's pickups do.
TEST_F(MissionScenesTest, ASoldiersHealthAndGrenadeDropsWorkOnce) {
    load("CityOfDeath", GameMode::CityOfDeath, 1);
    controller->OnOkayButton();
    engine.runFor(0.5);
    std::vector<CharacterDamage*> soldiers;
    for (CharacterDamage* soldier : engine.scenes().findAllLive<CharacterDamage>()) {
        // Only soldiers flagged as carrying an item will do, and two are needed, one for each kind
        // of drop.
        if (soldier->itemAvaialableToPick) soldiers.push_back(soldier);
    }
    ASSERT_GE(soldiers.size(), 2u);
    FirstPersonPlayer& player = *FirstPersonPlayer::instance;
    // Keeps the other soldiers' fire from changing the health, which is compared exactly below.
    player.invulnerable = true;
    // Chooses the drop, kills the soldier and moves the player onto what fell. The item must be
    // set before the damage, since the death creates it. Returns null if nothing was dropped.
    auto dropAndWalkIn = [&](CharacterDamage& soldier, const std::string& item) -> eng::SceneObject* {
        soldier.ItemToPick = item;
        soldier.ApplyDamage(1000, {0, 0, 1}, {0, 1, 0}, nullptr, true, false, nullptr, 0);
        engine.runFor(0.2);
        eng::SceneObject* pickup = soldier.gunInst.get();
        if (!pickup) return nullptr;
        player.MovePlayer(pickup->transform().position() - eng::Vec3(0, 0.7f, 0));
        engine.runFor(0.2);
        return pickup;
    };
    // Well under the maximum of 500, so the full gain of 50 fits and the result must be exactly
    // 350.
    player.hitPoints = 300;
    eng::SceneObject* health = dropAndWalkIn(*soldiers[0], "PickupHealth");
    ASSERT_NE(health, nullptr);
    EXPECT_FALSE(health->activeSelf());
    EXPECT_EQ(player.hitPoints, 350);

    // Read just before the second drop, so the comparison measures that pickup alone, whatever the
    // player started with.
    const int grenades = PlayerArsenal::instance->GetGrenadeAmount();
    eng::SceneObject* bomb = dropAndWalkIn(*soldiers[1], "PickupGrenade");
    ASSERT_NE(bomb, nullptr);
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_EQ(PlayerArsenal::instance->GetGrenadeAmount(), grenades + PickUpGun::kGrenades);
}

// The controller's list is empty, yet a level is awake: the expander wakes a single level itself
// when the recipe has no level list.
TEST_F(MissionScenesTest, TheDeathMatchArenaIsOneLevelPlayedWithoutAMissionList) {
    selectMode(GameMode::DeathMatch);
    MapManager::death_match = 1;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Death_Match"));
    engine.frame();
    auto* match = dynamic_cast<GamePlayController*>(GameModels::Instance.get());
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->isActiveAndEnabled());
    EXPECT_TRUE(match->Levels.empty());
    ASSERT_TRUE(LevelModel::instance);
    EXPECT_TRUE(SquadSpawner::instance);
    EXPECT_TRUE(match->TDMSpawner);
}

// The wave mode plays in "DeadZone" with a listener of its own content, and the death-match
// arena names a mode of its own, so neither mode's events read as a DeadZone mission's.
TEST_F(MissionScenesTest, TheWaveAndDeathMatchModesNameTheirEvents) {
    startAds();
    struct Case {
        const char* scene;
        GameMode mode;
        const char* started;
        const char* paused;
    } cases[] = {{"DeadZone", GameMode::Waves, "Mode_3_Level_No_0_Gmeplay_Started", "Mode_3_Level_No_0_Paused"},
                 {"Death_Match", GameMode::DeathMatch, "Mode_4_Level_No_0_Gmeplay_Started", "Mode_4_Level_No_0_Paused"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        selectMode(c.mode);
        // The mission number appears in the event names, so 0 here is what makes them read
        // "Level_No_0".
        missionNumberOf(c.mode) = 0;
        ASSERT_TRUE(engine.scenes().loadSceneNow(c.scene));
        engine.frame();
        EXPECT_TRUE(sentEvent(c.started));
        ASSERT_TRUE(AnalyticsListener::Instance);
        // Called directly on the live listener, so the pause event is checked without opening a
        // panel.
        AnalyticsListener::Instance->Pause_Panel_Opened();
        EXPECT_TRUE(sentEvent(c.paused));
    }
}

// Each recipe breaks one rule at a different depth, and the message must contain the place. The
// order of reading matters: the first has an empty level list too, but the scene is read before
// it, and the second has no spawn, but the layout is looked up first. In the third, patrol 2 is
// refused because the level has no patrols at all.
TEST_F(MissionScenesTest, ABadRecipeIsRefusedNamingWhereItsFaultIs) {
    struct Case {
        const char* recipe;
        const char* message;
    } cases[] = {
        {R"({"layouts": {}, "levels": []})", "recipe.scene: missing"},
        {R"({"scene": {"hud": "MissionHud"}, "layouts": {}, "levels": [{"layout": "yard"}]})",
         "levels[0].layout: no layout 'yard'"},
        {R"({"scene": {"hud": "MissionHud"}, "layouts": {"yard": {"size": [20, 20]}},
             "levels": [{"layout": "yard", "spawn": [0, 0], "enemies": [[0, 5, 0, "EnemyRifle", 2]]}]})",
         "levels[0].enemies[0][4]: no patrol 2"},
    };
    for (const Case& c : cases) {
        try {
            expandMissionRecipe(eng::Json::parse(c.recipe));
            ADD_FAILURE() << "accepted " << c.recipe;
        } catch (const eng::SceneRecipeError& e) {
            // Looks for the text anywhere in the message, so wording added around it does not
            // break the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace game::mission_test
