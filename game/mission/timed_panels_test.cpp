/*
 * Checks the timed panels while the game clock stands still. The tests build a panel inactive,
 * wire it and enable it; where a wait is involved they then advance real time alone to just before
 * and just after the moment the change is due. The fixture sets the time scale to 0 and puts it
 * back to 1 at the end, so a paused clock is not left behind for the next test.
 */
#include "game/mission/timed_panels.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "engine/ui/widgets.h"
#include "game/level/game_models.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"

namespace game {
namespace {

class TimedPanelsTest : public testing::Test {
protected:
    TimedPanelsTest() { eng::Time::setTimeScale(0); }  // the panels work while the game is paused
    ~TimedPanelsTest() override { eng::Time::setTimeScale(1); }

    // Inactive by default, so that a component's fields can be wired before its onEnable() runs.
    eng::SceneObject& panel(const std::string& name, bool active = false) {
        eng::SceneObject& object = eng::SceneObject::create(name);
        object.setActive(active);
        return object;
    }

    // Must stay above services, which takes its path: members are built in the order declared and
    // destroyed in reverse, so the folder outlives its user.
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    // At 50 frames per second a frame is 0.02 s, which is how far a wait can run past its due
    // time. The checks below keep more distance than that.
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(TimedPanelsTest, TheHandOverTakesOneRealSecondWhicheverPanelIsUnset) {
    struct Case {
        bool withWait;
        bool withShow;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        eng::SceneObject& holder = panel("Holder");
        auto& handler = holder.addComponent<PanelsDelay_Enable_Disable_Handler>();
        // Ten seconds here must make no difference: the hand-over is still expected after one.
        handler.waitTime = 10;
        if (c.withWait) handler.waitPanel = &panel("Wait");
        if (c.withShow) handler.panelToShow = &panel("Show");
        holder.setActive(true);
        if (c.withWait) {
            EXPECT_TRUE(handler.waitPanel->activeSelf());
        }
        // handOver() has already run as far as its wait, inside setActive(), and set the scale to
        // 1. The clock is then stopped again to show that the wait does not need game time.
        EXPECT_EQ(eng::Time::timeScale(), 1);
        eng::Time::setTimeScale(0);
        // 0.9 s falls short of the 1 s wait, and 0.9 + 0.2 = 1.1 s is past it.
        engine.runForRealTimeOnly(0.9);
        if (c.withShow) {
            EXPECT_FALSE(handler.panelToShow->activeSelf());
        }
        engine.runForRealTimeOnly(0.2);
        if (c.withShow) {
            EXPECT_TRUE(handler.panelToShow->activeSelf());
        }
        if (c.withWait) {
            EXPECT_FALSE(handler.waitPanel->activeSelf());
        }
    }
}

TEST_F(TimedPanelsTest, APauseScreenShowsItsPanelAtOnce) {
    eng::SceneObject& holder = panel("Holder");
    auto& handler = holder.addComponent<PanelsDelay_Enable_Disable_Handler>();
    handler.pauseScreen = true;
    handler.panelToShow = &panel("Show");
    holder.setActive(true);
    // No frame has been run: the panel must be up by the time setActive() returns.
    EXPECT_TRUE(handler.panelToShow->activeSelf());
}

TEST_F(TimedPanelsTest, TheLevelEndPanelComesAfterTheWait) {
    eng::SceneObject& holder = panel("Result");
    auto& result = holder.addComponent<DisableAfterTime>();
    result.levelEndPanel = &panel("LevelEnd");
    result.winPanel = true;
    holder.setActive(true);
    // waitTime is still 0, so a single frame is enough for the hand-over.
    engine.runForRealTimeOnly(0.02);
    EXPECT_TRUE(result.levelEndPanel->activeSelf());
    EXPECT_FALSE(holder.activeSelf());

    // The same panel is opened again with a real wait, which must count from this opening: still
    // closed at 1.9 s, open at 2.1 s. The level-end panel is hidden first because the first pass
    // left it shown.
    result.waitTime = 2;
    result.levelEndPanel->setActive(false);
    holder.setActive(true);
    engine.runForRealTimeOnly(1.9);
    EXPECT_FALSE(result.levelEndPanel->activeSelf());
    engine.runForRealTimeOnly(0.2);
    EXPECT_TRUE(result.levelEndPanel->activeSelf());
}

// In a story mission the panel takes the win flag from the mission; with no mission there is
// no win to show.
TEST_F(TimedPanelsTest, TheWinFlagComesFromTheMissionAndIsClearWithoutOne) {
    eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    selectMode(GameMode::DeadZone);
    eng::SceneObject& holder = panel("Result");
    auto& result = holder.addComponent<DisableAfterTime>();
    // Set to the opposite of what is expected, so the check fails if onEnable() does not write the
    // flag. The second half does the same with false.
    result.winPanel = true;
    holder.setActive(true);
    EXPECT_FALSE(result.winPanel);
    // Closed so that the next setActive(true) runs onEnable() again.
    holder.setActive(false);
    GameModels& mission = panel("Mission", true).addComponent<GameModels>();
    mission.isGameWin = true;
    result.winPanel = false;
    holder.setActive(true);
    EXPECT_TRUE(result.winPanel);
}

// 2.4 s in all, from 3, whatever the scene set; the first step shows what the text held.
TEST_F(TimedPanelsTest, TheCountdownsTakeTwoPointFourSecondsFromThree) {
    eng::SceneObject& holder = panel("PauseWait");
    auto& wait = holder.addComponent<DisablePauseWait>();
    wait.waitTime = 10;
    wait.waitText = &panel("Digits", true).addComponent<eng::Text>();
    wait.waitText->text = "3";
    wait.pausePanel = &panel("Pause");
    holder.setActive(true);
    // The steps fall at 0.8, 1.6 and 2.4 s. The checks come at 0.7, 0.85, 1.65, 2.35 and 2.45 s,
    // on either side of the first and last step and just after the middle one.
    engine.runForRealTimeOnly(0.7);
    EXPECT_EQ(wait.waitText->text, "3");
    engine.runForRealTimeOnly(0.15);
    EXPECT_EQ(wait.waitText->text, "2");
    engine.runForRealTimeOnly(0.8);
    EXPECT_EQ(wait.waitText->text, "1");
    engine.runForRealTimeOnly(0.7);
    EXPECT_FALSE(wait.pausePanel->activeSelf());
    engine.runForRealTimeOnly(0.1);
    EXPECT_EQ(wait.waitText->text, "0");
    EXPECT_TRUE(wait.pausePanel->activeSelf());
    EXPECT_FALSE(holder.activeSelf());

    eng::SceneObject& waves = panel("WaveWait");
    // waitText is left unset, so the count also has to run to its end with no text to write to.
    auto& between = waves.addComponent<WaitPanelforWaves>();
    waves.setActive(true);
    engine.runForRealTimeOnly(2.45);
    EXPECT_FALSE(waves.activeSelf());
    // Still 3 after the count, because the steps are subtracted for display and never stored.
    EXPECT_EQ(between.waitTime, 3);
}

}  // namespace
}  // namespace game
