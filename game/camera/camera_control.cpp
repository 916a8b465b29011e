/*
 * Places the player's camera each frame, either at the head with tilt and bob or behind the
 * shoulder with orbit, zoom and a wall test. start() looks up the rig once, and update() does
 * nothing unless that succeeded. Each frame settles which view applies, smooths the player's
 * position into camPos, then lets one of the two view branches place the camera and its parent,
 * the view object that carries the aim. thirdPersonActive is the view asked for and tpState the
 * view set up; where they differ, the branch first runs its one-time entry or exit step.
 */
#include "game/camera/camera_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_input.h"
#include "game/player/player_look.h"
#include "game/player/player_walker.h"
#include "game/player/view_effects.h"
#include "game/player/weapon_handler.h"

namespace game {
namespace {

using eng::math::clamp01;

// Follow and head-height smoothing.
constexpr float kTeleportSettleSeconds = 0.75f;  // no follow lag this long after a teleport
constexpr float kRecenterSeconds = 0.1f;         // no smoothing this long (× time scale) after a recentre
constexpr float kParentedFollowSeconds = 0.01f;  // follow smoothing while the player rides something
constexpr float kStanceRate = 4;                 // per second
// These multiply offsetAmt.y. With a positive offset, a positive share raises the third-person
// base point and a negative one lowers it.
constexpr float kCrouchStance = 0.5f;            // shares of the shoulder height
constexpr float kProneStance = -0.7f;
constexpr float kSwimAimStance = -0.3f;

// The view toggle.
constexpr float kTapFrames = 30;  // a release within this many frame times of the press is a tap
constexpr float kHoldToOrbitSeconds = 0.2f;

// Third person.
constexpr float kSprintEntryPullIn = 0.35f;  // metres closer than the switch distance when entering
constexpr float kWalkEntryPullIn = 0.2f;
constexpr float kEntryZoomShare = 0.65f;  // of maxZoom
constexpr float kZoomRate = 9;            // per second
constexpr float kShoulderHeightOrbit = 1.25f;
constexpr float kTurnRate = 0.35f * 60;  // per second of smoothed frame time, undone by the time scale
constexpr float kOffsetRate = 6;         // per second
constexpr float kSwitchBackSmoothing = 0.075f;
constexpr float kWallSmoothing = 0.15f;
constexpr float kWallMaxOut = 0.5f;  // metres the correction may stand beyond the wall test
constexpr float kSwitchCompleteMargin = 0.2f;
constexpr float kBodyHeightShare = 0.5f;
constexpr float kScrollZoomRate = 5;         // metres per unit of the scroll axis
constexpr float kReleaseLookSeconds = 0.1f;  // the view keeps following the aim this long after a shot

// First person.
constexpr float kLoadSettleSeconds = 1;  // after a level load the tilt returns quickly
constexpr float kLoadReturnSpeed = 32;
constexpr float kSprintLookRoll = -1000;
constexpr float kSlowLookRoll = -500;
constexpr float kLookRoll = -100;
// At 50 frames a second this comes to 75 × 0.02 = 1.5 degrees per frame for an animated angle of
// 1.
constexpr float kAngleRate = 75;  // degrees per second per unit of animated angle
constexpr float kLeanRoll = 3;

// The landing dip.
constexpr float kLandedBelowFall = 1.25f;  // metres
constexpr float kDipStepCap = 0.1f;        // seconds of dip per frame at most
constexpr float kAimDip = 0.1f;
constexpr float kHipDip = 0.3f;

// The share is not limited here, so callers clamp it to 0..1 first.
eng::Vec2 lerp(const eng::Vec2& from, const eng::Vec2& to, float t) {
    return from + (to - from) * t;
}

}  // namespace

// fmod keeps the sign, so 370 becomes 10 and -370 becomes -10 before the limits apply. With limits
// of -360 and 360 only this wrapping has an effect.
float CameraControl::ClampAngle(float angle, float min, float max) {
    const float r = std::fmod(angle, 360.0f);
    if (r < min) return min;
    if (r > max) return max;
    return r;
}

// ---- Start --------------------------------------------------------------------------

void CameraControl::start() {
    myTransform = &transform();
    if (!mainCameraTransform) {
        eng::Camera* main = eng::Camera::main();
        mainCameraTransform = main ? &main->transform() : &transform();
    }
    // Starts at the full shoulder offset. From here on offsetAmt is the moving value and offset
    // the setting it returns to.
    offsetAmt = offset;
    currentDistance = 0;
    zoomDistance = 0;
    rigReady_ = resolveRig();
}

// Stops at the first part it can't find, names it in the log and leaves the camera idle. The order
// follows the dependencies: the player leads to the weapon holder, and the camera's parent leads
// to the look components. The animator and WorldRecenter are optional, so their absence is not
// reported and their users test for them.
bool CameraControl::resolveRig() {
    auto missing = [this](const char* what) {
        eng::Log::error("CameraControl on '" + gameObject().path() + "': no " + what +
                        "; the camera stays put");
        return false;
    };
    if (!playerObj) playerObj = eng::SceneObject::findWithTag("Player");
    if (!playerObj) return missing("player object");
    playerObjTransform = &playerObj->transform();
    player_ = playerObj->getComponent<FirstPersonPlayer>();
    walker_ = playerObj->getComponent<PlayerWalker>();
    sights_ = playerObj->getComponent<PlayerSights>();
    input_ = playerObj->getComponent<PlayerInput>();
    worldRecenter_ = playerObj->getComponent<WorldRecenter>();
    if (!player_) return missing("FirstPersonPlayer on the player");
    if (!walker_) return missing("PlayerWalker on the player");
    if (!sights_) return missing("PlayerSights on the player");
    if (!input_) return missing("PlayerInput on the player");
    // The player's own weapon holder takes precedence; one assigned on the camera serves only when
    // the player has none.
    if (player_->weaponObj) weaponObj = player_->weaponObj;
    if (!weaponObj) return missing("weapon holder");
    sway_ = weaponObj->getComponent<WeaponSway>();
    arsenal_ = weaponObj->getComponent<PlayerArsenal>();
    if (!sway_) return missing("WeaponSway on the weapon holder");
    if (!arsenal_) return missing("PlayerArsenal on the weapon holder");
    eng::Transform* view = transform().parent();
    if (!view) return missing("view object (the camera's parent)");
    look_ = view->gameObject().getComponent<PlayerLook>();
    viewAnimation_ = view->gameObject().getComponent<ViewAnimation>();
    if (!look_) return missing("PlayerLook on the view object");
    if (!viewAnimation_) return missing("ViewAnimation on the view object");
    animator_ = getComponent<eng::Animator>();
    return true;
}

// ---- Update -------------------------------------------------------------------------

void CameraControl::update() {
    // Tested again every frame because the steps below dereference these members without a check
    // of their own.
    if (!rigReady_ || !player_ || !walker_ || !look_ || !sights_ || !sway_ || !viewAnimation_ || !input_ ||
        !arsenal_ || !transform().parent()) {
        return;
    }
    input_->read();  // this frame's controls, whichever of the rig updates first
    // Taking the later of the two times lets a teleport extend the no-lag window but never shorten
    // one already set through movingTime.
    movingTime = std::max(movingTime, player_->teleportTime);
    const Clock c{static_cast<float>(eng::Time::time()), eng::Time::deltaTime(), eng::Time::smoothDeltaTime(),
                  eng::Time::timeScale()};
    // A paused game skips the view work; among other things, the third-person turn divides by the
    // time scale.
    if (c.timeScale > 0 && c.frameTime > 0 && c.smoothedFrameTime > 0 && c.now > 0) {
        followWeaponInHand();
        if (allowThirdPerson) readViewToggle(c);
        // Both this and the toggle may change thirdPersonActive, so they run before followPlayer
        // and placeHead, which compute different positions for the two views.
        switchForScope(c);
        clearFinishedAnimation();
        followPlayer(c);
        placeHead(c);
        if (thirdPersonActive) {
            updateThirdPerson(c);
        } else {
            updateFirstPerson(c);
        }
    }
    // Stands outside the pause test. With a frame time of zero the dip's step is zero too, so the
    // dip holds still.
    dipOnLanding(c);
}

void CameraControl::followWeaponInHand() {
    CurrentWeaponBehaviorComponent = arsenal_->CurrentWeaponBehaviorComponent;
}

// A press in first person switches at once, and tpPressState then keeps the release of that same
// press from counting as a tap back. A press in third person is only timed: a quick release starts
// the return to first person, a longer hold orbits.
void CameraControl::readViewToggle(const Clock& c) {
    if (input_->toggleCameraDown) {
        tpPressTime = c.now;
        tpPressState = false;
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            tpPressState = true;
        }
    }
    // True on every frame the key is up, not just at the release. Setting tpPressState at the end
    // of this branch makes a tap count once.
    if (!input_->toggleCameraHold) {
        // A press that orbited the camera was a hold, however short, never a tap.
        const bool tap = c.now < tpPressTime + kTapFrames * c.frameTime && !tpPressState && !rotating;
        // The limit is counted in frames, so its length follows the frame rate: 30 frames last 0.5
        // s at 60 frames a second and 1 s at 30.
        if (tap) {
            if (!thirdPersonActive) {
                thirdPersonActive = true;
            } else if (allowFirstPerson && !tpSwitching) {
                // Only starts the move back; returnToFirstPerson runs over the following frames
                // and clears thirdPersonActive at its end.
                tpSwitching = true;
            }
        }
        rotating = false;
        // An orbit released while standing still is forgotten, so the aim later takes the
        // direction the camera is looking. One released on the move keeps rotated set, and the
        // camera swings back to the old aim.
        if (idleRotating) rotated = false;
        tpPressState = true;
    } else if (c.now > tpPressTime + kHoldToOrbitSeconds && !aiming()) {
        rotating = true;
    }
}

