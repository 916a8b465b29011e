// PlayerLook: turns the view object with the player's look input (yaw about world up,
// pitch about the view's right), adds weapon recoil, and turns the player's body to the
// view's yaw so the walker moves where the player looks. On the view object. The camera
// controller reads and writes these fields when it switches between first and third person.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class FirstPersonPlayer;
class PlayerInput;
class PlayerWalker;

class PlayerLook : public eng::Component {
public:
    // Limits and feel, degrees.
    float minimumY = -80;
    float maximumY = 80;
    float recoilRecoverySpeed = 10;  // recoil decays by this share per second

    // Yaw and pitch of the look, degrees (pitch up positive), and the recoil on top.
    float rotationX = 0;
    float rotationY = 0;
    float recoilX = 0;
    float recoilY = 0;
    float horizontalDelta = 0;  // this frame's yaw change, degrees
    eng::Quat xQuaternion = eng::math::kIdentity;
    eng::Quat yQuaternion = eng::math::kIdentity;
    eng::Quat originalRotation = eng::math::kIdentity;
    // Written by the camera controller.
    float playerMovedTime = 0;
    bool thirdPerson = false;      // the view orbits: the body turns only while moving
    bool tpIdleCamRotate = false;  // third person, idle: the look orbits the camera alone

    eng::Ref<eng::Transform> playerTransform;  // the body turned to the yaw; found at start

    // A kick of the view by `degreesUp` and `degreesSide`, decaying back.
    void AddRecoil(float degreesUp, float degreesSide);

    static void reflect(eng::Reflection<PlayerLook>& r);

    void start() override;
    void update() override;

private:
    void applyRotation();

    eng::Ref<PlayerInput> input_;
    eng::Ref<PlayerWalker> walker_;
};

}  // namespace game
