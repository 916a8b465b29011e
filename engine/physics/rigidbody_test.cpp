#include <gmock/gmock.h>

#include "engine/core/time.h"
#include "engine/physics/physics_test_fixture.h"

namespace eng::physics_test {
namespace {

using RigidbodyTest = PhysicsTest;

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    Vec3 push;
    Vec3 velocityAfterOneStep;  // 0.02 s steps
};

class ForceModeTest : public PhysicsTest, public testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, EachModeChangesVelocityAsItsUnitsSay) {
    const ForceCase& c = GetParam();
    SceneObject& o = object("Body");
    addSphereCollider(o);
    Rigidbody& rb = addRigidbody(o, {.mass = c.mass, .angularDrag = 0, .useGravity = false});
    rb.addForce(c.push, c.mode);
    engine.frame();
    Vec3 v = rb.velocity();
    EXPECT_NEAR(v.x, c.velocityAfterOneStep.x, 1e-4f);
    EXPECT_NEAR(v.y, c.velocityAfterOneStep.y, 1e-4f);
    EXPECT_NEAR(v.z, c.velocityAfterOneStep.z, 1e-4f);
    // The object went where the body went.
    EXPECT_NEAR(o.transform().position().x, v.x * 0.02f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceModeTest,
                         testing::Values(ForceCase{"Force", ForceMode::Force, 2, {100, 0, 0}, {1, 0, 0}},
                                         ForceCase{"Acceleration", ForceMode::Acceleration, 2, {50, 0, 0}, {1, 0, 0}},
                                         ForceCase{"Impulse", ForceMode::Impulse, 2, {10, 0, 4}, {5, 0, 2}},
                                         ForceCase{"VelocityChange", ForceMode::VelocityChange, 2, {3, 0, 0}, {3, 0, 0}}),
                         [](const testing::TestParamInfo<ForceCase>& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, ExplosionPushesAwayLessWithDistanceAndNotBeyondItsRadius) {
    auto ball = [&](const char* name, Vec3 at) -> Rigidbody& {
        SceneObject& o = object(name, at);
        addSphereCollider(o, {.radius = 0.5f});
        return addRigidbody(o, {.mass = 1, .useGravity = false});
    };
    Rigidbody& nearBall = ball("Near", {2.5f, 0, 0});    // surface 2 m from the blast
    Rigidbody& farBall = ball("Far", {0, 0, -4.5f});     // surface 4 m away
    Rigidbody& outside = ball("Outside", {0, 0, 6.5f});  // surface 6 m away
    for (Rigidbody* rb : {&nearBall, &farBall, &outside}) rb->addExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
    engine.frame();
    // Linear falloff from the nearest point: 10 × (1 − 2/5) and 10 × (1 − 4/5).
    EXPECT_NEAR(nearBall.velocity().x, 6, 1e-3f);
    EXPECT_NEAR(farBall.velocity().z, -2, 1e-3f);
    EXPECT_NEAR(glm::length(nearBall.velocity()), 6, 1e-3f);
    EXPECT_EQ(outside.velocity(), Vec3(0));
}

TEST_F(RigidbodyTest, UpwardsModifierLiftsWhatTheExplosionThrows) {
    SceneObject& o = object("Crate", {3, 0, 0});
    addBoxCollider(o);
    Rigidbody& rb = addRigidbody(o, {.useGravity = false});
    rb.addExplosionForce(10, {0, 0, 0}, 0, 3, ForceMode::VelocityChange);  // radius 0: full force
    engine.frame();
    // From (0, -3, 0) toward the centre (3, 0, 0): up and out at 45 degrees.
    EXPECT_NEAR(rb.velocity().x, 10 / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(rb.velocity().y, 10 / std::sqrt(2.0f), 1e-3f);
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformAndIgnoreForcesUntilReleased) {
    SceneObject& o = object("Limb", {0, 5, 0});
    addCapsuleCollider(o);
    Rigidbody& rb = addRigidbody(o, {.isKinematic = true});
    rb.addForce({0, 100, 0}, ForceMode::Impulse);
    engine.runFrames(10);
    EXPECT_EQ(o.transform().position(), Vec3(0, 5, 0));
    o.transform().setPosition({1, 5, 0});
    engine.frame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 6, 2e-3f);  // the capsule's top
    // Released: gravity takes it, and a push in the same frame counts.
    rb.isKinematic = false;
    rb.addForce({3, 0, 0}, ForceMode::VelocityChange);
    engine.runFor(0.5);
    EXPECT_LT(o.transform().position().y, 4);
    EXPECT_NEAR(o.transform().position().x, 1 + 3 * 0.5f, 0.05f);
}

// Moves its object along +x at a steady speed once started.
class Pusher : public Component {
public:
    float metresPerSecond = 0;
    void fixedUpdate() override {
        transform().setPosition(transform().position() + Vec3(metresPerSecond * Time::fixedDeltaTime(), 0, 0));
    }
};

TEST_F(RigidbodyTest, AKinematicBodyThatStoodStillPushesAsSoonAsItMovesAgain) {
    // A kinematic paddle waits a second beside a crate (long enough to rest), then sweeps
    // 1.2 m into it at 2 m/s: the crate hears of it and is shoved well along.
    ground();
    SceneObject& crate = object("Crate", {1.2f, 0.5f, 0});
    addBoxCollider(crate);
    addRigidbody(crate, {.mass = 1});
    ContactRecorder& ear = crate.addComponent<ContactRecorder>();
    SceneObject& paddle = object("Paddle", {0, 0.5f, 0});
    addBoxCollider(paddle, {.size = {0.2f, 1, 2}});
    addRigidbody(paddle, {.isKinematic = true});
    Pusher& pusher = paddle.addComponent<Pusher>();
    engine.runFor(1);
    ASSERT_NEAR(crate.transform().position().x, 1.2f, 1e-3f);
    pusher.metresPerSecond = 2;
    engine.runFor(0.6);
    EXPECT_THAT(ear.collisions, testing::Contains("Paddle"));
    EXPECT_GT(crate.transform().position().x, 1.55f);
}

// A soldier's hit box: a kinematic body on a child, moved only by moving the soldier.
TEST_F(RigidbodyTest, AKinematicBodyAsleepFollowsWhenItsParentMoves) {
    SceneObject& soldier = object("Soldier");
    SceneObject& chest = object("Chest");
    chest.transform().setParent(&soldier.transform(), false);
    chest.transform().setLocalPosition({0, 1.4f, 0});
    addBoxCollider(chest, {.size = {0.4f, 0.5f, 0.3f}});
    addRigidbody(chest, {.isKinematic = true});
    engine.runFor(1);  // long enough standing still to sleep

    soldier.transform().setPosition({3, 0, 0});
    engine.frame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({3, 1.4f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), &chest);
    EXPECT_NEAR(hit.point.z, -0.15f, 1e-3f);
    EXPECT_FALSE(Physics::raycast({0, 1.4f, -5}, {0, 0, 1}, hit));
}

TEST_F(RigidbodyTest, MovingADynamicBodysTransformTeleportsIt) {
    SceneObject& o = object("Ball", {0, 10, 0});
    addSphereCollider(o);
    Rigidbody& rb = addRigidbody(o);
    engine.runFrames(10);
    ASSERT_LT(o.transform().position().y, 10);
    o.transform().setPosition({5, 20, 0});
    engine.frame();
    EXPECT_NEAR(o.transform().position().x, 5, 1e-4f);
    EXPECT_GT(o.transform().position().y, 19.9f);
    EXPECT_LT(rb.velocity().y, 0);  // still falling: a teleport keeps velocity
}

TEST_F(RigidbodyTest, ABodyOfTwoCollidersTurnsAboutTheirCommonCentre) {
    // Two equal spheres 2 m apart on a child and the body's own object: the centre of mass
    // lies halfway, so a spin leaves that point in place.
    SceneObject& body = object("Dumbbell", {0, 0, 0});
    addSphereCollider(body, {.radius = 0.5f});
    SceneObject& end = object("End");
    end.transform().setParent(&body.transform(), false);
    end.transform().setLocalPosition({2, 0, 0});
    SphereCollider& endBall = addSphereCollider(end, {.radius = 0.5f});
    Rigidbody& rb = addRigidbody(body, {.angularDrag = 0, .useGravity = false});
    EXPECT_NEAR(rb.worldCenterOfMass().x, 1, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({2, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &endBall);  // each collider of the body is its own hit
    EXPECT_EQ(hit.rigidbody(), &rb);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    rb.setAngularVelocity({0, math::kPi, 0});  // half a turn a second
    engine.runFor(1);
    EXPECT_NEAR(rb.worldCenterOfMass().x, 1, 1e-3f);
    // Half a turn later the body's origin sits where the other end was.
    EXPECT_NEAR(body.transform().position().x, 2, 0.02f);
    EXPECT_NEAR(end.transform().position().x, 0, 0.02f);
}

TEST_F(RigidbodyTest, DragSlowsByOneOverOnePlusDragTimesStep) {
    SceneObject& o = object("Puck");
    addSphereCollider(o);
    Rigidbody& rb = addRigidbody(o, {.drag = 5, .useGravity = false});
    rb.setVelocity({10, 0, 0});
    engine.runFrames(10);
    EXPECT_NEAR(rb.velocity().x, 10 * std::pow(1 / (1 + 5 * 0.02f), 10.0f), 1e-3f);
}

TEST_F(RigidbodyTest, ARestingBodyFallsAsleepAndWakesWhenPushed) {
    ground();
    SceneObject& o = object("Crate", {0, 0.5f, 0});
    addBoxCollider(o);
    Rigidbody& rb = addRigidbody(o);
    engine.runFor(4);
    EXPECT_TRUE(rb.isSleeping());
    rb.addForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb.isSleeping());
    engine.frame();
    EXPECT_GT(o.transform().position().y, 0.55f);
}

TEST_F(RigidbodyTest, BodiesTakeTheSolverDefaultsInForceWhenMade) {
    Rigidbody& before = addRigidbody(object("Before"));
    EXPECT_EQ(before.solverIterations, 6);
    EXPECT_EQ(before.solverVelocityIterations, 1);
    world.setDefaultSolverIterations(16);
    world.setDefaultSolverVelocityIterations(16);
    Rigidbody& after = addRigidbody(object("After"));
    EXPECT_EQ(after.solverIterations, 16);
    EXPECT_EQ(after.solverVelocityIterations, 16);
    EXPECT_EQ(before.solverIterations, 6);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStaticWhereTheyStand) {
    ground();
    SceneObject& o = object("Crate", {0, 3, 0});
    addBoxCollider(o);
    Rigidbody& rb = addRigidbody(o);
    engine.runFrames(5);
    float y = o.transform().position().y;
    rb.setEnabled(false);
    engine.runFrames(20);
    EXPECT_EQ(o.transform().position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), &o);
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace eng::physics_test
