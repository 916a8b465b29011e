/*
 * Checks the exact event names the listener sends, where their numbers come from, and what happens
 * to events raised before the service is ready. The fixture supplies the engine and the SDK; the
 * helpers here add a profile, make a listener and call its operations by their reflected names.
 * Order matters: the bootstrap has to be ready before a screen event can arrive, and the profile
 * and mission numbers have to be set before the listener is made, because it reads them on being
 * enabled.
 */
#include "game/analytics/analytics_listener.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/reflection.h"
#include "game/analytics/analytics_test_fixture.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

// ---- The listener -------------------------------------------------------------------------

class ListenerTest : public AnalyticsTest {
protected:
    // A profile whose selected mode is `mode`, as the start-up scene's store holds it.
    void selectMode(int mode) {
        // The store is made once and then reused, so a test can call this again to change the
        // selection under a living listener.
        if (!SaveManager::Instance) eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        SaveManager::Instance->state.currentMission = mode;
    }

    AnalyticsListener& makeListener(int modeIndex = 0) {
        // Adding the component already enables it, so the level index is read on this line. The
        // mode index can be set afterwards because enabling does not touch it and names are built
        // at the time of the call.
        AnalyticsListener& listener = eng::SceneObject::create("Analytics").addComponent<AnalyticsListener>();
        listener.currentModeIndex = modeIndex;
        return listener;
    }

    // The name the operation sent, or "" when it sent nothing.
    std::string sendsOf(AnalyticsListener& listener, const std::string& method) {
        std::size_t before = sent().size();
        std::string error;
        // The call goes by name and without an argument, which also checks that the method is
        // registered in reflect. ImpressionRecord takes a value and is called directly instead.
        EXPECT_TRUE(eng::callMethod(listener, method, nullptr, error)) << error;
        // Exactly one new event counts. A call that sends two also yields "", so a double send
        // fails the comparison just as a dropped event does.
        return sent().size() == before + 1 ? sent().back().name : std::string();
    }
};

struct MissionCase {
    int mode;           // the profile's currentMission
    int missionOfMode;  // that mode's mission number
    int modeIndex;      // the listener's currentModeIndex
    const char* method;
    const char* name;
};

// GoogleTest finds this overload by argument type and uses it to show a failing row by its event
// name instead of its raw bytes.
void PrintTo(const MissionCase& c, std::ostream* out) {
    *out << c.name;
}

class ListenerNames : public ListenerTest, public testing::WithParamInterface<MissionCase> {};

TEST_P(ListenerNames, CarryTheModeAndTheMissionOfTheSelectedMode) {
    // Must come first: without a ready service the screen events are dropped and every row would
    // compare against "".
    readyBootstrap();
    // Each mode gets a different number, so reading the wrong mode's mission shows up in the name.
    MapManager::Mission_number_DeadZone = 3;
    MapManager::mission_number_CityofDeath = 4;
    MapManager::mission_number_waves = 6;
    MapManager::death_match = 1;
    selectMode(GetParam().mode);
    AnalyticsListener& listener = makeListener(GetParam().modeIndex);
    EXPECT_EQ(sendsOf(listener, GetParam().method), GetParam().name);
}

// In every row the profile's mode differs from the listener's mode index, which tells the two
// sources apart: profile mode 1 supplies mission 4 while index 2 supplies "Mode_2". The row with
// -1 shows that the index is not limited.
INSTANTIATE_TEST_SUITE_P(
    Table, ListenerNames,
    testing::Values(MissionCase{1, 4, 2, "Pause_Panel_Opened", "Mode_2_Level_No_4_Paused"},
                    MissionCase{0, 3, 1, "GamePlay_Scene_Opened", "Mode_1_Level_No_3_Gmeplay_Started"},
                    MissionCase{2, 6, 1, "GamePlay_Scene_Closed", "Mode_1_Level_No_6_Gameplay_closed"},
                    MissionCase{3, 1, 0, "Pause_Panel_Closed", "Mode_0_Level_No_1_Paused_Closed"},
                    MissionCase{1, 4, 2, "LevelComplete_Panel_Opened", "Mode_2_Level_No_4_Completed"},
                    MissionCase{1, 4, 2, "LevelComplete_Panel_Closed",
                                "Mode_2_Level_No_4_Complete_Panel_Close"},
                    MissionCase{1, 4, 2, "LevelFailed_Panel_Opened", "Mode_2_Level_No_4_Failed"},
                    MissionCase{1, 4, 2, "LevelFailed_Panel_Closed", "Mode_2_Level_No_4_Fail_Panel_Close"},
                    MissionCase{0, 3, -1, "LevelSelectionOpen", "Mode_-1_LevelSelection_Screen_Opened"},
                    MissionCase{0, 3, 2, "LevelSelectionClose", "Mode_2_LevelSelection_Screen_Closed"},
                    MissionCase{0, 3, 1, "Exit_Panel_Yes_BtnClick", "GameExit_3Level"},
                    MissionCase{0, 3, 1, "Exit_Panel_No_BtnClick", "GameExit_3Level"}));

