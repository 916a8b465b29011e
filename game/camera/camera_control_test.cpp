#include "game/camera/camera_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "game/camera/camera_test_rig.h"

namespace game {
namespace {

using eng::Vec3;

TEST(CameraControlClampAngle, WrapsByTheSignedRemainderThenLimits) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {-370, -360, 360, -10},
        {725, -25, 85, 5},
        {360, -360, 360, 0},
        {-360, -360, 360, 0},
        {720.5f, -360, 360, 0.5f},
        // The remainder keeps the sign: 350 is not read as -10, nor -725 as 355.
        {350, -25, 85, 85},
        {-725, -25, 85, -5},
        {-30, -25, 85, -25},
        {100, -25, 85, 85},
        {85, -25, 85, 85},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
    }
}

class CameraControlTest : public testing::Test, protected CameraTestRig {};

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float degreesBetween(const eng::Quat& a, const eng::Quat& b) {
    const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2 * std::acos(std::min(d, 1.0f)));
}

TEST_F(CameraControlTest, NothingMovesWhileTheTimeScaleIsZero) {
    for (bool thirdPerson : {false, true}) {
        SCOPED_TRACE(thirdPerson ? "third person" : "first person");
        if (thirdPerson) enterThirdPerson();
        engine.runFor(1.5);
        const Vec3 cameraAt = cameraPosition(), viewAt = view.transform().position();
        const eng::Quat cameraTurn = camera.transform().rotation(), viewTurn = view.transform().rotation();
        const float distance = cam.smoothedDistance;

        eng::Time::setTimeScale(0);
        player.transform().setPosition(player.transform().position() + Vec3{3, 0, 2});
        look.rotationX += 40;
        walker.leanPos = 0.5f;
        walker.inputX = 1;
        move(1, 0);
        pressToggle();
        engine.runFor(0.5);
        releaseToggle();

        expectNear(cameraPosition(), cameraAt, 0);
        expectNear(view.transform().position(), viewAt, 0);
        EXPECT_EQ(camera.transform().rotation(), cameraTurn);
        EXPECT_EQ(view.transform().rotation(), viewTurn);
        EXPECT_EQ(cam.smoothedDistance, distance);
        EXPECT_EQ(cam.thirdPersonActive, thirdPerson);
        EXPECT_FALSE(cam.rotating);

        eng::Time::setTimeScale(1);
        walker.leanPos = walker.inputX = 0;
        move(0, 0);
    }
}

TEST_F(CameraControlTest, TapEntersThirdPersonAndASecondTapReturnsOnceTheCameraIsClose) {
    BodyModel& body = player.addComponent<BodyModel>();
    cam.bodyModel = &body;
    engine.runFor(1.5);
    pressToggle();  // the press itself enters
    EXPECT_TRUE(cam.thirdPersonActive);
    EXPECT_TRUE(cam.tpState);
    EXPECT_FALSE(sway.enabled());
    EXPECT_FLOAT_EQ(cam.zoomDistance, 0.65f * cam.maxZoom);
    releaseToggle();
    EXPECT_TRUE(cam.thirdPersonActive);
    EXPECT_FALSE(cam.tpSwitching);
    engine.runFor(2);
    EXPECT_GT(glm::length(cameraPosition() - player.transform().position()), 5);

    look.rotationX = 30;
    engine.runFor(1);
    tapToggle();
    EXPECT_TRUE(cam.tpSwitching);
    EXPECT_FLOAT_EQ(cam.zoomDistance, cam.tpModeSwitchZoomDist);
    ASSERT_TRUE(engine.runUntil([&] { return !cam.thirdPersonActive; }, 5));
    EXPECT_FALSE(cam.tpSwitching);
    EXPECT_EQ(cam.smoothedDistance, 0);
    EXPECT_EQ(cam.currentDistance, 0);
    EXPECT_EQ(cam.zoomDistance, 0);
    EXPECT_FLOAT_EQ(body.tpswitchTime, now());

    engine.frame();  // the first-person frame undoes the third-person set-up
    EXPECT_FALSE(cam.tpState);
    EXPECT_TRUE(sway.enabled());
    EXPECT_TRUE(look.enabled());
    EXPECT_FALSE(look.thirdPerson);
    EXPECT_FLOAT_EQ(look.rotationX, 30);
    EXPECT_EQ(look.recoilY, 0);
    expectNear(cameraPosition(), cam.camPos);
}