// Weapons with fpZoomForTp aim in first person even when played in third. tpScopeState records
// that this method made the switch, so a player who was already in first person is not thrown into
// third on lowering the weapon.
void CameraControl::switchForScope(const Clock& c) {
    const WeaponHandler* weapon = CurrentWeaponBehaviorComponent.get();
    if (!weapon || !weapon->fpZoomForTp) {
        // Changing to a weapon without the flag also forgets a pending return, and the view then
        // stays as it is.
        tpScopeState = false;
        return;
    }
    if (aiming() && thirdPersonActive && c.now > arsenal_->switchTime + weapon->readyTimeAmt) {
        tpScopeState = true;
        // Set directly rather than through tpSwitching, so the view changes in this same frame
        // without the glide.
        thirdPersonActive = false;
    }
    if (tpScopeState && !aiming()) {
        thirdPersonActive = true;
        tpScopeState = false;
    }
}

void CameraControl::clearFinishedAnimation() {
    // Once the animation has practically played out, its angles are zeroed; otherwise tiltCamera
    // would go on adding them every frame.
    if (animator_ && animator_->currentStateInfo(0).normalizedTime > 0.99f) CameraAnglesAnim = {0, 0, 0};
}

void CameraControl::followPlayer(const Clock& c) {
    const eng::Vec3 playerPosition = playerObjTransform->position();
    targetPos = playerPosition;
    // Leaning shifts the eye sideways in first person only; the third-person camera stays centred
    // on the player.
    if (!thirdPersonActive) targetPos += playerObjTransform->right() * walker_->leanPos;

    if (worldRecenter_ && c.now < worldRecenter_->worldRecenterTime + kRecenterSeconds * c.timeScale) {
        // Within a recentre's short window the smoothing restarts from the player's present
        // position each frame. Otherwise the camera would glide across the whole shift.
        tempLerpPos = playerPosition;
    } else if (c.now < movingTime + kTeleportSettleSeconds) {
        // Despite its name this is a smoothing time, where larger means slower. Zero makes the
        // camera land on the player at once.
        lerpSpeedAmt = 0;
    } else {
        const eng::Transform* parent = playerObjTransform->parent();
        // A detached player rides nothing when it has no parent, an attached one when its parent
        // is the walker's mainObj. With anything else as parent the follow is nearly rigid, so the
        // camera does not trail behind a moving carrier.
        const bool ridesNothing = player_->detachedFromRoot
                                      ? parent == nullptr
                                      : walker_->mainObj && parent == &walker_->mainObj->transform();
        const float goal = ridesNothing ? camSmoothSpeed : kParentedFollowSeconds;
        // The smoothing time changes by at most one second per second, so after a teleport the lag
        // comes back gradually instead of in one jump.
        lerpSpeedAmt = eng::math::moveTowards(lerpSpeedAmt, goal, c.frameTime);
    }
    tempLerpPos = eng::math::smoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, c.smoothedFrameTime);
}

