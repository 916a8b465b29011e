/*
 * Checks how a level begins, how its intro ends or is skipped, how time slows at its end, and the
 * timeline helpers. Tests that need a special level fill levelSetups before openCityOfDeath(),
 * because the scene is built from it. Afterwards they read the level through levels and the shared
 * panels through mission, and advance the engine just past the moment of interest.
 */
#include "game/mission/level_controller.h"

#include <gtest/gtest.h>

#include "engine/anim/timeline_player.h"
#include "game/mission/mission_test_support.h"

namespace game::mission_test {
namespace {

// Compares the ground position within 0.05 and the heading within half a degree of 90, the facing
// expected from the spawn point. Height is not compared.
void expectAtSpawn(const FirstPersonPlayer& player, const LevelController& level) {
    const eng::Vec3 at = player.transform().position();
    const eng::Vec3 spawn = level.SpawnPoint->position();
    EXPECT_NEAR(at.x, spawn.x, 0.05f);
    EXPECT_NEAR(at.z, spawn.z, 0.05f);
    EXPECT_NEAR(player.transform().eulerAngles().y, 90, 0.5f);
}

TEST_F(MissionTest, ALevelWithoutACutsceneOpensTheObjectivePanelAndPlacesThePlayer) {
    openCityOfDeath(2);
    EXPECT_TRUE(shows(mission->objectivePanel));
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // Mission numbers count from 1 and the list from 0, so mission 2 is levels[1].
    expectAtSpawn(*player, *levels[1]);
}

TEST_F(MissionTest, ACutsceneHidesThePlayUntilItEndsAndPlacesThePlayerTwice) {
    levelSetups = {LevelSetup{.cutscene = true, .cutSceneTime = 3}};
    openCityOfDeath();
    LevelController& level = *levels[0];
    EXPECT_TRUE(level.introRunning());
    EXPECT_FALSE(shows(mission->UIAllGamePlay));
    EXPECT_EQ(mission->crossHair->transform().localScale(), eng::Vec3(0));
    EXPECT_FALSE(shows(mission->objectivePanel));
    expectAtSpawn(*player, level);
    // Moved away from the spawn point, so that the second placement at the end of the intro can be
    // told from the first.
    player->MovePlayer({20, 0, 20});
    engine.runFor(3.05);
    EXPECT_FALSE(level.introRunning());
    EXPECT_FALSE(shows(level.CutScene_Timeline));
    EXPECT_TRUE(shows(level.level_Assets));
    EXPECT_TRUE(shows(mission->UIAllGamePlay));
    EXPECT_EQ(mission->crossHair->transform().localScale(), eng::Vec3(1));
    EXPECT_TRUE(shows(mission->objectivePanel));
    EXPECT_FALSE(shows(level.SkipBtn));
    EXPECT_FALSE(shows(level.SkipVideoBtn));
    expectAtSpawn(*player, level);
}

// A skip after the intro would teleport the player mid-fight and reopen the objective panel.
TEST_F(MissionTest, ASkipStopsTheIntroAndActsOnlyWhileItRuns) {
    levelSetups = {LevelSetup{.cutscene = true, .cutSceneTime = 3}};
    openCityOfDeath();
    LevelController& level = *levels[0];
    // Gives the skip a non-empty Cutseen list to go through, reusing the timeline object.
    level.Cutseen.emplace_back(level.CutScene_Timeline);
    engine.runFor(1);
    level.CutseenSkip();
    EXPECT_FALSE(level.introRunning());
    EXPECT_FALSE(shows(level.SkipBtn));
    EXPECT_TRUE(shows(level.level_Assets));
    EXPECT_TRUE(shows(mission->objectivePanel));
    play();
    player->MovePlayer({20, 0, 20});
    // The skip came at 1 s, so this reaches at least 3.5 s. A 3 s intro timer left running would
    // have opened the objective panel again.
    engine.runFor(2.5);  // past where the intro would have ended
    EXPECT_FALSE(shows(mission->objectivePanel));
    // Both return at once because the intro is over, so the player stays at x = 20 and no panel
    // opens.
    level.CutseenSkip();
    level.SkipCutseenVideo();
    EXPECT_FALSE(shows(mission->objectivePanel));
    EXPECT_NEAR(player->transform().position().x, 20, 0.05f);
}

TEST_F(MissionTest, ABossLevelHidesItsItemsAtCreation) {
    levelSetups = {LevelSetup{.boss = true}};
    // The item is added while the scene is being built, because awake() goes through itemsToRemove
    // once and would miss one added after opening.
    engine.scenes().registerScene("CityOfDeath", [this](eng::Scene& scene) {
        build(scene);
        eng::SceneObject& item = make(scene, "Fence", &levels[0]->gameObject());
        levels[0]->itemsToRemove.emplace_back(&item);
    });
    openCityOfDeath();
    EXPECT_FALSE(levels[0]->itemsToRemove[0]->activeSelf());
}

// The slow motion runs in real time and leaves a paused game paused: a level that starts
// with no enemy stays still under its objective panel.
TEST_F(MissionTest, TheEndSlowMotionLeavesAPausedGamePaused) {
    levelSetups = {LevelSetup{.enemies = 0}};
    openCityOfDeath();
    // With no enemies the count is already 0 at the first update, so the slow motion starts under
    // the objective panel.
    EXPECT_TRUE(levels[0]->Slomo);
    EXPECT_TRUE(log.contains(".....SlowMotion......UP"));
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // Covers both steps of 2 real seconds; the last line is logged only after the second. The
    // scale stays 0 because each step leaves a stopped clock alone.
    engine.runForRealTimeOnly(4.1);
    EXPECT_TRUE(log.contains(".....SlowMotion......MId"));
    EXPECT_TRUE(log.contains(".....SlowMotion......Down"));
    EXPECT_EQ(eng::Time::timeScale(), 0);
}

TEST_F(MissionTest, TheLastDeathSlowsTimeInTwoRealStepsEvenPastZero) {
    openCityOfDeath();
    play();
    // Below zero on purpose: a test for exactly 0 would miss this and never slow time.
    levels[0]->totalEmenies = -1;  // a grenade took the last two at once
    engine.frame();
    EXPECT_TRUE(levels[0]->Slomo);
    // The player kit eases a slowed scale back toward 1 by itself, a little each frame.
    EXPECT_LT(eng::Time::timeScale(), 0.1f);
    engine.runFor(2.05);
    // The tolerance accepts 0.007 to 0.013, which leaves room for the easing but rules out the
    // first step's 0.005.
    EXPECT_NEAR(eng::Time::timeScale(), LevelController::kSlowMotionSecondScale, 3e-3f);
}

TEST_F(MissionTest, TheRandomSetPieceShowsOneOfEachAndHidesThemWhenEnabledAgain) {
    openCityOfDeath();
    eng::SceneObject& holder = eng::SceneObject::create("Timeline");
    // Inactive while the lists are filled; otherwise onEnable() would run before there was
    // anything to hide.
    holder.setActive(false);
    TimeLineRandomScript& pieces = holder.addComponent<TimeLineRandomScript>();
    for (int i = 0; i < 3; ++i) {
        pieces.RoofAndContainer.emplace_back(&eng::SceneObject::create("Roof" + std::to_string(i)));
        auto& hostage = eng::SceneObject::create("Hostages" + std::to_string(i));
        // The script does not hide hostages, so they have to start hidden for the count of 1 to
        // hold. The roofs start visible and rely on onEnable().
        hostage.setActive(false);
        pieces.Hostages.emplace_back(&hostage);
    }
    holder.setActive(true);
    engine.frame();
    auto shown = [](const std::vector<eng::Ref<eng::SceneObject>>& list) {
        int n = 0;
        for (const auto& o : list) n += o->activeSelf();
        return n;
    };
    EXPECT_EQ(shown(pieces.RoofAndContainer), 1);
    EXPECT_EQ(shown(pieces.Hostages), 1);
    // The second enabling runs onEnable() but not start(), so the roofs are hidden and none is
    // picked: the count drops from 1 to 0.
    holder.setActive(false);
    holder.setActive(true);
    engine.frame();
    EXPECT_EQ(shown(pieces.RoofAndContainer), 0);
}

TEST_F(MissionTest, JumpTimelineMovesTheCutsceneOnTo7_56Seconds) {
    openCityOfDeath();
    eng::SceneObject& holder = eng::SceneObject::create("Director");
    eng::TimelinePlayer& director = holder.addComponent<eng::TimelinePlayer>();
    // Makes the timeline long enough to contain the target of 7.56 s.
    director.duration = 10;
    SingalsEmitterTimeline& signals = holder.addComponent<SingalsEmitterTimeline>();
    signals.director = &director;
    signals.JumpTimeline();
    EXPECT_NEAR(director.time(), 7.56, 1e-6);
}

}  // namespace
}  // namespace game::mission_test
