// The ad objects of the shipped start-up scene, loaded through the real content loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/json_scene_source.h"
#include "engine/core/scene_manager.h"
#include "game/ads/ads_test_fixture.h"
#include "game/ads/app_state_handler.h"
#include "game/ads/video_ads_manager.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

// The fixture's default settings with the content folder pointed at the shipped content, so the
// test loads the real scene.
eng::EngineSettings shippedContent() {
    eng::EngineSettings settings = AdsFlowTest::defaultSettings();
    settings.contentFolder =
        testsupport::shippedContent();
    return settings;
}

class StartupAdsTest : public AdsFlowTest {
protected:
    StartupAdsTest() : AdsFlowTest(shippedContent()) {}
    // A member of the derived class, so it is made after the fixture's engine and destroyed before
    // it.
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
};

TEST_F(StartupAdsTest, TheStartUpSceneStartsTestAdsAndItsAdObjectsSurviveTheNextScene) {
    // On failure the first captured log line joins the message; the empty test keeps the index in
    // range.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Startup")) << (log.lines().empty() ? "" : log.lines()[0].text);
    ASSERT_TRUE(AdsController::Instance);
    AdsController& controller = *AdsController::Instance;
    EXPECT_TRUE(controller.isTestAds);
    ASSERT_TRUE(controller.LoadingCanvas);
    ASSERT_TRUE(controller.LoadingText);
    EXPECT_FALSE(controller.LoadingCanvas->gameObject().activeSelf());
    // Initialization and the first load finish on later frames, so this polls for up to 5 s
    // instead of counting frames.
    ASSERT_TRUE(
        engine.runUntil([&] { return controller.IsAdsIntitialized && controller.interstitialAd; }, 5));
    EXPECT_EQ(controller.InterstitialAdUnitId, ads::Network::sampleAdUnitId(ads::Format::Interstitial));

    // This scene creates nothing, so what is still reachable after the load was carried over from
    // the start-up scene.
    engine.scenes().registerScene("Next", [](eng::Scene&) {});
    engine.scenes().loadScene("Next");
    // loadScene, unlike loadSceneNow, needs a frame before the new scene is active.
    engine.frame();
    ASSERT_EQ(engine.scenes().activeScene().name(), "Next");
    EXPECT_EQ(AdsController::Instance, &controller);
    ASSERT_TRUE(TimeBaseInterAds::_Instance);
    EXPECT_TRUE(TimeBaseInterAds::_Instance->AdLoadingTimer);
    EXPECT_FALSE(TimeBaseInterAds::_Instance->AdLoadingTimer->activeSelf());
    EXPECT_TRUE(AppOpenAdTimer::_Instance);
    EXPECT_TRUE(AppStateHandler::instance);
    EXPECT_TRUE(VideoAdsManager::Instance);
    EXPECT_EQ(VideoAdsManager::Instance->androidGameID.size(), 7u);
}

}  // namespace
}  // namespace game
