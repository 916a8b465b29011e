/*
 * Plays a shipped mission and compares the `look` texts at four moments: in the menu, when the
 * mission opens, about a second after its objective is dismissed, and at game over. The steps
 * build on one another, so the clock and the reward carry over from one check to the next.
 */
#include "app/runner/mission_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/runner/game.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "game/level/game_models.h"
#include "game/mission/game_play_controller.h"
#include "game/player/first_person_player.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "tests/support/source_tree.h"

namespace app {
namespace {

// `look` in a mission: the clock, what is left of the fight, the kills and the reward so
// far, and the end panel that is up (nothing outside a mission); the health, the weapon and
// its ammunition.
TEST(MissionView, TellsTheClockTheCountersTheRewardTheEndPanelAndTheFight) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("mission-view-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    {
        GameSettings settings;
        settings.dataFolder = data;
        settings.contentFolder = testsupport::shippedContent();
        settings.startScene = "MainMenu";
        Game game(settings);
        // A false result is the good case here: the test goes on to run frames.
        ASSERT_FALSE(game.start());
        game.engine().frame();
        EXPECT_EQ(describeMission(), "");

        eng::SceneObject::create("SaveManager").addComponent<game::SaveManager>();
        // Mode and mission number are chosen before the scene is loaded, as they select what the
        // level opens with.
        game::selectMode(game::GameMode::CityOfDeath);
        game::MapManager::mission_number_CityofDeath = 1;
        ASSERT_TRUE(game.engine().scenes().loadSceneNow("CityOfDeath"));
        game.engine().frame();
        auto* mission = dynamic_cast<game::GamePlayController*>(game::GameModels::Instance.get());
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(describeMission(), " | clock 01:30 | enemies 3 left | kills 0 | reward $0 | panel objective");
        const std::string fight = describeFight(*game::FirstPersonPlayer::instance);
        // rfind() from position 0 tests the beginning alone, so the enemies' distances are not
        // pinned.
        EXPECT_EQ(fight.rfind(" | health 500/500 | Light Machine Gun 100/100 +300 | enemies: Soldier", 0), 0u) << fight;
        mission->OnOkayButton();
        // Just over one second of play, enough to take the clock from 01:30 to 01:29.
        game.engine().runFor(1.05);
        // Two rewards of 100 add up to the $200 below, while the kills stay at 0.
        mission->CalculateReward(100);
        mission->CalculateReward(100);
        EXPECT_EQ(describeMission(), " | clock 01:29 | enemies 3 left | kills 0 | reward $200");
        mission->ShowGameOver();
        EXPECT_EQ(describeMission(), " | clock 01:29 | enemies 3 left | kills 0 | reward $200 | panel game over");
        game.shutdown();
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace app