void CameraControl::placeHead(const Clock& c) {
    // Runs in both views, although only first person uses the result, so the head height is
    // already current when the view switches back.
    dampOrg = eng::math::smoothDamp(dampOrg, walker_->midPos, dampVelocity, walker_->camDampSpeed,
                                    c.smoothedFrameTime);
    // The order decides when several states hold at once. A player who crouches without moving
    // falls through to the later cases, usually to 0.
    if (walker_->crouched && walker_->moving) {
        stancePos = offsetAmt.y * kCrouchStance;
    } else if (walker_->prone) {
        stancePos = offsetAmt.y * kProneStance;
    } else if (walker_->swimming && aiming()) {
        stancePos = offsetAmt.y * kSwimAimStance;
    } else {
        stancePos = 0;
    }
    // At 50 frames a second each frame closes 4 × 0.02 = 0.08 of the gap. The clamp stops frames
    // longer than a quarter second from overshooting.
    stancePosAmt += (stancePos - stancePosAmt) * clamp01(kStanceRate * c.frameTime);

    if (thirdPersonActive) {
        camPos = tempLerpPos + playerObjTransform->up() * stancePosAmt;
    } else {
        const eng::Vec3& bob = viewAnimation_->camPosAnim;
        const eng::Vec3& bobScale = sights_->camPositionBobAmt;
        // Head height and vertical bob go along the world's up axis, the sideways bob along the
        // player's right.
        camPos = tempLerpPos + playerObjTransform->right() * (bob.x * bobScale.x) +
                 eng::math::kUp * (dampOrg + bob.y * bobScale.y);
    }
}

