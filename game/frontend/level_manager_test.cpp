/*
 * Tests the mission lists in two layers. The table tests call the static lock and scroll functions
 * on bare buttons, with no profile involved. The others switch a real list object on, with
 * preferences in a scratch folder, and check the keys, buttons, gold text and scroll bar that
 * result. Both describe a whole list as one short string, so a wrong badge on any button shows up
 * in the comparison.
 */
#include "game/frontend/level_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

// A mission button as the lists hold them: children marker, lock badge, video badge.
eng::Button& makeMissionButton(int mission) {
    eng::SceneObject& object = eng::SceneObject::create("Mission" + std::to_string(mission));
    // The order matters: the list code finds these children by position, not by name.
    for (const char* child : {"Current", "Lock", "Video"}) {
        eng::SceneObject::create(child).transform().setParent(&object.transform());
    }
    return object.addComponent<eng::Button>();
}

std::vector<eng::Ref<eng::Button>> makeList(int count) {
    std::vector<eng::Ref<eng::Button>> list;
    for (int mission = 1; mission <= count; ++mission) list.emplace_back(makeMissionButton(mission));
    return list;
}

bool childActive(const eng::Button& button, int child) {
    return button.transform().child(child).gameObject().activeSelf();
}

// One word per button: "o" open or "x" locked ("?" when the lock badge and the click
// handling disagree), then "*" for the current-mission marker and "+" for the video badge.
std::string describe(const std::vector<eng::Ref<eng::Button>>& list) {
    std::string out;
    for (const eng::Ref<eng::Button>& button : list) {
        if (!out.empty()) out += ' ';
        const bool locked = childActive(*button, 1);
        // A locked button must have its badge on and not be interactable, an open one the reverse.
        // Any other pairing prints "?", which no expected string contains.
        out += locked == !button->interactable ? (locked ? "x" : "o") : "?";
        if (childActive(*button, 0)) out += '*';
        if (childActive(*button, 2)) out += '+';
    }
    return out;
}

// One row: the progress and list length going in, the described list and the scroll value coming
// out.
struct LockCase {
    int progress;
    int buttons;
    const char* expected;
    float scroll;
};

class LevelManagerTables : public testing::TestWithParam<LockCase> {
protected:
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_P(LevelManagerTables, OpensMissionsUpToTheProgressAndOffersTheNextOneByVideo) {
    const LockCase& c = GetParam();
    std::vector<eng::Ref<eng::Button>> list = makeList(c.buttons);
    Level_manager::applyLocks(list, c.progress);
    EXPECT_EQ(describe(list), c.expected);
    EXPECT_EQ(Level_manager::scrollValueFor(c.progress, list.size()), c.scroll);
}

// At 4 of 4 the last mission has the marker and nothing is left to offer by video. In the last row
// no mission equals the progress, so there is no marker either, and 2147483647 / 3 gives the whole
// quotient 715827882.
INSTANTIATE_TEST_SUITE_P(Progress, LevelManagerTables,
                         testing::Values(LockCase{1, 4, "o* x+ x x", 0},
                                         LockCase{3, 10, "o o o* x+ x x x x x x", 0},
                                         LockCase{3, 20, "o o o* x+ x x x x x x x x x x x x x x x x", 0},
                                         LockCase{4, 4, "o o o o*", 1}, LockCase{0, 0, "", 0},
                                         // A stored progress at the integer limit opens every mission.
                                         LockCase{2147483647, 3, "o o o", 715827882.f}));

// A second pass at a higher progress clears what the first one showed.
TEST_F(LevelManagerTables, AHigherProgressMovesTheMarkerAndTheVideoBadge) {
    // The same buttons go through both passes, so mission 2 must lose its marker and mission 3 its
    // video badge and lock.
    std::vector<eng::Ref<eng::Button>> list = makeList(5);
    Level_manager::applyLocks(list, 2);
    Level_manager::applyLocks(list, 4);
    EXPECT_EQ(describe(list), "o o o o* x+");
}

class LevelManagerTest : public testing::Test {
protected:
    LevelManagerTest() {
        eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
        eng::SceneObject& canvas = eng::SceneObject::create("Canvas");
        scrollBar = &canvas.addComponent<eng::Scrollbar>();
        gold = &canvas.addComponent<eng::Text>();
        list = &eng::SceneObject::create("List");
        // Switched off before the component is added, so onEnable() waits for show(), when the
        // fields are set and the test has prepared its profile.
        list->setActive(false);
        manager = &list->addComponent<Level_manager>();
        manager->levelScrollBar = scrollBar;
        manager->goldText = gold;
        manager->levels_italy = makeList(5);
        manager->levels_aztech = makeList(4);
    }
    // Switching off first makes this count as a new showing even when the list is already on, so
    // onEnable() runs at each call.
    void show() {
        list->setActive(false);
        list->setActive(true);
    }
    SaveState& profile() { return SaveManager::Instance->state; }