TEST_F(CameraControlTest, HoldingTheToggleOrbitsAndItsReleaseIsNeverATap) {
    enterThirdPerson();
    const Vec3 viewAt = view.transform().position();
    const eng::Quat turnBefore = cam.camRotation;
    pressToggle();
    look.rotationX = 90;  // the look orbits the camera alone
    engine.runFor(0.3);   // past the hold time, well inside the tap window
    EXPECT_TRUE(cam.rotating);
    EXPECT_TRUE(look.tpIdleCamRotate);
    EXPECT_GT(degreesBetween(cam.camRotation, turnBefore), 30);
    expectNear(view.transform().position(), viewAt);

    releaseToggle();
    EXPECT_FALSE(cam.rotating);
    EXPECT_FALSE(cam.tpSwitching);
    engine.runFor(1);
    EXPECT_TRUE(cam.thirdPersonActive);

    // Held from first person: the press enters third person and the hold orbits.
    cam.thirdPersonActive = false;
    engine.runFor(0.5);
    pressToggle();
    engine.runFor(0.3);
    EXPECT_TRUE(cam.thirdPersonActive);
    EXPECT_TRUE(cam.rotating);
    releaseToggle();
    engine.runFor(1);
    EXPECT_TRUE(cam.thirdPersonActive);
    EXPECT_FALSE(cam.tpSwitching);
}

TEST_F(CameraControlTest, AWallPullsTheCameraInFrontOfItButSeeThroughThingsDoNot) {
    // The camera looks along +z, so it sits behind the player, along -z. The wall test
    // starts at the orbit centre, 1.25 × the shoulder height above the player.
    const Vec3 centre{0, 1.25f * cam.offset.y, 0};
    const float zoom = 0.65f * cam.maxZoom;
    // A wall's face 3.5 m behind the centre: a sphere of 0.3 m reaches it after 3.2 m.
    const float wallHit = 3.5f - cam.sphereSizeTpCol;
    struct Case {
        const char* name;
        const char* wallTag;
        const char* propTag;  // a small thing whose face is 1.9 m behind the centre, when set
        float expected;
    };
    const Case cases[] = {
        {"nothing behind", nullptr, nullptr, 0},
        {"a wall", "Untagged", nullptr, wallHit - zoom - 0.5f},
        {"a usable thing", "Usable", nullptr, 0},
        {"a thing that takes no hit marks", "NoHitMark", nullptr, 0},
        {"an arrow before a wall", "Untagged", "Usable", wallHit - zoom - 0.5f},
        {"a solid thing before a wall", "Untagged", "Untagged", 1.9f - cam.sphereSizeTpCol - zoom - 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<eng::SceneObject*> made;
        if (c.wallTag) {
            eng::SceneObject& wall = eng::SceneObject::create("Wall");
            wall.setTag(c.wallTag);
            wall.transform().setPosition(centre + Vec3{0, 0, -4});
            eng::addBoxCollider(wall, {.size = {4, 4, 1}});
            made.push_back(&wall);
        }
        if (c.propTag) {
            eng::SceneObject& prop = eng::SceneObject::create("Prop");
            prop.setTag(c.propTag);
            prop.transform().setPosition(centre + Vec3{0, 0, -2});
            eng::addBoxCollider(prop, {.size = {0.2f, 0.2f, 0.2f}});
            made.push_back(&prop);
        }
        enterThirdPerson();
        EXPECT_NEAR(cam.targetDistance, c.expected, 1e-3);
        // Settled, the camera stands at the wall test's distance short of the full zoom.
        expectNear(cameraPosition(), Vec3{0, cam.offset.y, -(zoom + c.expected)}, 0.02f);

        cam.thirdPersonActive = false;
        engine.runFor(0.5);
        for (eng::SceneObject* o : made) eng::destroy(o);
        engine.frame();
    }
}

TEST_F(CameraControlTest, TheLandingDipPlaysOncePerLanding) {
    std::vector<float> dips;  // the deepest point of each dip
    auto watch = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            const float before = cam.landValue;
            engine.frame();
            if (before == 0 && cam.landValue < 0) dips.push_back(0);
            if (!dips.empty()) dips.back() = std::min(dips.back(), cam.landValue);
            ASSERT_FLOAT_EQ(sights.jumpAmt, cam.landValue * 0.3f);
        }
    };
    walker.fallingDistance = 3;  // in the air from the start
    engine.runFor(1);
    watch(1);
    walker.fallingDistance = 0;  // lands
    watch(1.5);
    walker.jumping = true;
    watch(0.5);
    walker.jumping = false;
    watch(1.5);
    walker.fallingDistance = 1;  // a short drop is no fall
    watch(1);
    ASSERT_EQ(dips.size(), 2u);
    // Down for the first half of the dip, back for the second, one frame's step at a time.
    for (float deepest : dips) EXPECT_NEAR(deepest, -cam.landAmt * cam.landTime / 2, 1.5f / kFps);
    EXPECT_EQ(cam.landValue, 0);

    fpp.zoomed = true;  // aiming, the dip moves the weapon less
    walker.jumping = true;
    engine.runFor(0.5);
    walker.jumping = false;
    engine.runFor(0.1);
    EXPECT_LT(cam.landValue, 0);
    EXPECT_FLOAT_EQ(sights.jumpAmt, cam.landValue * 0.1f);
}