// ---- Third person -------------------------------------------------------------------

void CameraControl::updateThirdPerson(const Clock& c) {
    if (!tpState) enterThirdPerson(c);
    // enterThirdPerson switched WeaponSway off, so the weapon holder takes its rotation from the
    // camera here.
    if (weaponObj) weaponObj->transform().setRotation(transform().rotation());
    look_->thirdPerson = true;

    vertical = ClampAngle(look_->rotationY + look_->recoilY, verticalMin, verticalMax);
    horizontal = ClampAngle(look_->rotationX, -360, 360);
    smoothedDistance += (zoomDistance - smoothedDistance) * clamp01(kZoomRate * c.smoothedFrameTime);
    targetPos2 = camPos + playerObjTransform->up() * (offsetAmt.y * kShoulderHeightOrbit);
    // The factor is undone by the time scale so slow motion does not slow the turn; past 1
    // (a slow frame, deep slow motion) it would overshoot and whirl, so it stops there.
    const float turn = clamp01(c.smoothedFrameTime * kTurnRate / c.timeScale);
    camRotation = glm::slerp(camRotation, eng::math::euler({-vertical, horizontal, 0}), turn);
    // Dividing by the distance keeps the sideways shift constant at every zoom: an offset.x of 0.4
    // at distance 2 gives -0.2, and 2 × -0.2 is again -0.4 m. At distance zero the last direction
    // stands, which avoids the division.
    if (smoothedDistance != 0) direction = camRotation * eng::Vec3{-offsetAmt.x / smoothedDistance, 0, -1};

    // The return glide replaces the wall test and the zoom, because those would pull offsetAmt,
    // currentDistance and zoomDistance back to their third-person values.
    if (tpSwitching) {
        returnToFirstPerson(c);
    } else {
        keepClearOfWalls(c);
        zoom(c);
    }
    placeThirdPersonView(c);
    if (!walker_->moving) {
        sights_->side = 0;
        sights_->raise = 0;
    }
}

