/*
 * Checks what a command buffer records and refuses, how a camera lists the buffers attached to it,
 * and which camera counts as the main one. Nothing is rendered: the tests read the recorded
 * commands and the camera's lists directly.
 */
#include "engine/render/command_buffer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"

namespace eng {
namespace {

class CommandBufferTest : public testing::Test {
protected:
    // Declared first because members initialise in order, and the material library below is
    // reached through the current engine.
    Engine engine{{.framesPerSecond = 50}};
    Material& distortion = MaterialLibrary::current().add("Distortion");
    MeshRenderer& glass = *createPrimitive(PrimitiveType::Cube).getComponent<MeshRenderer>();
    MeshRenderer& heat = *createPrimitive(PrimitiveType::Sphere).getComponent<MeshRenderer>();
};

TEST_F(CommandBufferTest, DrawsAreRecordedInOrderAndClearEmpties) {
    CommandBuffer buffer("Distortion");
    buffer.drawRenderer(&heat, &distortion);
    // Submesh and pass are given here but left out above, so both the defaults and explicit values
    // are checked.
    buffer.drawRenderer(&glass, &distortion, 1, 2);
    ASSERT_EQ(buffer.commandCount(), 2);
    const RenderCommand& first = buffer.commands()[0];
    EXPECT_EQ(first.kind, RenderCommandKind::DrawRenderer);
    EXPECT_EQ(first.renderer, &heat);
    EXPECT_EQ(first.material, &distortion);
    EXPECT_EQ(first.submeshIndex, 0);
    EXPECT_EQ(first.shaderPass, -1);
    EXPECT_EQ(buffer.commands()[1].renderer, &glass);
    EXPECT_EQ(buffer.commands()[1].submeshIndex, 1);
    EXPECT_EQ(buffer.commands()[1].shaderPass, 2);

    buffer.clear();
    EXPECT_EQ(buffer.commandCount(), 0);
    buffer.drawRenderer(&glass, &distortion);
    EXPECT_EQ(buffer.commands()[0].renderer, &glass);
}

TEST_F(CommandBufferTest, DrawWithoutRendererOrMaterialIsRefused) {
    LogCapture log;
    CommandBuffer buffer("Distortion");
    buffer.drawRenderer(nullptr, &distortion);
    buffer.drawRenderer(&glass, nullptr);
    EXPECT_EQ(buffer.commandCount(), 0);
    EXPECT_TRUE(log.contains("CommandBuffer 'Distortion': DrawRenderer needs a renderer"));
    EXPECT_TRUE(log.contains("CommandBuffer 'Distortion': DrawRenderer needs a material"));
}

TEST_F(CommandBufferTest, DisabledRendererIsStillDrawnByTheBuffer) {
    CommandBuffer buffer;
    // drawRenderer only checks that the renderer exists, so a disabled one is recorded like any
    // other.
    glass.setEnabled(false);
    buffer.drawRenderer(&glass, glass.sharedMaterial());
    EXPECT_FALSE(glass.isVisible());
    EXPECT_EQ(buffer.commands()[0].renderer, &glass);
}

TEST_F(CommandBufferTest, CameraListsItsBuffersByEventInAttachOrder) {
    Camera& camera = SceneObject::create("Cam").addComponent<Camera>();
    CommandBuffer a("A"), b("B");
    camera.addCommandBuffer(CameraEvent::BeforeImageEffects, a);
    camera.addCommandBuffer(CameraEvent::AfterForwardOpaque, b);
    // The same buffer at a second event makes a separate entry; removing at one event leaves the
    // other.
    camera.addCommandBuffer(CameraEvent::BeforeImageEffects, b);
    EXPECT_EQ(camera.commandBuffers(CameraEvent::BeforeImageEffects), (std::vector<CommandBuffer*>{&a, &b}));
    EXPECT_EQ(camera.commandBuffers(CameraEvent::AfterForwardOpaque), (std::vector<CommandBuffer*>{&b}));
    camera.removeCommandBuffer(CameraEvent::BeforeImageEffects, a);
    EXPECT_EQ(camera.commandBuffers(CameraEvent::BeforeImageEffects), (std::vector<CommandBuffer*>{&b}));
    {
        // Destroyed at the end of this block while still attached. The camera then skips its
        // entry, and the count of 2 is b, attached at two events.
        CommandBuffer gone("Gone");
        camera.addCommandBuffer(CameraEvent::AfterEverything, gone);
    }
    EXPECT_TRUE(camera.commandBuffers(CameraEvent::AfterEverything).empty());
    EXPECT_EQ(camera.commandBufferCount(), 2);
}

TEST_F(CommandBufferTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    Camera& untagged = SceneObject::create("Minimap").addComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject& o = SceneObject::create("Main");
    o.setTag(kMainCameraTag);
    Camera& main = o.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), &main);
    main.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // This puts it behind the minimap camera, which stayed on the list throughout, so once both
    // are tagged the minimap camera wins.
    main.setEnabled(true);
    untagged.gameObject().setTag(kMainCameraTag);
    EXPECT_EQ(Camera::main(), &untagged);  // enabled first
    destroy(&untagged.gameObject());
    // With the destroyed camera off the list, the re-enabled one is the first tagged.
    engine.frame();
    EXPECT_EQ(Camera::main(), &main);
}

}  // namespace
}  // namespace eng
