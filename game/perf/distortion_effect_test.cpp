/*
 * Follows effects from enabling to the commands found on the main camera. prop() makes an inactive
 * object with a renderer, distort() adds the effect and activates it, and drawnThisFrame() runs a
 * frame and lists the drawn objects by name. The manager is shared by all tests in the process, so
 * the fixture empties it afterwards.
 */
#include "game/perf/distortion_effect.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/services/log.h"

namespace game {
namespace {

class DistortionTest : public testing::Test {
protected:
    DistortionTest() {
        eng::SceneObject& view = eng::SceneObject::create("Main Camera");
        view.setTag(eng::kMainCameraTag);
        camera = &view.addComponent<eng::Camera>();
    }
    // The loop ends even with dead entries: a dead front handle gives null, and Deregister drops
    // all dead entries before it searches.
    ~DistortionTest() override {
        // The manager outlives the test: leave it as found.
        while (!manager().effects().empty()) manager().Deregister(manager().effects().front().get());
    }
    static DistortionManager& manager() { return DistortionManager::Instance(); }

    // A prop with a renderer, enabled or not.
    eng::SceneObject& prop(const std::string& name, bool rendererEnabled = true) {
        eng::SceneObject& made = eng::SceneObject::create(name);
        // Kept inactive so that an effect added later is not enabled until distort() activates the
        // object, or is never enabled, as with "Gone" below.
        made.setActive(false);
        eng::Renderer& renderer = made.addComponent<eng::MeshRenderer>();
        renderer.setSharedMaterial(&material);
        renderer.setEnabled(rendererEnabled);
        return made;
    }
    DistortionEffect& distort(eng::SceneObject& object) {
        DistortionEffect& effect = object.addComponent<DistortionEffect>();
        object.setActive(true);
        return effect;
    }
    // The drawn renderers' objects, in order.
    static std::string drawn(const eng::CommandBuffer& buffer) {
        std::string out;
        for (const eng::RenderCommand& command : buffer.commands()) {
            out += (out.empty() ? "" : " ") + command.renderer->gameObject().name();
        }
        return out;
    }
    std::string drawnThisFrame() {
        engine.frame();
        const std::vector<eng::CommandBuffer*> buffers = camera->commandBuffers(DistortionPass::kEvent);
        // If the camera does not carry exactly one buffer the result reads like "buffers: 0",
        // which matches no expected list and shows the count in the failure.
        return buffers.size() == 1 ? drawn(*buffers.front()) : "buffers: " + std::to_string(buffers.size());
    }

    eng::Engine engine;
    eng::Material material{"Glass"};
    eng::Camera* camera = nullptr;
};

TEST_F(DistortionTest, EnabledEffectsAreDrawnInOrderThroughTheBufferAndOutOfNormalDrawing) {
    eng::SceneObject& a = prop("A");
    eng::SceneObject& b = prop("B");
    DistortionEffect& effectA = distort(a);
    DistortionEffect& effectB = distort(b);
    EXPECT_FALSE(a.getComponent<eng::Renderer>()->enabled());
    EXPECT_EQ(effectA.Material.get(), &material);
    EXPECT_EQ(drawnThisFrame(), "A B");
    EXPECT_EQ(camera->commandBuffers(DistortionPass::kEvent).front()->commands().front().material.get(), &material);
    effectB.setEnabled(false);
    EXPECT_EQ(drawnThisFrame(), "A");
    EXPECT_TRUE(b.getComponent<eng::Renderer>()->enabled()) << "back in normal drawing";
    effectA.setEnabled(false);
    // An empty string means that the buffer is still attached but holds no commands; a missing
    // buffer would read "buffers: 0".
    EXPECT_EQ(drawnThisFrame(), "");
}

TEST_F(DistortionTest, ADoubleRegistrationDrawsTwiceAndOneDeregistrationRemovesOne) {
    DistortionEffect& effect = distort(prop("A"));
    distort(prop("B"));
    manager().Register(&effect);
    EXPECT_EQ(drawnThisFrame(), "A B A");
    // The list is A B A and the first A is removed, which leaves B A and so changes the order of
    // drawing.
    manager().Deregister(&effect);
    EXPECT_EQ(drawnThisFrame(), "B A");
}

TEST_F(DistortionTest, DisablingGivesBackTheRenderersOwnStateAndDeadOrRendererlessEffectsAreSkipped) {
    eng::SceneObject& hidden = prop("Hidden", false);
    DistortionEffect& effect = distort(hidden);
    effect.setEnabled(false);
    EXPECT_FALSE(hidden.getComponent<eng::Renderer>()->enabled()) << "it was off before";
    eng::LogCapture log;
    eng::SceneObject& bare = eng::SceneObject::create("Bare");
    // The object is active, so onEnable runs within addComponent and the error is logged without a
    // frame.
    bare.addComponent<DistortionEffect>();
    EXPECT_TRUE(log.contains("DistortionEffect: Bare has no Renderer"));
    // Registered directly and destroyed without a word: a dead handle, skipped, never followed.
    eng::SceneObject& gone = prop("Gone");
    DistortionEffect& stray = gone.addComponent<DistortionEffect>();
    // Set by hand because "Gone" stays inactive and onEnable never fills it in; without a renderer
    // the entry would be skipped from the start.
    stray.Renderer = gone.getComponent<eng::Renderer>();
    manager().Register(&stray);
    distort(prop("Kept"));
    EXPECT_EQ(drawnThisFrame(), "Gone Kept");
    eng::destroy(&gone);
    engine.frame();
    EXPECT_EQ(drawnThisFrame(), "Kept");
    // Drawing only skips the dead entry. This new registration is what drops it, leaving Kept and
    // Later.
    distort(prop("Later"));
    EXPECT_EQ(manager().effects().size(), 2u) << "the dead entry is dropped";
}

TEST_F(DistortionTest, TheBufferFollowsTheMainCamera) {
    distort(prop("A"));
    engine.frame();
    eng::SceneObject& other = eng::SceneObject::create("Other Camera");
    other.setTag(eng::kMainCameraTag);
    eng::Camera& next = other.addComponent<eng::Camera>();
    // Both cameras carry the main tag, so the first must be switched off for the other to become
    // the main one.
    camera->gameObject().setActive(false);
    engine.frame();
    EXPECT_EQ(next.commandBuffers(DistortionPass::kEvent).size(), 1u);
    EXPECT_EQ(camera->commandBufferCount(), 0);
}

}  // namespace
}  // namespace game