TEST_F(CameraControlTest, AfterATeleportTheViewFollowsWithoutLagAndTheWeaponDoesNotDip) {
    engine.runFor(2);
    player.transform().setPosition({10, 0, 5});
    fpp.teleportTime = now();
    walker.jumping = true;  // arrives in the air and lands at once
    engine.frame();
    walker.jumping = false;
    float deepestDip = 0;
    for (int frame = 0; now() < fpp.teleportTime + 0.7f; ++frame) {
        player.transform().setPosition({10 + 0.1f * frame, 0, 5});
        engine.frame();
        const Vec3 at = cameraPosition();
        ASSERT_NEAR(at.x, player.transform().position().x, 1e-4) << "frame " << frame;
        ASSERT_NEAR(at.z, 5, 1e-4);
        ASSERT_EQ(sights.jumpAmt, 0);
        deepestDip = std::min(deepestDip, cam.landValue);
    }
    EXPECT_LT(deepestDip, 0);  // the dip ran, only the weapon stayed still

    engine.runFor(1);
    const float x = player.transform().position().x;
    player.transform().setPosition({x + 1, 0, 5});
    engine.frame();
    EXPECT_LT(cameraPosition().x, x + 0.9f);  // the lag is back
}

TEST_F(CameraControlTest, TiltAndRollReturnAtSpeed32InTheFirstSecondAfterALoad) {
    auto roll = [&] { return eng::math::deltaAngle(0, camera.transform().localEulerAngles().z); };
    camera.transform().setLocalEulerAngles({0, 0, 10});
    engine.frame();
    EXPECT_EQ(cam.returnSpeedAmt, 32);
    EXPECT_NEAR(roll(), 10 * (1 - 32 / kFps), 1e-3);

    // A slow frame in that second brings the roll to rest rather than past it.
    camera.transform().setLocalEulerAngles({0, 0, 10});
    engine.frame(0.1);
    EXPECT_NEAR(roll(), 0, 1e-3);

    engine.runFor(1);
    camera.transform().setLocalEulerAngles({0, 0, 10});
    engine.frame();
    EXPECT_EQ(cam.returnSpeedAmt, sights.rollReturnSpeed);
    EXPECT_NEAR(roll(), 10 * (1 - sights.rollReturnSpeed / kFps), 1e-3);
}

TEST_F(CameraControlTest, TheCamerasOwnAnimationTiltsItUntilItsStateHasPlayed) {
    eng::AnimatorController kick("CameraKick");
    kick.addState("Kick", 0.5f, false);
    camera.addComponent<eng::Animator>().controller =
        &eng::AnimatorControllerLibrary::current().add(std::move(kick));
    auto pitch = [&] { return eng::math::deltaAngle(0, camera.transform().localEulerAngles().x); };
    engine.runFor(1.5);  // the state plays out once on its own; then it is played with angles to add
    camera.getComponent<eng::Animator>()->play("Kick");
    cam.CameraAnglesAnim = {0.1f, 0, 0};
    engine.runFor(0.25);
    EXPECT_GT(pitch(), 0.5f);
    engine.runFor(0.3);
    EXPECT_EQ(cam.CameraAnglesAnim, (Vec3{0, 0, 0}));
    engine.runFor(2);
    EXPECT_NEAR(pitch(), 0, 0.01f);
}

TEST_F(CameraControlTest, InDeepSlowMotionTheThirdPersonTurnStopsAtTheAimInsteadOfWhirling) {
    enterThirdPerson();
    look.rotationX = 90;
    eng::Time::setTimeScale(0.05f);
    engine.frame();
    EXPECT_LT(degreesBetween(cam.camRotation, eng::math::euler({0, 90, 0})), 0.01f);
}

}  // namespace
}  // namespace game
