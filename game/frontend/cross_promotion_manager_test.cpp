/*
 * Runs the banner routine on a 50 fps engine and reads which banners are active at chosen moments.
 * Each test builds its manager and banners before the first frame, then steps time to the middle
 * of a turn or just past its end.
 */
#include "game/frontend/cross_promotion_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"

namespace game {
namespace {

class CrossPromotionManagerTest : public testing::Test {
protected:
    CrossPromotionManager& makeManager(int banners) {
        CrossPromotionManager& manager =
            eng::SceneObject::create("Promotion").addComponent<CrossPromotionManager>();
        for (int i = 0; i < banners; ++i) {
            eng::SceneObject& banner = eng::SceneObject::create("Banner" + std::to_string(i));
            // Banners start hidden, so one seen showing was switched on by the routine.
            banner.setActive(false);
            manager.games.push_back(&banner);
        }
        return manager;
    }
    // "1" for a banner showing, in list order.
    static std::string showing(const CrossPromotionManager& manager) {
        std::string out;
        // Reads every entry without a null check, so the list may hold only live banners.
        for (const auto& banner : manager.games) out += banner->activeSelf() ? '1' : '0';
        return out;
    }

    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(CrossPromotionManagerTest, OnlyTheFirstTwoOfThreeBannersTakeTurnsEveryThreeSeconds) {
    CrossPromotionManager& manager = makeManager(3);
    const char* expected[] = {"100", "010", "100", "010", "100"};
    // Half a turn in, so each later step of 3 seconds lands mid-turn, clear of the frame where
    // banners change.
    engine.runFor(1.5);
    for (const char* turn : expected) {
        EXPECT_EQ(showing(manager), turn) << "at " << eng::Time::time();
        engine.runFor(3.0);
    }
    // 1500 frames are 30 seconds, or ten turns, checked frame by frame so that even a brief
    // showing of the third banner fails.
    for (int frame = 0; frame < 50 * 30; ++frame) {
        engine.frame();
        ASSERT_FALSE(manager.games[2]->activeSelf()) << "at " << eng::Time::time();
    }
}

TEST_F(CrossPromotionManagerTest, ASingleBannerShowsOnceForThreeSeconds) {
    CrossPromotionManager& manager = makeManager(1);
    engine.runFor(2.9);
    EXPECT_EQ(showing(manager), "1");
    // Now at 3.1 seconds: the index went from 0 to 1, which is past a list of one, so the routine
    // has ended.
    engine.runFor(0.2);
    EXPECT_EQ(showing(manager), "0");
    engine.runFor(30);
    EXPECT_EQ(showing(manager), "0");
}

}  // namespace
}  // namespace game