void CameraControl::enterThirdPerson(const Clock& c) {
    eng::Transform& view = viewObject();
    look_->playerMovedTime = c.now;
    // The orbit starts from the view object's present direction, so the picture does not swing
    // when the view changes.
    look_->rotationX = view.eulerAngles().y;
    camRotation = view.rotation();
    currentDistance = 0;
    // The camera starts close to the switch distance rather than at the head, then glides out to
    // the entry zoom: a maxZoom of 4 would give 0.65 × 4 = 2.6 m.
    smoothedDistance = tpModeSwitchZoomDist - (walker_->sprintActive ? kSprintEntryPullIn : kWalkEntryPullIn);
    zoomDistance = kEntryZoomShare * maxZoom;
    sway_->setEnabled(false);
    tpState = true;
}

// Runs each frame while tpSwitching is set. It lowers the wanted distance to tpModeSwitchZoomDist
// and centres the shoulder offset, while updateThirdPerson lets smoothedDistance glide after it.
void CameraControl::returnToFirstPerson(const Clock& c) {
    const float rate = clamp01(kOffsetRate * c.smoothedFrameTime);
    offsetAmt = lerp(offsetAmt, {0, fpZoomHeadHeight}, rate);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance =
        eng::math::smoothDamp(currentDistance, 0, distanceVelocity, kSwitchBackSmoothing, c.frameTime);
    // The glide closes a share of the gap each frame and would take long to arrive exactly, so
    // coming within the margin counts as done.
    if (smoothedDistance >= tpModeSwitchZoomDist + kSwitchCompleteMargin) return;

    currentDistance = smoothedDistance = targetDistance = zoomDistance = 0;
    if (bodyModel) bodyModel->tpswitchTime = c.now;
    const float capsuleHeight = walker_->capsule ? walker_->capsule->height : 0;
    targetPos2 = camPos + playerObjTransform->up() * (offsetAmt.y * kBodyHeightShare * capsuleHeight);
    // tpState stays true on purpose here: the next frame takes the first-person branch, sees it
    // and runs leaveThirdPerson.
    thirdPersonActive = false;
    tpSwitching = false;
}

void CameraControl::keepClearOfWalls(const Clock& c) {
    // A correction to the zoom distance, not a distance of its own: 0 when the way is clear, and
    // normally negative when something stands in it.
    targetDistance = AdjustLineOfSight(targetPos2, direction);
    // Pulled in at once when a wall comes closer, let out only as fast as the smoothing.
    const float smoothed =
        eng::math::smoothDamp(currentDistance, targetDistance, distanceVelocity, kWallSmoothing, c.frameTime);
    // If the correction drops from 0 to -2, the camera is at -1.5 or closer in the same frame and
    // the smoothing covers the rest.
    currentDistance = std::min(smoothed, targetDistance + kWallMaxOut);
    // Also brings the shoulder offset back after a return to first person has centred it, since
    // entering third person does not reset it.
    offsetAmt = lerp(offsetAmt, offset, clamp01(kOffsetRate * c.smoothedFrameTime));
}

