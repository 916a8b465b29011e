#include "game/mission/game_play_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/audio/audio.h"
#include "game/mission/mission_test_support.h"
#include "game/mission/pickups_and_triggers.h"
#include "game/player/weapon_handler.h"
#include "game/squad/soldier_health.h"

namespace game::mission_test {
namespace {

TEST(MissionTime, ShowsMinutesAndSecondsWithTheSignKept) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {{89, "01:29"}, {0, "00:00"}, {-1, "-01:-01"}, {61, "01:01"}, {-61, "-02:-01"}};
    for (const Case& c : cases) EXPECT_EQ(formatMissionTime(c.seconds), c.shown) << c.seconds;
}

// ---- Creation, levels and the loadout ---------------------------------------------------------

TEST_F(MissionTest, OnlyTheChosenLevelWakesAndItsRecordIsTheLevelRecord) {
    openCityOfDeath(2);
    EXPECT_FALSE(mission->Levels[0]->activeSelf());
    EXPECT_TRUE(mission->Levels[1]->activeSelf());
    EXPECT_FALSE(mission->Levels[2]->activeSelf());
    EXPECT_EQ(LevelModel::instance.get(), levels[1]);
    EXPECT_EQ(GameModels::Instance.get(), mission);
    EXPECT_EQ(mission->TotalEnemy, 1);
}

TEST_F(MissionTest, AMissionTheSceneHasNoLevelForIsRefusedBackToTheMenu) {
    for (int number : {0, 4}) {
        SCOPED_TRACE(number);
        openCityOfDeath(number);
        EXPECT_FALSE(LevelModel::instance);
        EXPECT_TRUE(log.contains("mission " + std::to_string(number) + " has no level (the scene holds missions 1 to 3)"));
        EXPECT_EQ(engine.scenes().activeScene().name(), "MainMenu");
    }
}

TEST_F(MissionTest, TheStoryControllerStaysOutOfTheWayInTheWaveMode) {
    open("DeadZone", GameMode::Waves, 1);
    EXPECT_FALSE(mission->enabled());
    for (const auto& level : mission->Levels) EXPECT_FALSE(level->activeSelf());
    EXPECT_FALSE(shows(mission->objectivePanel));
}

TEST_F(MissionTest, TheLoadoutPutsTheMissionsWeaponInHandAndTheBossWeaponAfterIt) {
    struct Case {
        int mission;
        bool boss;
        int shopWeapon;
        int slot;
    } cases[] = {{1, false, 3, GamePlayController::kFirstMissionSlot},
                 {2, false, 3, 5},
                 {2, true, 3, GamePlayController::kBossWeaponSlot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        levelSetups = {LevelSetup{}, LevelSetup{.boss = c.boss}};
        store->state.currentWeapon = c.shopWeapon;
        store->UnlockWeapon(c.shopWeapon);
        openDeadZone(c.mission);
        engine.runFor(1);
        EXPECT_EQ(PlayerArsenal::instance->currentWeapon, c.slot);
    }
}

// ---- Counters, win and loss ---------------------------------------------------------------------

TEST_F(MissionTest, OneKillInCityOfDeathCountsOneAndItsLossPaysAHundred) {
    openCityOfDeath();
    play();
    mission->CalculateReward(100);
    mission->CalculateReward(100);
    engine.frame();
    EXPECT_EQ(mission->enemyCounterText->text, "1");
    player->ApplyDamage(player->hitPoints);
    engine.runFor(0.5);
    EXPECT_TRUE(shows(mission->gameOverPanel));
    EXPECT_FALSE(shows(mission->gameOverPanel2));
    EXPECT_EQ(mission->enemyKilledText->text, "2");
    EXPECT_EQ(mission->gameOverRewardText->text, "$100");
    EXPECT_EQ(mission->gameOverReasonText->text, "Player is being damaged!");
    EXPECT_EQ(gold(), 100);
}

// Cash at the top of its range stays there: a reward never wraps the balance negative.
TEST_F(MissionTest, AWinOnTheLargestBalanceKeepsIt) {
    openCityOfDeath();
    play();
    store->state.gold = std::numeric_limits<std::int32_t>::max();
    reportKill();
    engine.runFor(1.1);
    EXPECT_TRUE(shows(mission->gameWinPanel));
    EXPECT_EQ(gold(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(MissionTest, ALossOnTheLargestBalanceKeepsIt) {
    openCityOfDeath();
    play();
    store->state.gold = std::numeric_limits<std::int32_t>::max();
    mission->CalculateReward(100);
    player->ApplyDamage(player->hitPoints);
    engine.runFor(0.5);
    EXPECT_TRUE(shows(mission->gameOverPanel));
    EXPECT_EQ(gold(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(MissionTest, AWinWithNoRewardShowsNoughtAndStillSaves) {
    openCityOfDeath();
    play();
    Prefs::remove(Prefs::save);
    mission->isGameWin = true;
    engine.runFor(1.1);
    EXPECT_EQ(mission->rewardText->text, "$0");
    EXPECT_TRUE(Prefs::has(Prefs::save));
    EXPECT_TRUE(shows(mission->gameWinPanel));
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_TRUE(log.contains(".....CityOfDeath...WIN......"));
    // Said once a mission: a line every frame would grow the game's log file without end.
    EXPECT_EQ(log.count(".....CityOfDeath......"), 1);
}

TEST_F(MissionTest, AtExactlyOneHitPointTheDownPanelShowsAndADueWinStillComesFirst) {
    openCityOfDeath();
    play();
    player->hitPoints = 1;
    engine.frame();
    EXPECT_TRUE(shows(mission->gameOverPanel2));
    EXPECT_TRUE(mission->lossStarted());
    reportKill();
    engine.runFor(1.2);
    EXPECT_TRUE(shows(mission->gameWinPanel));
    EXPECT_FALSE(shows(mission->gameOverPanel));
    EXPECT_FALSE(shows(mission->gameOverPanel2));
    EXPECT_EQ(gold(), 200);
}

TEST_F(MissionTest, ALastKillAfterTheTimeRanOutStillWinsAndPays) {
    openCityOfDeath();
    play();
    mission->time = 1;
    engine.frame();
    EXPECT_TRUE(shows(mission->gameOverPanel2));
    EXPECT_EQ(mission->gameOverReasonText->text, "Time ran out!");
    reportKill();
    engine.runFor(1.2);
    EXPECT_TRUE(mission->winCredited());
    EXPECT_EQ(gold(), 200);
    EXPECT_FALSE(mission->lossSettled());
}

TEST_F(MissionTest, ASettledLossLetsNoWinFollow) {
    openCityOfDeath();
    play();
    mission->time = 1;
    engine.runFor(0.5);
    ASSERT_TRUE(mission->lossSettled());
    reportKill();
    mission->CheckGameWin();
    engine.runFor(1.2);
    EXPECT_FALSE(mission->winCredited());
    EXPECT_TRUE(shows(mission->gameOverPanel));
    EXPECT_EQ(gold(), 0);
}

TEST_F(MissionTest, AWinIsCreditedOnceAndNoLossFollowsIt) {
    openCityOfDeath();
    play();
    reportKill();
    engine.frame();
    EXPECT_TRUE(mission->winCredited());
    mission->isGameWin = true;  // a second last kill 0.2 s later
    engine.runFor(0.2);
    mission->CheckGameWin();
    player->ApplyDamage(player->hitPoints);
    mission->CheckGameOver();
    engine.runFor(1.2);
    EXPECT_EQ(gold(), 200);
    EXPECT_TRUE(shows(mission->gameWinPanel));
    EXPECT_FALSE(shows(mission->gameOverPanel));
}

// The flag stays armed from an earlier kill, so the last death wins in its own frame, a frame
// before its second report.
TEST_F(MissionTest, TheLastKillsSecondReportIsPaidAfterTheWinItMade) {
    openCityOfDeath();
    play();
    mission->isGameWin = true;
    mission->CalculateReward(100);
    mission->CheckGameWin();
    EXPECT_EQ(gold(), 100);
    mission->CalculateReward(100);
    engine.frame();
    EXPECT_EQ(gold(), 200);
    EXPECT_EQ(mission->rewardText->text, "$200");
    engine.runFor(1.1);
    EXPECT_EQ(gold(), 200);
}

TEST_F(MissionTest, WinningAtTheFrontierOpensTheNextMissionAndTheLastHidesNext) {
    struct Case {
        int mission;
        int frontier;
        int frontierAfter;
        bool nextShown;
    } cases[] = {{1, 2, 2, true}, {2, 2, 3, true}, {3, 3, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        Prefs::set(Prefs::currentlevel_CityofDeath, c.frontier);
        openCityOfDeath(c.mission);
        play();
        mission->isGameWin = true;
        engine.runFor(1.1);
        EXPECT_EQ(Prefs::get(Prefs::currentlevel_CityofDeath), c.frontierAfter);
        EXPECT_EQ(mission->nextButton->gameObject().activeSelf(), c.nextShown);
        eng::Time::setTimeScale(1);
    }
}

// Taken literally, the first death's armed flag would block the loss and freeze the counter
// for the rest of the mission; it blocks only while the win is due.
TEST_F(MissionTest, AnArmedFlagBlocksTheLossAndTheCounterOnlyWhileAWinIsDue) {
    openDeadZone(2);
    play();
    squad->activeEnemies = 2;
    squad->KilledEnemies = 1;
    mission->isGameWin = true;
    engine.frame();
    EXPECT_EQ(mission->enemyCounterText->text, "1");
    squad->KilledEnemies = 2;
    engine.frame();
    EXPECT_EQ(mission->enemyCounterText->text, "2");
    player->hitPoints = 5;
    mission->CheckGameOver();
    EXPECT_TRUE(mission->lossStarted());
}

TEST_F(MissionTest, ADeadZoneMissionOtherThanTwoAndFiveGoesOnToOneDeathMatchPhaseAtATime) {
    openDeadZone(1);
    play();
    squad->activeEnemies = 0;
    mission->isGameWin = true;
    engine.frame();
    EXPECT_TRUE(mission->tdmRunning());
    EXPECT_FALSE(mission->winCredited());
    engine.runFor(2.1);
    EXPECT_TRUE(shows(mission->TDMCanvas));
    engine.runFor(3.1);
    EXPECT_FALSE(shows(mission->TDMCanvas));
    EXPECT_FALSE(shows(mission->TDMSpawner));
    engine.runFor(0.5);
    EXPECT_TRUE(shows(mission->TDMSpawner));
    // The spawner brought no enemy: the next phase starts, its banner at its authored size.
    engine.runFor(2.1);
    EXPECT_TRUE(shows(mission->TDMCanvas));
    EXPECT_EQ(mission->TDMCanvas->transform().localScale(), eng::Vec3(1));
    // Won in the first frame in which the count reaches 0.
    mission->TDM_Count = 0;
    engine.frame();
    EXPECT_TRUE(mission->winCredited());
}

// A phase that brought enemies is the last while they stand: no banner comes back over the
// fight, and a win that falls while a banner shows takes the banner away with it.
TEST_F(MissionTest, ADeathMatchPhaseWithEnemiesStandingIsNotRepeatedAndTheWinTakesItsBanner) {
    openDeadZone(1);
    play();
    eng::SceneObject& soldier = eng::SceneObject::create("PhaseSoldier");
    soldier.transform().setParent(&mission->TDMSpawner->transform());
    soldier.addComponent<Enemy>();
    squad->activeEnemies = 0;
    mission->isGameWin = true;
    engine.runFor(5.7);
    ASSERT_TRUE(shows(mission->TDMSpawner));
    engine.runFor(6);
    EXPECT_FALSE(mission->tdmRunning());
    EXPECT_FALSE(shows(mission->TDMCanvas));

    eng::destroy(&soldier);
    engine.frame();
    engine.runFor(2.1);
    ASSERT_TRUE(shows(mission->TDMCanvas)) << "the phase brought no one left standing: the next may come";
    mission->TDM_Count = 0;
    ASSERT_TRUE(engine.runUntil([&] { return shows(mission->gameWinPanel); }, 10));
    EXPECT_FALSE(shows(mission->TDMCanvas));
}

// The death match's course does not hang on which Dead Zone mission was played last.
TEST_F(MissionTest, TheDeathMatchGoesOnToItsPhaseAfterDeadZoneMissionTwo) {
    MapManager::Mission_number_DeadZone = 2;
    levelSetups.clear();  // one level, always shown: no level list
    open("Death_Match", GameMode::DeathMatch, 1);
    play();
    squad->activeEnemies = 0;
    mission->isGameWin = true;
    engine.frame();
    EXPECT_TRUE(mission->tdmRunning());
    EXPECT_FALSE(mission->winCredited());
}

TEST_F(MissionTest, TheClockShowsTheScenesTimeFromTheFirstFrame) {
    openDeadZone(1);
    EXPECT_EQ(mission->timeText->text, "01:30");
}

TEST_F(MissionTest, DeadZoneMissionTwoIsWonWhenTheSquadIsClear) {
    openDeadZone(2);
    play();
    squad->activeEnemies = 1;
    mission->isGameWin = true;
    engine.frame();
    EXPECT_FALSE(mission->winCredited());
    squad->activeEnemies = 0;
    engine.frame();
    EXPECT_TRUE(mission->winCredited());
    EXPECT_FALSE(mission->tdmRunning());
}

TEST_F(MissionTest, TheRefillPromptComesOnceBetweenAHundredAndTwoHundred) {
    openCityOfDeath();
    play();
    EXPECT_FALSE(shows(mission->refillHealthPanel));
    player->hitPoints = 200;
    engine.frame();
    EXPECT_FALSE(shows(mission->refillHealthPanel));
    player->hitPoints = 150;
    engine.frame();
    EXPECT_TRUE(shows(mission->refillHealthPanel));
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_EQ(mission->healthSlider->value(), 150);
}

TEST_F(MissionTest, TheClockTicksOnceASecondAfterOkayAndTwiceAsFastAfterASecondOkay) {
    openCityOfDeath();
    play();
    engine.runFor(1.01);
    EXPECT_EQ(mission->timeText->text, "01:29");
    mission->OnOkayButton();
    engine.runFor(2);
    EXPECT_EQ(mission->time, 85);
}

TEST_F(MissionTest, AutoFireHasOneStateThatTheTickAndTheFireButtonFollow) {
    openCityOfDeath();
    EXPECT_TRUE(store->AutoShootEnabled);  // the scene's tick was hidden
    EXPECT_TRUE(shows(mission->tickImage));
    EXPECT_FALSE(shows(mission->FireBtn));
    mission->AutoShoot();
    EXPECT_FALSE(store->AutoShootEnabled);
    EXPECT_FALSE(shows(mission->tickImage));
    EXPECT_TRUE(shows(mission->FireBtn));
}

// On a phone the game stands still under a full-screen ad; here it must be held still.
TEST_F(MissionTest, ScaledTimeStandsStillUnderAFullScreenAdAndComesBackAfter) {
    startAds();
    openCityOfDeath();
    play();
    Ads_Calling_Helper::ShowInterstitialStart();
    ASSERT_TRUE(engine.runUntil([&] { return network.showingFullScreen().has_value(); }, 5));
    engine.frame();
    const float before = mission->time;
    EXPECT_EQ(eng::Time::timeScale(), 0);
    engine.runFor(3);
    EXPECT_EQ(mission->time, before);
    ASSERT_TRUE(engine.runUntil([&] { return !network.showingFullScreen().has_value(); }, 10));
    engine.frame();
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

}  // namespace
}  // namespace game::mission_test

namespace game::mission_test {
namespace {

// The squad kit's soldiers pay and count as enemy damage makes it, and the spawner alone
// announces them; a lull between squads is no win.
TEST_F(MissionTest, SquadSoldiersPayAndCountLikeTheOthersAndALullIsNoWin) {
    openDeadZone(2);
    play();
    levels[1]->totalEmenies = 4;
    squad->totalSoldiers = 4;
    squad->squadSize = 2;
    squad->reinforceAt = 0;
    squad->soldierTemplate = "SquadSoldier";
    engine.frame();
    ASSERT_EQ(squad->spawnedSoldiers(), 2);
    std::vector<SoldierHealth*> first;
    for (eng::SceneObject* o : eng::SceneObject::findAllWithTag("Flesh/BadNPC"))
        first.push_back(o->getComponent<SoldierHealth>());
    ASSERT_EQ(first.size(), 2u);
    first[0]->ApplyDamage(10000, {0, 0, 0});
    EXPECT_EQ(mission->reward, 100);
    engine.frame();
    EXPECT_EQ(mission->reward, 200);
    EXPECT_EQ(mission->enemyDead, 2);
    EXPECT_EQ(levels[1]->totalEmenies, 3);
    first[1]->ApplyDamage(10000, {0, 0, 0});
    EXPECT_EQ(squad->activeEnemies, 0);
    engine.runFor(0.6);  // the spawner's feedback arms the win check
    EXPECT_FALSE(mission->winCredited());
    EXPECT_EQ(mission->enemyCounterText->text, "2");
}

}  // namespace
}  // namespace game::mission_test

namespace game::mission_test {
namespace {

// Enemy damage and the squad spawner show a kill label and leave it up; it goes after its moment.
TEST_F(MissionTest, AKillLabelHidesAgainAfterItsMoment) {
    openCityOfDeath();
    play();
    mission->onekillText->setActive(true);
    engine.runFor(1.4);
    EXPECT_TRUE(shows(mission->onekillText));
    engine.runFor(0.2);
    EXPECT_FALSE(shows(mission->onekillText));
}

// The win panel stops time: a label shown by the last kill would otherwise stay over it.
TEST_F(MissionTest, TheWinPanelTakesTheKillLabelsWithIt) {
    openCityOfDeath();
    play();
    mission->onekillText->setActive(true);
    mission->isGameWin = true;
    for (eng::SceneObject* o : eng::SceneObject::findAllWithTag("Flesh/BadNPC")) eng::destroy(o);
    ASSERT_TRUE(engine.runUntil([&] { return shows(mission->gameWinPanel); }, 10));
    EXPECT_FALSE(shows(mission->onekillText));
}

}  // namespace
}  // namespace game::mission_test
