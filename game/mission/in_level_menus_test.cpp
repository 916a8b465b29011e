/*
 * Calls the handlers behind the in-mission buttons directly, then reads back which panels show,
 * the time scale, the audio listener and the saved state. Each test opens the mission scene first,
 * which comes up with the objective panel showing and time at 0, so a test about the fight itself
 * follows with play(). Time then moves with the engine's run calls, or with runForRealTimeOnly()
 * where a wait has to pass while the mission stands still.
 */
#include <gtest/gtest.h>

#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "game/mission/mission_test_support.h"
#include "kits/loading_screen/loading_screen.h"

namespace game::mission_test {
namespace {

// Counts its object's showings and hidings, as the analytics hooks of a panel would fire.
class PanelWatch : public eng::Component {
public:
    int shown = 0;
    int hidden = 0;
    void onEnable() override { ++shown; }
    void onDisable() override { ++hidden; }
};

TEST_F(MissionTest, PauseAndResumeStopAndRestartTimeAndTheListener) {
    openCityOfDeath();
    play();
    mission->OnPauseButton();
    EXPECT_TRUE(shows(mission->pausePanel));
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_TRUE(eng::AudioListener::paused());
    mission->OnResumeButton();
    EXPECT_FALSE(shows(mission->pausePanel));
    EXPECT_TRUE(shows(mission->gamePlayPanel));
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(eng::AudioListener::paused());
}

// Over the objective panel the clock would never start; over an end panel or the prompt,
// Resume would lose that panel.
TEST_F(MissionTest, PauseActsOnlyDuringPlay) {
    openCityOfDeath();
    ASSERT_TRUE(shows(mission->objectivePanel));
    mission->OnPauseButton();
    EXPECT_FALSE(shows(mission->pausePanel));
    EXPECT_TRUE(shows(mission->objectivePanel));
    play();
    // Switched on directly instead of by lowering health. Play has begun by now, so the prompt
    // alone has to make the second pause be refused.
    mission->refillHealthPanel->setActive(true);
    mission->OnPauseButton();
    EXPECT_FALSE(shows(mission->pausePanel));
    EXPECT_TRUE(shows(mission->refillHealthPanel));
}

TEST_F(MissionTest, APanelAlreadyShowingIsNotHiddenAndShownAgain) {
    openCityOfDeath();
    play();
    // The pause panel is inactive at this point, so both counters begin at 0. The first
    // EnablePanel() makes shown 1; a second one that switched the panel off and on would end with
    // shown 2 and hidden 1.
    PanelWatch& watch = mission->pausePanel->addComponent<PanelWatch>();
    mission->EnablePanel(mission->pausePanel.get());
    mission->EnablePanel(mission->pausePanel.get());
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.hidden, 0);
}

TEST_F(MissionTest, OkayTweensTheObjectivePanelAwayAndItComesBackAtItsSize) {
    openCityOfDeath();
    play();
    // Enough game time for the closing tween to reach size 0. ShowObjectivePanel() has to put the
    // scale back to 1 as well, or the panel would be active yet too small to see.
    engine.runFor(0.2);
    EXPECT_EQ(mission->objectivePanel->transform().localScale(), eng::Vec3(0));
    mission->ShowObjectivePanel();
    EXPECT_TRUE(shows(mission->objectivePanel));
    EXPECT_EQ(mission->objectivePanel->transform().localScale(), eng::Vec3(1));
    EXPECT_EQ(eng::Time::timeScale(), 0);
}

// Restart and Home wait 6 s of real time while the mission stands still: nothing of the
// mission happens meanwhile, and a second press changes nothing.
TEST_F(MissionTest, HomeLeavesInRealTimeWithTheMissionStopped) {
    openCityOfDeath();
    play();
    // Stopped first, so that the scale of 1 expected below can only come from Home itself.
    eng::Time::setTimeScale(0);
    mission->OnHomeButton();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_TRUE(shows(mission->loadingPanel));
    EXPECT_TRUE(mission->leaving());
    EXPECT_FALSE(mission->isInvoking("Timer"));
    // Neither press may replace the pending Home: the scene reached at the end is still the main
    // menu.
    mission->OnRestartButton();
    mission->OnHomeButton();
    // A deadly hit, an empty clock and a kill arrive while leaving. None may start a loss, credit
    // a win or pay gold.
    player->ApplyDamage(player->hitPoints);
    mission->time = 0;
    reportKill();
    // Brackets Home's wait: still the mission after 4.9 real seconds, the main menu after 5.1.
    engine.runForRealTimeOnly(4.9);
    EXPECT_EQ(engine.scenes().activeScene().name(), "CityOfDeath");
    EXPECT_FALSE(shows(mission->gameOverPanel2));
    EXPECT_FALSE(mission->lossStarted());
    EXPECT_FALSE(mission->winCredited());
    engine.runForRealTimeOnly(0.2);
    EXPECT_EQ(engine.scenes().activeScene().name(), "MainMenu");
    EXPECT_EQ(gold(), 0);
}

TEST_F(MissionTest, RestartLoadsTheMissionAgainAfterSixRealSeconds) {
    openCityOfDeath(2);
    play();
    mission->OnRestartButton();
    // With time stopped after the press, a wait counted in game time would never end, so only a
    // real-time one can pass this test.
    eng::Time::setTimeScale(0);
    engine.runForRealTimeOnly(5.9);
    EXPECT_TRUE(mission);
    engine.runForRealTimeOnly(0.2);
    EXPECT_EQ(engine.scenes().activeScene().name(), "CityOfDeath");
    EXPECT_EQ(MapManager::mission_number_CityofDeath, 2);
}

TEST_F(MissionTest, NextPlaysTheNextMissionThroughTheLoadingScreen) {
    openCityOfDeath(1);
    play();
    // Arms the win directly, without kills. The win panel follows within 1.1 s of play.
    mission->isGameWin = true;
    engine.runFor(1.1);
    ASSERT_TRUE(shows(mission->gameWinPanel));
    mission->ON_Level_next_Button();
    // A second press while the next mission loads must not count again: the number goes from 1 to
    // 2, not to 3.
    mission->ON_Level_next_Button();
    EXPECT_EQ(MapManager::mission_number_CityofDeath, 2);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_TRUE(loading_screen::LoadingScreen::Instance && loading_screen::LoadingScreen::Instance->isLoading());
    // A handle to the old controller, taken before its scene goes. It turns null when that
    // controller is destroyed, which marks the change of scene; one more frame lets the new scene
    // set GameModels::Instance.
    const eng::Ref<GameModels> left = GameModels::Instance;
    ASSERT_TRUE(engine.runUntil([&] { return !left; }, 5));
    engine.frame();
    ASSERT_TRUE(GameModels::Instance);
    EXPECT_EQ(LevelModel::instance->gameObject().name(), "Level2");
}

TEST_F(MissionTest, TheTutorialTurnsItsPagesAndStartsWithTheObjective) {
    openCityOfDeath();
    mission->tutorialPanel->setActive(true);
    // Three pages with the first one showing. The first Next reaches page 1, the second reaches
    // page 2, the last, and brings up the start button; the third has nowhere to go and leaves the
    // index at 2.
    for (int i = 0; i < 3; ++i) {
        auto& page = eng::SceneObject::create("Page" + std::to_string(i));
        page.setActive(i == 0);
        mission->tutorialImages.emplace_back(&page);
    }
    mission->startButton = &eng::SceneObject::create("Start").addComponent<eng::Button>();
    mission->startButton->gameObject().setActive(false);
    mission->OnNextButton();
    EXPECT_FALSE(mission->startButton->gameObject().activeSelf());
    mission->OnNextButton();
    EXPECT_TRUE(mission->tutorialImages[2]->activeSelf());
    EXPECT_TRUE(mission->startButton->gameObject().activeSelf());
    mission->OnNextButton();
    EXPECT_EQ(mission->tutorialIndex, 2);
    mission->OnStartButton();
    EXPECT_TRUE(store->state.isTutorialWatched);
    EXPECT_FALSE(shows(mission->tutorialPanel));
    EXPECT_TRUE(shows(mission->objectivePanel));
}

TEST_F(MissionTest, RatingRecordsItBeforeTheStorePageAndLaterOpensTheWinPanelOnlyAfterAWin) {
    openCityOfDeath();
    play();
    mission->rateUsPanel->setActive(true);
    // No win yet: Later only closes the prompt, and the mission clock keeps running.
    mission->OnLaterButton();
    engine.runFor(0.4);
    EXPECT_FALSE(shows(mission->gameWinPanel));
    EXPECT_FALSE(shows(mission->rateUsPanel));
    EXPECT_TRUE(mission->isInvoking("Timer"));

    // After a reported kill and one frame, closing the same prompt leads to the win panel within
    // the same 0.4 s.
    reportKill();
    engine.frame();
    mission->rateUsPanel->setActive(true);
    mission->OnRateButton();
    EXPECT_TRUE(store->state.isRated);
    EXPECT_EQ(services.application().openedUrls().back(),
              "https://play.google.com/store/apps/details?id=" + services.application().identifier());
    engine.runFor(0.4);
    EXPECT_TRUE(shows(mission->gameWinPanel));
}

TEST_F(MissionTest, TheSensitivitySliderIsStoredAndTheCanvasModesSwitchTheCrossHair) {
    openCityOfDeath();
    mission->OnMouseSensitivitySlider(2.5f);
    EXPECT_EQ(store->state.mouseSensitivity, 2.5f);
    mission->ChangeCanvasToOverlay();
    EXPECT_EQ(mission->crossHair->transform().localScale(), eng::Vec3(2));
    // Camera mode hides the cross hair by scaling it to 0, where overlay mode doubles its size.
    mission->ChangeCanvasToCamera();
    EXPECT_EQ(mission->crossHair->transform().localScale(), eng::Vec3(0));
}

}  // namespace
}  // namespace game::mission_test
