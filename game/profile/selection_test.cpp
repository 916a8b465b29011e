/*
 * Checks the table of modes row by row, then the path from the profile's number through the mode
 * to the mission number, with and without a live store.
 */
#include "game/profile/selection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

TEST(Selection, EachStoredNumberMeansOneModeWithItsScenesAndAnalyticsIndex) {
    struct Case {
        int number;
        std::string scene, shopScene;
        int analyticsIndex;  // 0: none
        std::int32_t* missionNumber;
    };
    const Case cases[] = {
        {0, "DeadZone", "DeadZone", 1, &MapManager::Mission_number_DeadZone},
        {1, "CityOfDeath", "CityOfDeath", 2, &MapManager::mission_number_CityofDeath},
        {2, "DeadZone", "DeadZone", 0, &MapManager::mission_number_waves},
        {3, "Death_Match", "DeadZone", 0, &MapManager::death_match},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::optional<GameMode> mode = gameModeOf(c.number);
        ASSERT_TRUE(mode);
        EXPECT_EQ(modeNumber(*mode), c.number);
        EXPECT_EQ(sceneOf(*mode), c.scene);
        EXPECT_EQ(shopSceneOf(*mode), c.shopScene);
        EXPECT_EQ(analyticsModeIndexOf(*mode).value_or(0), c.analyticsIndex);
        // Compares addresses, not values: the four numbers can all be 0 at once, and equal values
        // would not show which variable came back.
        EXPECT_EQ(&missionNumberOf(*mode), c.missionNumber);
    }
    EXPECT_FALSE(gameModeOf(-1));
    EXPECT_FALSE(gameModeOf(4));
}

TEST(Selection, TheProfilesModeChoosesTheMissionNumberAndNoStoreMeansNone) {
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine;
    EXPECT_FALSE(selectedMode());
    selectMode(GameMode::Waves);  // no store: nothing to write, nothing breaks

    SaveManager& store = eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    MapManager::mission_number_CityofDeath = 4;
    selectMode(GameMode::CityOfDeath);
    EXPECT_EQ(store.state.currentMission, 1);
    EXPECT_TRUE(isSelected(GameMode::CityOfDeath));
    EXPECT_EQ(selectedMissionNumber(), 4);

    // 5 lies past the last mode, 3, so both queries come back empty although a store lives and the
    // city mode still holds mission 4.
    store.state.currentMission = 5;
    EXPECT_FALSE(selectedMode());
    EXPECT_FALSE(selectedMissionNumber());
    // The mission number is a static that outlives this engine and store, so it is put back to 0
    // for the tests that follow.
    MapManager::mission_number_CityofDeath = 0;
}

}  // namespace
}  // namespace game
