/*
 * Accumulates yaw and pitch from the look input, lays decaying recoil over them and writes the
 * rotations of the view and the body. start finds the body with its input and walker; each update
 * then samples the input, adds it up, shrinks the recoil and applies the result. Recoil tilts the
 * view alone: the body gets the bare yaw, so a kick does not change the walking direction.
 */
#include "game/player/player_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/player_input.h"
#include "game/player/player_walker.h"

namespace game {

void PlayerLook::AddRecoil(float degreesUp, float degreesSide) {
    recoilY += degreesUp;
    recoilX += degreesSide;
}

void PlayerLook::start() {
    if (!playerTransform && FirstPersonPlayer::instance)
        playerTransform = &FirstPersonPlayer::instance->transform();
    if (playerTransform) {
        input_ = playerTransform->getComponent<PlayerInput>();
        walker_ = playerTransform->getComponent<PlayerWalker>();
        // Starts from the body's own yaw, so the first update does not snap the player to face
        // zero.
        rotationX = playerTransform->eulerAngles().y;
    }
}

void PlayerLook::update() {
    const float dt = eng::Time::deltaTime();
    if (dt <= 0) return;  // paused: the view holds still
    if (input_) {
        input_->read();
        horizontalDelta = input_->lookX;
        // fmod keeps the sign, so yaw stays between -360 and 360: 350 plus 20 becomes 10.
        rotationX = std::fmod(rotationX + input_->lookX, 360.0f);
        rotationY = std::clamp(rotationY + input_->lookY, minimumY, maximumY);
    } else {
        horizontalDelta = 0;
    }
    // At 10 per second and a 0.02 s frame, 0.8 of the recoil remains. The floor at 0 keeps a long
    // frame from flipping its sign.
    const float keep = std::max(0.0f, 1 - recoilRecoverySpeed * dt);
    recoilX *= keep;
    recoilY *= keep;
    applyRotation();
}

// Yaw about world up, then pitch about the view's own right: the view never rolls.
void PlayerLook::applyRotation() {
    xQuaternion = eng::math::angleAxis(rotationX + recoilX, eng::math::kUp);
    // Negated because a positive angle about the right axis tips the view down, while rotationY
    // counts up as positive.
    yQuaternion = eng::math::angleAxis(-(rotationY + recoilY), eng::math::kRight);
    if (!thirdPerson) transform().setRotation(originalRotation * xQuaternion * yQuaternion);
    const bool turnBody = !thirdPerson || (walker_ && walker_->moving);
    if (turnBody && playerTransform)
        playerTransform->setRotation(eng::math::angleAxis(rotationX, eng::math::kUp));
}

void PlayerLook::reflect(eng::Reflection<PlayerLook>& r) {
    r.field("minimumY", &PlayerLook::minimumY)
        .field("maximumY", &PlayerLook::maximumY)
        .field("recoilRecoverySpeed", &PlayerLook::recoilRecoverySpeed)
        .field("rotationX", &PlayerLook::rotationX)
        .field("rotationY", &PlayerLook::rotationY)
        .field("recoilX", &PlayerLook::recoilX)
        .field("recoilY", &PlayerLook::recoilY)
        .field("horizontalDelta", &PlayerLook::horizontalDelta)
        .field("xQuaternion", &PlayerLook::xQuaternion)
        .field("yQuaternion", &PlayerLook::yQuaternion)
        .field("originalRotation", &PlayerLook::originalRotation)
        .field("playerMovedTime", &PlayerLook::playerMovedTime)
        .field("thirdPerson", &PlayerLook::thirdPerson)
        .field("tpIdleCamRotate", &PlayerLook::tpIdleCamRotate)
        .field("playerTransform", &PlayerLook::playerTransform);
}

ENGINE_COMPONENT(PlayerLook);

}  // namespace game
