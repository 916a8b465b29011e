/*
 * Checks how the slideshow strip gets filled, first with a hand-built strip and loader, then with
 * the real menu scene. The fixture wires a Slideshow and an ImageLoader to the same content
 * object, so slides made by the loader are the ones the slideshow counts and shows. Both parts
 * read templates and scenes from the source tree's content folder, so a change there can fail
 * these tests.
 */
#include "game/frontend/image_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "engine/ui/widgets.h"
#include "kits/slideshow/slideshow.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

using testsupport::sourceTree;

std::filesystem::path shippedContent() {
    return sourceTree() / "content";
}

class ImageLoaderTest : public testing::Test {
protected:
    // The body runs once the engine, the content source and the loader exist, and before any
    // frame, so the loader's start() finds its fields filled.
    ImageLoaderTest() {
        eng::SceneObject& strip = eng::SceneObject::create("Slideshow");
        eng::SceneObject& content = eng::SceneObject::create("Content");
        content.transform().setParent(&strip.transform());
        strip.addComponent<slideshow::Slideshow>().content = &content;
        loader.imageTemplate = "SlideImage";
        loader.slideSource = &content;
        loader.slideImageCollection = pictures;
    }
    // The slides' pictures, and whether each is shown ("1") or not ("0").
    std::vector<std::string> slidePictures() const {
        std::vector<std::string> out;
        for (eng::Transform* slide : loader.slideSource->transform().children()) {
            // Expects the Image on the slide's root and does not check for null, while the loader
            // also accepts one below the root. A template with a nested Image would need a
            // different lookup here.
            out.push_back(slide->gameObject().getComponent<eng::Image>()->sprite);
        }
        return out;
    }
    std::string shown() const {
        std::string out;
        for (eng::Transform* slide : loader.slideSource->transform().children()) {
            out += slide->gameObject().activeSelf() ? '1' : '0';
        }
        return out;
    }

    const std::vector<std::string> pictures{"promo_desert", "promo_city", "promo_waves", "promo_arena",
                                            "promo_training"};
    // Declared ahead of the source, which is installed into it. Members are destroyed in reverse
    // order, so the source goes before the engine.
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = shippedContent()}};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
    ImageLoader& loader = eng::SceneObject::create("ImageLoader").addComponent<ImageLoader>();
};

TEST_F(ImageLoaderTest, FiveSlidesInListOrderAreInPlaceBeforeTheSlideshowStarts) {
    engine.frame();
    EXPECT_EQ(loader.slideSource->transform().childCount(), 0);  // a frame's wait first
    // The routine resumes in this second frame, adds all the slides and starts the slideshow in
    // one go.
    engine.frame();
    EXPECT_EQ(slidePictures(), pictures);
    for (eng::Transform* slide : loader.slideSource->transform().children()) {
        EXPECT_EQ(slide->localPosition(), eng::Vec3(0));
    }
    ASSERT_TRUE(slideshow::Slideshow::Instance);
    EXPECT_EQ(slideshow::Slideshow::Instance->slideCount(), 5);
    // The strip started with all five there: only the first is shown.
    EXPECT_EQ(shown(), "10000");
}

TEST_F(ImageLoaderTest, AMissingTemplateIsReportedOnceAndTheStripStartsEmpty) {
    eng::LogCapture log;
    // Changed before the first frame, so the routine never sees the fixture's template name.
    loader.imageTemplate = "NoSuchSlide";
    engine.runFrames(3);
    // One message for five pictures, because the loop stops at the first slide that fails.
    EXPECT_EQ(log.count("NoSuchSlide"), 1);
    EXPECT_EQ(loader.slideSource->transform().childCount(), 0);
    // Leaving the loop early still reaches the call that starts the slideshow.
    EXPECT_TRUE(slideshow::Slideshow::Instance->started());
}

// The shipped menu: its slideshow is filled with five slides and started on the first.
TEST(MenuSceneSlideshow, HoldsFiveSlidesAndShowsTheFirst) {
    // The services keep their data in a scratch folder, so the menu does not run on a real
    // profile.
    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = shippedContent()}};
    auto source = eng::installJsonSceneSource(engine);
    ASSERT_TRUE(engine.scenes().loadSceneNow("Startup"));
    ASSERT_TRUE(engine.scenes().loadSceneNow("MainMenu"));
    // The loader needs two frames to fill and start the strip, so three leave one to spare.
    engine.runFrames(3);
    ASSERT_TRUE(slideshow::Slideshow::Instance);
    EXPECT_EQ(slideshow::Slideshow::Instance->slideCount(), 5);
    EXPECT_EQ(slideshow::Slideshow::Instance->currentSlide(), 0);
}

}  // namespace
}  // namespace game
