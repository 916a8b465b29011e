/*
 * Puts a crate above or below a limit of -10 and counts the frames until its reference reads as
 * empty.
 */
#include "game/props/destroy_below_y.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace game {
namespace {

struct Fall {
    eng::Ref<eng::SceneObject> object;
    DestroyBelowY* watcher;
};

Fall makeFall(float y, float waitTime) {
    eng::SceneObject& object = eng::SceneObject::create("Crate");
    object.transform().setPosition({0, y, 0});
    DestroyBelowY& watcher = object.addComponent<DestroyBelowY>();
    watcher.minY = -10;
    watcher.waitTime = waitTime;
    return {&object, &watcher};
}

TEST(DestroyBelowY, ABodyAlreadyBelowGoesOnItsFirstFrame) {
    eng::Engine engine;
    Fall fall = makeFall(-11, 5);
    engine.frame();
    EXPECT_FALSE(fall.object);
}

TEST(DestroyBelowY, TestsEveryWaitOfGameTimeOrEveryFrameWhenTheWaitIsNone) {
    struct Case {
        float waitTime;
        int framesToNotice;  // after the fall, at 10 frames a second
    };
    // At 10 frames a second a wait of 5 s is 50 frames, while 0 and -2 are both due on the very
    // next frame.
    for (const Case& c : {Case{5, 50}, Case{0, 1}, Case{-2, 1}}) {
        eng::Engine engine{{.framesPerSecond = 10}};
        Fall fall = makeFall(0, c.waitTime);
        // Spends the immediate first test at height 0, so the fall can only be noticed by a later
        // one.
        engine.frame();
        fall.object->transform().setPosition({0, -12, 0});
        // Stops one frame short of the deadline, where the crate must still exist; for a count of
        // 1 this runs no frames.
        engine.runFrames(c.framesToNotice - 1);
        EXPECT_TRUE(fall.object) << c.waitTime;
        engine.frame();
        EXPECT_FALSE(fall.object) << c.waitTime;
    }
}

}  // namespace
}  // namespace game
