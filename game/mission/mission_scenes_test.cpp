// The shipped mission scenes, built from their recipes: every mission of both story modes
// loads, wakes its own level alone, and has the fight its recipe describes.
#include <gtest/gtest.h>

#include "engine/nav/nav.h"
#include "game/analytics/analytics_listener.h"
#include "game/mission/level_recipes.h"
#include "game/mission/mission_test_support.h"
#include "game/npc/ai.h"
#include "game/props/map_path_creator.h"

namespace game::mission_test {
namespace {

class MissionScenesTest : public MissionTest {
protected:
    // Loads the shipped scene for `mission` of `mode` and runs its first frame.
    void load(const std::string& scene, GameMode mode, int mission) {
        selectMode(mode);
        missionNumberOf(mode) = mission;
        eng::LogCapture refusals;
        ASSERT_TRUE(engine.scenes().loadSceneNow(scene)) << (refusals.lines().empty() ? "" : refusals.lines()[0].text);
        engine.frame();
        controller = dynamic_cast<GamePlayController*>(GameModels::Instance.get());
        ASSERT_NE(controller, nullptr);
    }
    GamePlayController* controller = nullptr;
};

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
            EXPECT_EQ(&level->gameObject(), controller->Levels[static_cast<std::size_t>(mission - 1)].get());
            for (const auto& root : controller->Levels) EXPECT_EQ(root->activeSelf(), root.get() == &level->gameObject());
            EXPECT_GT(level->totalEmenies, 2);
            EXPECT_TRUE(engine.system<eng::NavWorld>().hasMesh());
            EXPECT_EQ(AnalyticsListener::Instance->currentModeIndex, m.analyticsMode);
            EXPECT_TRUE(mapPathCreator::instance);
            EXPECT_EQ(FirstPersonPlayer::instance->maximumHitPoints, 500);
            EXPECT_EQ(shows(controller->objectivePanel), !level->isCutscene);
        }
    }
}

// More soldiers and less cover along each list.
TEST_F(MissionScenesTest, TheMissionsGrowHarderAlongEachList) {
    auto cover = [] {
        int boxes = 0;
        for (eng::Transform* part : LevelModel::instance->transform().find("Geometry")->children())
            boxes += part->gameObject().compareTag("Props");
        return boxes;
    };
    for (auto [scene, mode] : {std::pair{"DeadZone", GameMode::DeadZone}, {"CityOfDeath", GameMode::CityOfDeath}}) {
        SCOPED_TRACE(scene);
        load(scene, mode, 1);
        const int firstRoster = LevelModel::instance->totalEmenies, firstCover = cover();
        load(scene, mode, 19);
        EXPECT_GT(LevelModel::instance->totalEmenies, firstRoster);
        EXPECT_LT(cover(), firstCover);
    }
}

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
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace game::mission_test
