/*
 * Tests of the overdraw stack, made from a real template in the content folder. The fixture
 * creates a control with its text and runs one frame so that its copies exist; the tests then call
 * the button operations directly. Each step is checked in the copies' active states, the text and
 * the log, which should agree.
 */
#include "game/perf/overdraw_control.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/services/log.h"
#include "tests/support/source_tree.h"

namespace game {
namespace {

class OverdrawControlTest : public testing::Test {
protected:
    // The fields must be set before the frame, because the control reads them once, when it
    // starts. The returned control therefore already has its copies and its text.
    OverdrawControl& makeControl(int count, const char* copied = "OverdrawQuad") {
        OverdrawControl& control = eng::SceneObject::create("Overdraw").addComponent<OverdrawControl>();
        control.objectCount = count;
        control.objectTemplate = copied;
        control.origin = {0, 1, 5};
        control.offset = {0, 0, -0.1f};
        control.overdrawText = &eng::SceneObject::create("OverdrawText").addComponent<eng::Text>();
        engine.frame();
        return control;
    }
    // One character per copy in index order, so a wrong copy switched shows up by its place, not
    // just by the total. A copy that no longer exists reads as 0.
    static std::string shown(const OverdrawControl& control) {
        std::string out;
        for (const auto& copy : control.instances) out += copy && copy->activeSelf() ? '1' : '0';
        return out;
    }

    eng::Engine engine{{.contentFolder = testsupport::sourceTree() / "content"}};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);
    eng::LogCapture log;
};

TEST_F(OverdrawControlTest, StacksItsCopiesAndSwitchesTheTopOneOffAndOnWithTextAndLog) {
    OverdrawControl& control = makeControl(10);
    ASSERT_EQ(control.instances.size(), 10u);
    // Copy 3 lies at 5 + 3 × -0.1 = 4.7.
    EXPECT_NEAR(control.instances[3]->transform().position().z, 4.7f, 1e-5f);
    EXPECT_EQ(control.instances[3]->transform().position().y, 1);
    EXPECT_EQ(control.overdrawText->text, "Overdraw: x10");
    control.Increase();
    EXPECT_FALSE(log.contains("Increase")) << "all ten are already on";
    control.Decrease();
    EXPECT_EQ(shown(control), "1111111110");
    EXPECT_EQ(control.overdrawText->text, "Overdraw: x9");
    EXPECT_EQ(log.count("Decrease"), 1);
    control.Increase();
    EXPECT_EQ(shown(control), "1111111111");
    EXPECT_EQ(control.overdrawText->text, "Overdraw: x10");
    EXPECT_EQ(log.count("Increase"), 1);
    // Two more calls than there are copies: ten take effect and the last two are ignored.
    for (int i = 0; i < 12; ++i) control.Decrease();
    EXPECT_EQ(shown(control), "0000000000");
    EXPECT_EQ(control.activeCount, 0);
    // One from the earlier call and ten from the loop; ignored calls log nothing.
    EXPECT_EQ(log.count("Decrease"), 11);
}

TEST_F(OverdrawControlTest, ANegativeCountOrAMissingTemplateMakesNoCopiesAndSaysSo) {
    OverdrawControl& negative = makeControl(-3);
    EXPECT_TRUE(negative.instances.empty());
    EXPECT_EQ(negative.overdrawText->text, "Overdraw: x0");
    EXPECT_TRUE(log.contains("has objectCount -3"));
    // The count of 4 is valid here, so only the template lookup can leave the list empty.
    OverdrawControl& missing = makeControl(4, "NoSuchQuad");
    EXPECT_TRUE(missing.instances.empty());
    EXPECT_EQ(missing.overdrawText->text, "Overdraw: x0");
    EXPECT_TRUE(log.contains("has no template 'NoSuchQuad'"));
    // With no copies both calls must return early, or they would index into an empty list.
    missing.Decrease();
    missing.Increase();
    EXPECT_EQ(missing.activeCount, 0);
}

}  // namespace
}  // namespace game
