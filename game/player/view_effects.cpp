/*
 * Turns the player's walking and looking into small offsets for the weapon holder and the view.
 * WeaponSway moves its own transform, while ViewAnimation only stores its offsets for the camera
 * to add. Both look up the player once in start(), so without a player at that moment their
 * references stay empty and the motion that depends on them stays at zero. PlayerSights carries
 * values from the camera to the sway, and the remaining components hold plain state.
 */
#include "game/player/view_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/player_look.h"
#include "game/player/player_walker.h"

namespace game {

// The quoted names are separate from the members, so renaming a member does not change its
// reflected name.
void PlayerSights::reflect(eng::Reflection<PlayerSights>& r) {
    r.field("camPositionBobAmt", &PlayerSights::camPositionBobAmt)
        .field("camAngleBobAmt", &PlayerSights::camAngleBobAmt)
        .field("sprintStrafeRoll", &PlayerSights::sprintStrafeRoll)
        .field("walkStrafeRoll", &PlayerSights::walkStrafeRoll)
        .field("lookRoll", &PlayerSights::lookRoll)
        .field("btLookRoll", &PlayerSights::btLookRoll)
        .field("swimLookRoll", &PlayerSights::swimLookRoll)
        .field("rollReturnSpeed", &PlayerSights::rollReturnSpeed)
        .field("rollReturnSpeedSwim", &PlayerSights::rollReturnSpeedSwim)
        .field("side", &PlayerSights::side)
        .field("raise", &PlayerSights::raise)
        .field("jumpAmt", &PlayerSights::jumpAmt);
}

// The rest position has to be taken before the first update moves the holder, because every later
// position is built from it. It replaces any value set earlier.
void WeaponSway::start() {
    restPosition = transform().localPosition();
    if (FirstPersonPlayer* player = FirstPersonPlayer::instance.get()) {
        sights_ = player->getComponent<PlayerSights>();
        walker_ = player->walker();
        look_ = player->viewObj ? player->viewObj->getComponent<PlayerLook>() : nullptr;
    }
}

// The weapons trail the look a little and bob with the walk; the camera's side and raise
// and the landing dip push them on top.
void WeaponSway::update() {
    const float dt = eng::Time::deltaTime();
    if (dt <= 0) return;
    // The minus sign makes the weapons lag behind the turn. At 0.02 per degree the clamp of 0.06
    // is reached at 3 degrees, so a change of 5 gives -0.06, not -0.1.
    const float lookSide = look_ ? -look_->horizontalDelta * swayAmount : 0.0f;
    const float wantedSide = std::clamp(lookSide, -maxSway, maxSway);
    // The share of the remaining gap closed this frame: 0.16 for a frame of 0.02 s. The cap at 1
    // keeps a long frame from overshooting the target.
    const float follow = std::min(1.0f, swaySmooth * dt);
    localSide += (wantedSide - localSide) * follow;
    float bob = 0;
    // The phase advances only while walking on the ground, so the bob resumes where it stopped.
    // Otherwise the bob target is 0 and localRaise eases back.
    if (walker_ && walker_->moving && walker_->grounded) {
        bobPhase_ += dt * (walker_->sprintActive ? 13.0f : 9.0f);
        bob = std::sin(bobPhase_ * 2) * bobAmount;
    }
    float dip = 0, side = 0, raise = 0;
    if (sights_) {
        dip = sights_->jumpAmt;
        side = sights_->side * maxSway;
        raise = sights_->raise * maxSway;
    }
    // The raise is smoothed together with the bob, whereas side and dip are added unsmoothed in
    // the next step and act at once.
    localRaise += (bob + raise - localRaise) * follow;
    // Set from the rest position each time rather than added to the current one, so offsets cannot
    // build up.
    transform().setLocalPosition(restPosition + eng::Vec3{localSide + side, localRaise + dip, 0});
}

void WeaponSway::reflect(eng::Reflection<WeaponSway>& r) {
    r.field("swayAmount", &WeaponSway::swayAmount)
        .field("maxSway", &WeaponSway::maxSway)
        .field("swaySmooth", &WeaponSway::swaySmooth)
        .field("bobAmount", &WeaponSway::bobAmount)
        .field("localSide", &WeaponSway::localSide)
        .field("localRaise", &WeaponSway::localRaise)
        .field("restPosition", &WeaponSway::restPosition);
}

void ViewAnimation::start() {
    if (FirstPersonPlayer* player = FirstPersonPlayer::instance.get()) walker_ = player->walker();
}

// A figure-eight head bob while walking on the ground, easing out when the player stops.
void ViewAnimation::update() {
    const float dt = eng::Time::deltaTime();
    if (dt <= 0) return;
    const bool walking = walker_ && walker_->moving && walker_->grounded;
    const float weight = walking ? 1.0f : 0.0f;
    // The phase is kept when the player stops; the weight of 0 alone brings both targets back to
    // zero.
    if (walking) phase_ += dt * (walker_->sprintActive ? sprintBobSpeed : walkBobSpeed);
    const float ease = std::min(1.0f, 8 * dt);
    // Up and down runs at twice the sideways rate, which draws the figure eight: at phase π/4 the
    // target is (0.71, 1), at π/2 it is (1, 0).
    const eng::Vec3 wantedPos{std::sin(phase_) * weight, std::sin(phase_ * 2) * weight, 0};
    // The first angle follows the vertical bob, the other two the sideways one, which keeps
    // rotation and position in step.
    const eng::Vec3 wantedAngle{std::sin(phase_ * 2) * weight, std::sin(phase_) * weight,
                                std::sin(phase_) * weight};
    camPosAnim += (wantedPos - camPosAnim) * ease;
    camAngleAnim += (wantedAngle - camAngleAnim) * ease;
}

void ViewAnimation::reflect(eng::Reflection<ViewAnimation>& r) {
    r.field("camPosAnim", &ViewAnimation::camPosAnim)
        .field("camAngleAnim", &ViewAnimation::camAngleAnim)
        .field("walkBobSpeed", &ViewAnimation::walkBobSpeed)
        .field("sprintBobSpeed", &ViewAnimation::sprintBobSpeed);
}

// Records the moment only; nothing is moved here.
void WorldRecenter::Recenter() {
    worldRecenterTime = static_cast<float>(eng::Time::time());
}

void WorldRecenter::reflect(eng::Reflection<WorldRecenter>& r) {
    r.field("worldRecenterTime", &WorldRecenter::worldRecenterTime)
        .method("Recenter", &WorldRecenter::Recenter);
}

void BodyModel::reflect(eng::Reflection<BodyModel>& r) {
    r.field("tpswitchTime", &BodyModel::tpswitchTime).field("model", &BodyModel::model);
}

ENGINE_COMPONENT(PlayerSights);
ENGINE_COMPONENT(WeaponSway);
ENGINE_COMPONENT(ViewAnimation);
ENGINE_COMPONENT(WorldRecenter);
ENGINE_COMPONENT(BodyModel);

}  // namespace game