    // The services take their path from this folder, so it has to be declared first and outlives
    // them. A new one for each test means the preferences start unset.
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    eng::Scrollbar* scrollBar;
    eng::Text* gold;
    eng::SceneObject* list;
    Level_manager* manager;
};

TEST_F(LevelManagerTest, FirstShowingOpensMissionOneOfBothModes) {
    // Set before the showing, because the gold text is written only during a refresh.
    profile().gold = 1250;
    show();
    EXPECT_EQ(Prefs::get(Prefs::firsttime), 1);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_DeadZone), 1);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_CityofDeath), 1);
    EXPECT_EQ(describe(manager->levels_italy), "o* x+ x x x");
    EXPECT_EQ(describe(manager->levels_aztech), "o* x+ x x");
    EXPECT_EQ(gold->text, "1250");
}

TEST_F(LevelManagerTest, LaterShowingsKeepTheProgressAndScrollTheModesList) {
    // Marks the first showing as done; without it onEnable() would put both progress keys back to
    // 1.
    Prefs::set(Prefs::firsttime, 1);
    Prefs::set(Prefs::currentlevel_DeadZone, 2);
    Prefs::set(Prefs::currentlevel_CityofDeath, 4);
    // Mode 1 is CityOfDeath, whose progress of 4 on four buttons gives a scroll value of 1.
    // DeadZone's 2 of 5 would give 0, so the check tells the two lists apart.
    profile().currentMission = 1;
    show();
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_DeadZone), 2);
    EXPECT_EQ(describe(manager->levels_italy), "o o* x+ x x");
    EXPECT_EQ(describe(manager->levels_aztech), "o o o o*");
    EXPECT_EQ(scrollBar->value(), 1);  // CityOfDeath's list, at its end

    // Another mode leaves the bar where it is.
    scrollBar->setValue(0.5f);
    // Mode 2 is neither story mode, so the 0.5 set above must survive the next showing.
    profile().currentMission = 2;
    show();
    EXPECT_EQ(scrollBar->value(), 0.5f);
}

TEST_F(LevelManagerTest, TestBuildOpensTwentyMissionsAtEveryShowing) {
    SaveManager::Instance->TestApk = true;
    show();
    // Lowers the progress between showings to prove that the second one raises it to 20 again.
    Prefs::set(Prefs::currentlevel_DeadZone, 3);
    show();
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_DeadZone), 20);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_CityofDeath), 20);
    // No marker appears, since mission 20 lies past the end of a list of five.
    EXPECT_EQ(describe(manager->levels_italy), "o o o o o");
}

// The mode selected when the reward arrives, and the progress each key must hold afterwards.
struct RewardCase {
    int mode;
    int deadZone;
    int cityOfDeath;
};

class LevelManagerReward : public LevelManagerTest, public testing::WithParamInterface<RewardCase> {};

TEST_P(LevelManagerReward, VideoRewardStoresTheMissionForTheCurrentStoryModeOnly) {
    const RewardCase& c = GetParam();
    show();
    profile().currentMission = c.mode;
    // Stops time first, so that the later check for 1 proves the reward restored it.
    eng::Time::setTimeScale(0);
    // Set by hand in place of the video request, so the test needs no ad.
    manager->current_Level = 2;
    manager->AssignLevelReward();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_DeadZone), c.deadZone);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_CityofDeath), c.cityOfDeath);
    // The badges follow at once.
    EXPECT_EQ(describe(manager->levels_italy), c.deadZone == 2 ? "o o* x+ x x" : "o* x+ x x x");
}

// Both keys start at 1 from the first showing, and the reward is mission 2. Mode 0 raises only
// DeadZone, mode 1 only CityOfDeath, and mode 3, not a story mode, changes neither.
INSTANTIATE_TEST_SUITE_P(Modes, LevelManagerReward,
                         testing::Values(RewardCase{0, 2, 1}, RewardCase{1, 1, 2}, RewardCase{3, 1, 1}));

}  // namespace
}  // namespace game