void CameraControl::zoom(const Clock& c) {
    if (aiming()) {
        if (!zoomState) {
            // Saved on the first frame of aiming only; later frames would store the already
            // reduced distance and the old zoom would be lost.
            previousZoomDist = zoomDistance;
            zoomState = true;
        }
        const WeaponHandler* weapon = CurrentWeaponBehaviorComponent.get();
        const float readyTime = weapon ? weapon->readyTimeAmt : 0;
        const bool swinging = weapon && weapon->meleeSwingDelay != 0;
        // The camera closes in once the weapon is ready after a switch. A weapon with a non-zero
        // meleeSwingDelay keeps the distance it had.
        if (c.now > arsenal_->switchTime + readyTime && !swinging) zoomDistance = minZoom;
        return;
    }
    if (zoomState) {
        zoomDistance = previousZoomDist;
        zoomState = false;
    }
    if (rotating) {
        // The wheel acts only while orbiting. A positive axis value brings the camera closer, 5 m
        // per unit, within minZoom and maxZoom.
        zoomDistance =
            std::clamp(zoomDistance - kScrollZoomRate * eng::Input::getAxis(kZoomAxis), minZoom, maxZoom);
    }
}

void CameraControl::placeThirdPersonView(const Clock& c) {
    // The wall correction is added to the smoothed zoom: a zoom of 3 with a correction of -1 puts
    // the camera 2 units along the direction.
    const eng::Vec3 placement =
        camPos + direction * (currentDistance + smoothedDistance) + playerObjTransform->up() * offsetAmt.y;
    eng::Transform& view = viewObject();
    eng::Transform& camera = transform();
    if (viewFollowsAim(c)) {
        if (!angleState) {
            if (rotated) {
                // The orbit was made on the move, so the look yaw goes back to the view object's
                // and the camera swings behind the old aim again.
                look_->rotationX = view.eulerAngles().y;
                rotated = false;
            }
            // The camera is the view object's child. Laying it exactly on its parent first lets
            // the two lines that place the view object carry it along.
            camera.setPositionAndRotation(view.position(), view.rotation());
            angleState = true;
        }
        idleRotating = false;
        look_->tpIdleCamRotate = false;
        view.setRotation(camRotation);
        view.setPosition(placement);
        return;
    }
    // Idle or orbiting: the camera circles on its own and the view object (the aim) stays.
    if (angleState) {
        // The view object takes over the camera's direction once, on the first idle frame, and
        // then holds it as the aim while the camera circles.
        view.setRotation(camera.rotation());
        angleState = false;
    }
    if (rotating && moveInput()) {
        rotated = true;
        idleRotating = false;
    } else {
        idleRotating = true;
    }
    look_->tpIdleCamRotate = true;
    camera.setRotation(camRotation);
    camera.setPosition(placement);
}

// Orbiting overrides everything else. Otherwise moving, attacking, throwing, aiming or
// constantLooking ties the view to the aim, and a fresh shot keeps it tied for a moment so the
// camera does not break away between shots.
bool CameraControl::viewFollowsAim(const Clock& c) const {
    if (rotating) return false;
    const WeaponHandler* weapon = CurrentWeaponBehaviorComponent.get();
    const bool justReleased = weapon && c.now < weapon->releaseTimer + kReleaseLookSeconds;
    return moveInput() || input_->fireHold || input_->grenadeHold || input_->meleePress || justReleased ||
           arsenal_->offhandThrowActive || constantLooking || aiming();
}

// Returns how far to shift the camera from the wanted zoom. A hit at 2 m with a zoom of 3 and a
// padding of 0.1 gives 2 - 3 + 0.1 = -0.9; with nothing in the way it gives 0.
float CameraControl::AdjustLineOfSight(const eng::Vec3& target, const eng::Vec3& along) {
    // No direction, no ray: a cast along nothing would report nothing worth trusting.
    if (glm::dot(along, along) == 0) return 0;
    // The cast covers the wanted zoom, not the distance reached so far, so a wall is known before
    // the camera glides out to it.
    eng::Physics::sphereCastAll(target, sphereSizeTpCol, along, wallHits_, zoomDistance, clipMask,
                                eng::QueryTriggers::Ignore);
    // The nearest hit that is not see-through: a loose arrow before a wall must not let the
    // camera into the wall behind it.
    for (const eng::RaycastHit& hit : wallHits_) {
        // The first hit that qualifies ends the loop, so the result depends on the hits being
        // ordered from near to far.
        const eng::SceneObject* object = hit.gameObject();
        if (!object) continue;
        const bool seeThrough = std::any_of(std::begin(kSeeThroughTags), std::end(kSeeThroughTags),
                                            [object](const char* tag) { return object->compareTag(tag); });
        if (!seeThrough) return hit.distance - zoomDistance + rayTestPadding;
    }
    return 0;
}

