/*
 * Runs the scroller for a known number of frames and compares its running offset with what the
 * material received, then repeats without a renderer. At 16 frames per second a frame lasts 0.0625
 * seconds, which binary floats hold exactly, so whole offsets can be compared for equality.
 */
#include "game/perf/texture_uv_offset.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/log.h"

namespace game {
namespace {

TEST(TextureUVOffset, ScrollsItsOwnMaterialInGameTimeAndHandsItOnlyTheFraction) {
    eng::Engine engine{{.framesPerSecond = 16}};
    eng::Material water{"Water"};
    eng::SceneObject& surface = eng::SceneObject::create("Surface");
    eng::Renderer& renderer = surface.addComponent<eng::MeshRenderer>();
    renderer.setSharedMaterial(&water);
    TextureUVOffset& scroll = surface.addComponent<TextureUVOffset>();
    scroll.scrollOfset = {0.5f, 0.25f};
    scroll.speed = 2;
    engine.runFrames(12);
    // Twelve frames are 0.75 seconds, and 0.5 times speed 2 times 0.75 gives 0.75.
    EXPECT_FLOAT_EQ(renderer.material().mainTextureOffset().x, 0.75f);
    engine.runFrames(4);  // sixteen frames: one second
    EXPECT_EQ(scroll.offset, (eng::Vec2{1, 0.5f}));
    EXPECT_EQ(renderer.material().mainTextureOffset(), (eng::Vec2{0, 0.5f}));
    EXPECT_EQ(water.mainTextureOffset(), (eng::Vec2{0, 0})) << "the shared material is left alone";
    eng::Time::setTimeScale(0);
    engine.runFrames(16);
    EXPECT_EQ(scroll.offset, (eng::Vec2{1, 0.5f}));
}

TEST(TextureUVOffset, WithoutARendererSaysSoAndDoesNothing) {
    eng::Engine engine;
    eng::LogCapture log;
    eng::SceneObject::create("Bare").addComponent<TextureUVOffset>().scrollOfset = {1, 0};
    engine.runFrames(3);
    // One message over three frames: the error belongs to start and is not repeated by update.
    EXPECT_EQ(log.count("TextureUVOffset: Bare has no Renderer"), 1);
}

}  // namespace
}  // namespace game
