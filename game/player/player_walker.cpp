#include "game/player/player_walker.h"

#include "game/player/first_person_player.h"
#include "game/player/player_input.h"

namespace game {

void PlayerWalker::awake() {}
void PlayerWalker::update() {}
void PlayerWalker::readStance(const PlayerInput*) {}
void PlayerWalker::move(const PlayerInput*, float) {}
void PlayerWalker::land() {}
void PlayerWalker::updateLean(const PlayerInput*, float) {}

void PlayerWalker::reflect(eng::Reflection<PlayerWalker>& r) {
    r.field("walkSpeed", &PlayerWalker::walkSpeed)
        .field("sprintSpeed", &PlayerWalker::sprintSpeed)
        .field("crouchSpeed", &PlayerWalker::crouchSpeed)
        .field("proneSpeed", &PlayerWalker::proneSpeed)
        .field("backwardSpeedFactor", &PlayerWalker::backwardSpeedFactor)
        .field("airControl", &PlayerWalker::airControl)
        .field("acceleration", &PlayerWalker::acceleration)
        .field("jumpSpeed", &PlayerWalker::jumpSpeed)
        .field("gravity", &PlayerWalker::gravity)
        .field("maxFallSpeed", &PlayerWalker::maxFallSpeed)
        .field("standingHeight", &PlayerWalker::standingHeight)
        .field("crouchingHeight", &PlayerWalker::crouchingHeight)
        .field("proneHeight", &PlayerWalker::proneHeight)
        .field("stanceChangeSpeed", &PlayerWalker::stanceChangeSpeed)
        .field("eyeHeightFactor", &PlayerWalker::eyeHeightFactor)
        .field("fallDamageHeight", &PlayerWalker::fallDamageHeight)
        .field("fallDamagePerMetre", &PlayerWalker::fallDamagePerMetre)
        .field("leanDistance", &PlayerWalker::leanDistance)
        .field("leanSpeed", &PlayerWalker::leanSpeed)
        .field("capsule", &PlayerWalker::capsule)
        .field("mainObj", &PlayerWalker::mainObj)
        .field("leanObj", &PlayerWalker::leanObj)
        .field("leanCol", &PlayerWalker::leanCol)
        .field("leanPos", &PlayerWalker::leanPos)
        .field("leanAmt", &PlayerWalker::leanAmt)
        .field("midPos", &PlayerWalker::midPos)
        .field("camDampSpeed", &PlayerWalker::camDampSpeed)
        .field("crouched", &PlayerWalker::crouched)
        .field("prone", &PlayerWalker::prone)
        .field("moving", &PlayerWalker::moving)
        .field("swimming", &PlayerWalker::swimming)
        .field("sprintActive", &PlayerWalker::sprintActive)
        .field("jumping", &PlayerWalker::jumping)
        .field("grounded", &PlayerWalker::grounded)
        .field("fallingDistance", &PlayerWalker::fallingDistance)
        .field("inputX", &PlayerWalker::inputX)
        .field("inputY", &PlayerWalker::inputY)
        .field("dropTime", &PlayerWalker::dropTime)
        .field("velocity", &PlayerWalker::velocity);
}

ENGINE_COMPONENT(PlayerWalker);

}  // namespace game
