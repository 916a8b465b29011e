/*
 * Drives a Preloader through engine frames at a fixed 50 a second and checks which screen is up,
 * what the bar shows and when the menu becomes the active scene. The fixture registers scenes with
 * empty builders, since only the active scene's name is compared, and hands the controller three
 * hidden screens, so one found active was raised by the controller. One test starts with consent
 * stored and follows the bar; the other starts without it and tries both answers.
 */
#include "game/frontend/preloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"

namespace game {
namespace {

class PreloaderTest : public testing::Test {
protected:
    void SetUp() override {
        engine.scenes().registerScene(Preloader::kMenuScene, [](eng::Scene&) {});
        engine.scenes().registerScene("Empty", [](eng::Scene&) {});
    }

    // The start-up scene's controller, its fields set before its first frame.
    Preloader& makePreloader() {
        auto screen = [](const char* name, bool active) {
            eng::SceneObject& made = eng::SceneObject::create(name);
            made.setActive(active);
            return &made;
        };
        Preloader& preloader = eng::SceneObject::create("Preloader").addComponent<Preloader>();
        preloader.splashScreen = screen("Splash", false);
        preloader.ConsentScreen = screen("Consent", false);
        preloader.loadingScreen = screen("Loading", false);
        preloader.loadingSlider = &screen("Slider", true)->addComponent<eng::Slider>();
        return preloader;
    }

    bool menuLoaded() { return engine.scenes().activeScene().name() == Preloader::kMenuScene; }

    // The order matters: services are built on data's path, and the engine comes last so that it
    // is destroyed first.
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(PreloaderTest, TheBarFollowsTheBackgroundLoadUpToOneAndTheMenuReplacesTheScene) {
    Prefs::set(Prefs::UserConsent, 1);
    // A non-zero start value, so that the 0 read after the first frame proves the reset.
    Prefs::set(Prefs::Intercall, 21);
    Preloader& preloader = makePreloader();
    engine.frame();
    EXPECT_EQ(Prefs::get(Prefs::Intercall), 0);
    EXPECT_TRUE(preloader.splashScreen->activeSelf());

    engine.runFor(Preloader::kSplashSeconds + 0.05);
    EXPECT_FALSE(preloader.splashScreen->activeSelf());
    EXPECT_TRUE(preloader.loadingScreen->activeSelf());
    EXPECT_FALSE(preloader.ConsentScreen->activeSelf());

    std::vector<float> bar;
    // A reference held apart from the controller, because the load replaces the scene; the
    // callback tests the slider before reading it.
    eng::Ref<eng::Slider> slider = preloader.loadingSlider;
    ASSERT_TRUE(engine.runUntil([&] {
        if (slider) bar.push_back(slider->value());
        return menuLoaded();
    }));
    // Nothing loads during the loading screen's first seconds (50 frames a second).
    const auto framesBeforeLoad = static_cast<std::size_t>((Preloader::kLoadDelaySeconds - 0.2f) * 50);
    // (3 - 0.2) * 50 gives sample 140, about 0.2 s before the load may start, so the bar must
    // still be at 0 there.
    ASSERT_GT(bar.size(), framesBeforeLoad);
    EXPECT_EQ(bar[framesBeforeLoad], 0);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_GT(bar.back(), 0.9f);
    EXPECT_LE(bar.back(), 1);
}

TEST_F(PreloaderTest, WithoutConsentTheScreenWaitsForAnAnswerAndEitherAnswerLoadsTheMenu) {
    for (auto [accept, stored] : {std::pair{true, 1}, std::pair{false, 0}}) {
        Prefs::remove(Prefs::UserConsent);
        // Leaves the menu that the first pass loaded; otherwise menuLoaded() would already be true
        // before the second answer.
        engine.scenes().loadSceneNow("Empty");
        Preloader& preloader = makePreloader();
        // A full minute past the splash shows that the consent screen has no timeout.
        engine.runFor(Preloader::kSplashSeconds + 60);
        EXPECT_TRUE(preloader.ConsentScreen->activeSelf());
        EXPECT_FALSE(preloader.loadingScreen->activeSelf());
        EXPECT_FALSE(menuLoaded());

        accept ? preloader.AcceptConsent() : preloader.DeclineConsent();
        EXPECT_EQ(Prefs::get(Prefs::UserConsent), stored);
        EXPECT_FALSE(preloader.ConsentScreen->activeSelf());
        EXPECT_TRUE(preloader.loadingScreen->activeSelf());
        EXPECT_TRUE(engine.runUntil([&] { return menuLoaded(); }, Preloader::kLoadDelaySeconds + 2));
    }
}

}  // namespace
}  // namespace game