// ---- First person -------------------------------------------------------------------

void CameraControl::updateFirstPerson(const Clock& c) {
    if (tpState) leaveThirdPerson(c);
    // Parent before child: moving the view object afterwards would carry the camera off the head
    // position.
    viewObject().setPosition(camPos);
    transform().setPosition(camPos);
    look_->thirdPerson = false;
    tiltCamera(c);
}

// Hands the third-person angles over to the look component so first person starts with the same
// direction. The angles are written after look_ is enabled again, so they stand whatever its
// enabling does.
void CameraControl::leaveThirdPerson(const Clock& c) {
    eng::Transform& view = viewObject();
    look_->playerMovedTime = c.now;
    look_->setEnabled(false);
    view.setRotation(eng::math::euler({-vertical, horizontal, 0}));
    transform().setRotation(view.rotation());
    look_->setEnabled(true);
    look_->rotationX = horizontal;
    look_->rotationY = vertical;
    look_->horizontalDelta = 0;
    look_->recoilX = 0;
    // vertical already includes the recoil, so leaving it here would count it twice.
    look_->recoilY = 0;
    look_->xQuaternion = eng::math::kIdentity;
    look_->yQuaternion = eng::math::kIdentity;
    look_->originalRotation = eng::math::kIdentity;
    sway_->setEnabled(true);
    sway_->localSide = 0;
    sway_->localRaise = 0;
    tpState = false;
}

void CameraControl::tiltCamera(const Clock& c) {
    if (eng::Time::timeSinceLevelLoad() < kLoadSettleSeconds) {
        returnSpeedAmt = kLoadReturnSpeed;
    } else {
        returnSpeedAmt = viewUnderwater ? sights_->rollReturnSpeedSwim : sights_->rollReturnSpeed;
    }
    if (walker_->sprintActive) {
        rollAmt = sights_->sprintStrafeRoll;
        // At normal speed the factor is zero, so a sprint gets look roll only in slow motion: a
        // time scale of 0.5 gives -500 × btLookRoll.
        lookRollAmt = (1 - c.timeScale) * kSprintLookRoll * sights_->btLookRoll;
    } else {
        rollAmt = sights_->walkStrafeRoll;
        if (viewUnderwater) {
            lookRollAmt = sights_->swimLookRoll * kLookRoll;
        } else if (c.timeScale < 1) {
            lookRollAmt = (1 - c.timeScale) * kSlowLookRoll * sights_->btLookRoll;
        } else {
            lookRollAmt = sights_->lookRoll * kLookRoll;
        }
    }

    eng::Transform& camera = transform();
    // Past 1 the return would overshoot rest and flip the tilt's sign (a slow frame in the
    // first second after a load), so the step stops at rest.
    const float t = clamp01(c.frameTime * returnSpeedAmt);
    // The camera first moves back towards rest and the tilt is then added on top, so a tilt lasts
    // only as long as its cause does.
    camera.setLocalRotation(glm::slerp(camera.localRotation(), eng::math::kIdentity, t));
    deltaAmt = kAngleRate * std::min(c.frameTime, 1.0f);

    const eng::Vec3 angles = camera.localEulerAngles();
    const eng::Vec3& anim = viewAnimation_->camAngleAnim;
    const eng::Vec3& bob = sights_->camAngleBobAmt;
    const float d = deltaAmt;
    // The animated x and y angles are crossed over, y turning about x and x about y. The roll
    // terms use the same share t as the return step, so the two balance: steady strafing alone
    // settles at about inputX × rollAmt degrees, whatever the frame rate.
    const eng::Vec3 tilted{
        angles.x - anim.y * bob.y * d + d * CameraAnglesAnim.x,
        angles.y - anim.x * bob.x * d + d * CameraAnglesAnim.y,
        angles.z - anim.z * bob.z * d + d * CameraAnglesAnim.z - kLeanRoll * walker_->leanAmt * t -
            walker_->inputX * rollAmt * t - sights_->side * lookRollAmt * t,
    };
    tempCamAngles = eng::math::euler(tilted);
    camera.setLocalRotation(tempCamAngles);
}

