#include "game/props/move.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace game {
namespace {

TEST(Move, StepsTheWorldZAlongTheBouncedSineEveryWaitAndKeepsXAndY) {
    eng::Engine engine{{.framesPerSecond = 40}};  // frames of exactly 1/40 s
    eng::SceneObject& target = eng::SceneObject::create("Target");
    target.transform().setPosition({3, 1, 7});
    Move& move = target.addComponent<Move>();
    move.speed = 8;  // a wait of exactly 1/8 s
    engine.frame();
    EXPECT_NEAR(target.transform().position().z, -15 + std::abs(30 * std::sin(1.5 * eng::Time::time())), 1e-4);
    int changes = 0;
    float last = target.transform().position().z;
    for (int frame = 0; frame < 60; ++frame) {
        engine.frame();
        const eng::Vec3 at = target.transform().position();
        EXPECT_EQ(at.x, 3);
        EXPECT_EQ(at.y, 1);
        EXPECT_GE(at.z, -15);
        EXPECT_LE(at.z, 15);
        if (at.z != last) ++changes;
        last = at.z;
    }
    // The timer is set to the wait and counted down until it is below 0: the wait's five
    // frames and one more.
    EXPECT_EQ(changes, 10);
    EXPECT_EQ(move.waitTime, 0.125f);
}

TEST(Move, AnEmptyRangeKeepsTheObjectAtItsMinimum) {
    eng::Engine engine;
    eng::SceneObject& target = eng::SceneObject::create("Target");
    Move& move = target.addComponent<Move>();
    move.min = move.max = 4;
    engine.runFrames(30);
    EXPECT_EQ(target.transform().position().z, 4);
}

}  // namespace
}  // namespace game
