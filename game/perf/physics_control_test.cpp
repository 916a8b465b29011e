/*
 * Checks the solver defaults directly on the physics world, and the ball by the velocity its body
 * has after a few frames.
 */
#include "game/perf/physics_control.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/log.h"

namespace game {
namespace {

// No frame is run: the defaults must be raised as soon as the component is added.
TEST(PhysicsControl, RaisesTheSolverIterationsOfBodiesMadeAfterIt) {
    eng::Engine engine;
    eng::SceneObject::create("PhysicsControl").addComponent<PhysicsControl>();
    eng::PhysicsWorld& world = eng::PhysicsWorld::get();
    EXPECT_EQ(world.defaultSolverIterations(), 16);
    EXPECT_EQ(world.defaultSolverVelocityIterations(), 16);
}

TEST(PhysicsBall, ThrowsItsBodyUpOnceAndWithoutABodySaysSo) {
    eng::Engine engine{{.framesPerSecond = 50}};
    // Without gravity the velocity stays what the impulse made it.
    eng::PhysicsWorld::get().setGravity({0, 0, 0});
    eng::SceneObject& ball = eng::SceneObject::create("Ball");
    ball.addComponent<eng::SphereCollider>();
    eng::Rigidbody& body = ball.addComponent<eng::Rigidbody>();
    body.mass = 2;
    ball.addComponent<PhysicsBall>().speed = 3;
    // Several frames, so an impulse repeated on each would give more than 1.5.
    engine.runFrames(5);
    EXPECT_NEAR(body.velocity().y, 1.5f, 1e-4f) << "3 N·s on 2 kg";
    eng::LogCapture log;
    eng::SceneObject::create("Bare").addComponent<PhysicsBall>();
    engine.frame();
    EXPECT_TRUE(log.contains("PhysicsBall: Bare has no Rigidbody"));
}

}  // namespace
}  // namespace game