// ---- The landing dip ----------------------------------------------------------------

void CameraControl::dipOnLanding(const Clock& c) {
    // Armed again only once the player is in the air and the last dip has played out.
    if (walker_->fallingDistance < kLandedBelowFall && !walker_->jumping) {
        // landState makes one landing start one dip; without it, standing on the ground would
        // restart the dip every frame.
        if (!landState) {
            landStartTime = c.now;
            landState = true;
        }
    } else if (landState && c.now > landStartTime + landTime) {
        landState = false;
    }

    if (c.now < landStartTime + landTime) {
        const float step = landAmt * std::min(c.frameTime, kDipStepCap);
        // Down for the first half of landTime and up for the second, at the same speed.
        landValue += c.now <= landStartTime + landTime / 2 ? -step : step;
    } else {
        // Uneven frame times can leave a small remainder after the rise, so the value is set to
        // exactly zero.
        landValue = 0;
    }
    gunDown = landValue * (aiming() ? kAimDip : kHipDip);
    // Held at zero for a while after a teleport, so that arriving somewhere does not look like a
    // landing.
    sights_->jumpAmt = c.now > movingTime + kTeleportSettleSeconds ? gunDown : 0;
}

// ---- Helpers ------------------------------------------------------------------------

eng::Transform& CameraControl::viewObject() const {
    // Has no test for a missing parent, so it may be called only after update() has checked that
    // there is one.
    return *transform().parent();
}

bool CameraControl::aiming() const {
    return player_->zoomed;
}

bool CameraControl::moveInput() const {
    return input_->moveX != 0 || input_->moveY != 0;
}

void CameraControl::reflect(eng::Reflection<CameraControl>& r) {
    // The entries up to movingTime include the settings a scene can supply, so their strings have
    // to match the names stored there.
    r.field("playerObj", &CameraControl::playerObj)
        .field("weaponObj", &CameraControl::weaponObj)
        .field("mainCameraTransform", &CameraControl::mainCameraTransform)
        .field("bodyModel", &CameraControl::bodyModel)
        .field("constantLooking", &CameraControl::constantLooking)
        .field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim)
        .field("allowThirdPerson", &CameraControl::allowThirdPerson)
        .field("allowFirstPerson", &CameraControl::allowFirstPerson)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
        .field("offset", &CameraControl::offset)
        .field("minZoom", &CameraControl::minZoom)
        .field("maxZoom", &CameraControl::maxZoom)
        .field("verticalMin", &CameraControl::verticalMin)
        .field("verticalMax", &CameraControl::verticalMax)
        .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
        .field("rayTestPadding", &CameraControl::rayTestPadding)
        .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
        .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
        .field("viewUnderwater", &CameraControl::viewUnderwater)
        .field("clipMask", &CameraControl::clipMask)
        .field("landTime", &CameraControl::landTime)
        .field("landAmt", &CameraControl::landAmt)
        .field("movingTime", &CameraControl::movingTime)
        // State, for dumps and the runner.
        .field("camPos", &CameraControl::camPos)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("smoothedDistance", &CameraControl::smoothedDistance)
        .field("targetDistance", &CameraControl::targetDistance)
        .field("currentDistance", &CameraControl::currentDistance)
        .field("tpSwitching", &CameraControl::tpSwitching)
        .field("rotating", &CameraControl::rotating)
        .field("landValue", &CameraControl::landValue);
}

ENGINE_COMPONENT(CameraControl);

}  // namespace game
