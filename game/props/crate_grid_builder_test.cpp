/*
 * Builds grids from a real template in the content folder, counts the resulting root objects and
 * checks the first and last positions, then checks that an unknown template name is logged.
 */
#include "game/props/crate_grid_builder.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

class CrateGridBuilderTest : public testing::Test {
protected:
    // The crates are returned after eng::destroy has been called on them, so a caller must read
    // them before it runs another frame.
    std::vector<eng::SceneObject*> buildGrid(eng::Vec3 counts, const char* crate = "GridCrate") {
        CrateGridBuilder& builder = eng::SceneObject::create("Builder").addComponent<CrateGridBuilder>();
        builder.crateTemplate = crate;
        builder.XYZCount = counts;
        builder.width = 2;
        builder.height = 1;
        builder.length = 3;
        builder.XYZOffset = {10, 0.5f, -5};
        // The builder's start() runs in this frame and makes the whole grid.
        engine.frame();
        std::vector<eng::SceneObject*> crates;
        for (eng::SceneObject* root : engine.scenes().activeScene().rootObjects()) {
            if (root->name() == "GridCrate(Clone)") crates.push_back(root);
        }
        eng::destroy(&builder.gameObject());
        for (eng::SceneObject* made : crates) eng::destroy(made);
        return crates;
    }

    // Declared before the source, which is installed into it; members are destroyed in reverse, so
    // the source goes first.
    eng::Engine engine{{.contentFolder = testsupport::sourceTree() / "content"}};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
};

TEST_F(CrateGridBuilderTest, StacksCountsRoundedUpAlongEachAxisFromTheOffset) {
    struct Case {
        eng::Vec3 counts;
        std::size_t crates;
    };
    // 2.5 along x gives the indices 0, 1 and 2, hence 3 crates. A zero or negative count on one
    // axis empties the whole grid.
    for (const Case& c : {Case{{2, 1, 3}, 6}, Case{{2.5f, 1, 1}, 3}, Case{{2, 0, 3}, 0}, Case{{-1, 2, 2}, 0}}) {
        const std::vector<eng::SceneObject*> crates = buildGrid(c.counts);
        EXPECT_EQ(crates.size(), c.crates) << c.counts.x << " " << c.counts.y << " " << c.counts.z;
        engine.frame();
    }
    const std::vector<eng::SceneObject*> crates = buildGrid({2, 2, 2});
    ASSERT_EQ(crates.size(), 8u);
    // x outermost, then y, then z: the last is (1, 1, 1).
    EXPECT_EQ(crates.front()->transform().position(), (eng::Vec3{10, 0.5f, -5}));
    // One step from the offset on each axis: 10 + 2, 0.5 + 1 and -5 + 3.
    EXPECT_EQ(crates.back()->transform().position(), (eng::Vec3{12, 1.5f, -2}));
    EXPECT_EQ(crates.back()->transform().parent(), nullptr);
}

TEST_F(CrateGridBuilderTest, AMissingTemplateIsLoggedAndBuildsNothing) {
    // Must exist before the grid is built, to catch the error logged during the builder's first
    // frame.
    eng::LogCapture log;
    EXPECT_TRUE(buildGrid({2, 2, 2}, "NoSuchCrate").empty());
    EXPECT_TRUE(log.contains("CrateGridBuilder: Builder has no crate template 'NoSuchCrate'"));
}

}  // namespace
}  // namespace game