// The names dashboards read, misspellings and mixed case included.
TEST_F(ListenerTest, FixedNamesAreTheDashboardsOwn) {
    readyBootstrap();
    AnalyticsListener& listener = makeListener();
    const std::pair<const char*, const char*> kNames[] = {
        {"UserConsent_Panel_Opened", "UserConsent_Panel_Opened"},
        {"UserConsent_Panel_Closed", "UserConsent_Panel_Closed"},
        {"UserConsentYes_BtnClick", "UserConsent_Panel_Yes_BtnClick"},
        {"UserConsentNo_BtnClick", "UserConsent_Panel_No_BtnClick"},
        {"MoreApps_BtnClick", "MainMenu_MoreApps_BtnClick"},
        {"RateUs_BtnClick", "MainMenu_RateUs_BtnClick"},
        {"PrivacyBtnClick", "MainMenu_PrivacyPlcy_BtnClick"},
        {"MenuScreenOpen", "MainMenu_Screen_Opened"},
        {"MenuScreenClose", "MainMenu_Screen_Closed"},
        {"Exit_Panel_Opened", "MainMenu_Exit_Panel_Opened"},
        {"Exit_Panel_Closed", "MainMenu_Exit_Panel_Closed"},
        {"GunSelectionOpen", "GunSelection_Screen_Opened"},
        {"GunSelectionClose", "GunSelection_Screen_Closed"},
        {"ModeSelectionOpen", "ModeSelection_Screen_Opened"},
        {"ModeSelectionClose", "ModeSelection_Screen_Closed"},
        {"Training_Scene_Opened", "Training_Mode_Started"},
        {"Training_Scene_Closed", "Training_Mode_closed"},
        {"TrainingMode_Pause_Panel_Opened", "Training_Mode_Pause_Panel_Opened"},
        {"TrainingMode_Pause_Panel_Closed", "Training_Mode_Pause_Panel_Closed"},
        {"TrainingMode_Complete_Panel_Opened", "Training_Mode_Complete_Panel_Opened"},
        {"TrainingMode_Complete_Panel_Closed", "Training_Mode_Complete_Panel_Closed"},
        {"AdImpression", "ad_impression"},
        {"AdClicked", "ad_click"},
    };
    // One listener serves all rows, since sendsOf compares the count before and after each call
    // and earlier events do not disturb it.
    for (const auto& [method, name] : kNames) EXPECT_EQ(sendsOf(listener, method), name) << method;
}

TEST_F(ListenerTest, AnUnknownModeLeavesTheLevelIndexAsItWas) {
    MapManager::Mission_number_DeadZone = 3;
    selectMode(0);
    AnalyticsListener& listener = makeListener();
    EXPECT_EQ(listener.currentLevelIndex, 3);
    selectMode(5);
    // Mode 0's number changes while mode 5 is selected, so a wrong fallback to mode 0 would give 8
    // instead of the 3 expected below.
    MapManager::Mission_number_DeadZone = 8;
    // Off and on again is what makes the listener read the selection a second time.
    listener.setEnabled(false);
    listener.setEnabled(true);
    EXPECT_EQ(listener.currentLevelIndex, 3);
    // A known mode is read afresh at every enabling.
    selectMode(0);
    listener.setEnabled(false);
    listener.setEnabled(true);
    EXPECT_EQ(listener.currentLevelIndex, 8);
}

TEST_F(ListenerTest, BeforeReadinessScreenEventsAreDroppedAndAdEventsQueued) {
    AnalyticsListener& listener = makeListener();
    listener.MenuScreenOpen();
    listener.ImpressionRecord("banner");
    listener.Pause_Panel_Opened();
    // Only the ad event is waiting; the menu and pause events raised around it left no trace.
    EXPECT_EQ(AnalyticsBootstrap::instance->logEvents, (std::deque<std::string>{"user_watched_banner_ad"}));
    readyBootstrap();
    engine.runFor(1);
    // The whole list is compared, so a dropped event that surfaced late would fail here. The login
    // event comes ahead of the queued one.
    EXPECT_EQ(sentNames(), (std::vector<std::string>{analytics::kEventLogin, "user_watched_banner_ad"}));
}

TEST_F(ListenerTest, InstanceIsTheListenerMadeLast) {
    makeListener();
    AnalyticsListener& second = makeListener();
    EXPECT_EQ(AnalyticsListener::Instance, &second);
}

}  // namespace
}  // namespace game
