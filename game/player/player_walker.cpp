/*
 * Moves the player's capsule from the frame's requests: stance first, then walking, jumping and
 * falling, then the lean of the eye object. The order matters: the stance decides crouched and
 * prone, which set the speed, and the move decides grounded and sprintActive, which allow or
 * cancel the lean. Velocity, ground contact and the highest point since the last contact carry
 * over between frames, and landings get their fall height from them.
 */
#include "game/player/player_walker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/player/first_person_player.h"
#include "game/player/player_input.h"

namespace game {

namespace {
constexpr float kGroundStick = 2;         // m/s downward while grounded, to follow slopes down
constexpr float kMovingSpeed = 0.5f;      // m/s of ground speed that counts as moving
constexpr float kDropHeight = 0.5f;       // metres: a fall at least this long sets dropTime
constexpr float kHeadroomMargin = 0.05f;  // metres kept above the head when standing up
// Leaves out the player's own layer, so the headroom probe cannot hit the player.
constexpr eng::LayerMask kNotPlayer = eng::kDefaultRaycastLayers & ~eng::layerBit(kPlayerLayer);
}  // namespace

void PlayerWalker::awake() {
    // References set in the scene are kept; only empty ones are looked up.
    if (!capsule) capsule = getComponent<eng::CharacterController>();
    if (!mainObj && transform().parent()) mainObj = &transform().parent()->gameObject();
    if (leanObj && !leanCol) leanCol = leanObj->getComponent<eng::Collider>();
    player_ = getComponent<FirstPersonPlayer>();
    input_ = getComponent<PlayerInput>();
    if (capsule) {
        capsule->height = standingHeight;
        // A centre at half the height keeps the feet at the object's origin: a 1.8 m capsule is
        // centred at 0.9.
        capsule->center = {0, standingHeight * 0.5f, 0};
    }
    midPos = standingHeight * eyeHeightFactor;
    resetFall();
}

// Starts fall tracking afresh from the current position. With wasGrounded_ set, touching ground on
// the next move does not count as a landing, while a real drop from here is still measured.
void PlayerWalker::resetFall() {
    highestY_ = transform().position().y;
    fallingDistance = 0;
    velocity = {0, 0, 0};
    wasGrounded_ = true;
}

void PlayerWalker::update() {
    const float dt = eng::Time::deltaTime();
    if (dt <= 0 || !capsule) return;
    PlayerInput* input = input_.get();
    if (input) input->read();
    // The dead stand still; gravity still holds them.
    if (player_ && player_->isDead()) input = nullptr;
    inputX = input ? input->moveX : 0;
    inputY = input ? input->moveY : 0;
    readStance(input);
    move(input, dt);
    updateLean(input, dt);
}

void PlayerWalker::readStance(const PlayerInput* input) {
    const bool wantProne = input && input->proneHold;
    // Prone wins when both are held.
    const bool wantCrouch = input && input->crouchHold && !wantProne;
    const float wanted = wantProne ? proneHeight : wantCrouch ? crouchingHeight : standingHeight;
    const float current = capsule->height;
    float next = eng::math::moveTowards(current, wanted, stanceChangeSpeed * eng::Time::deltaTime());
    if (next > current) {
        // Standing up needs room above the head.
        eng::RaycastHit hit;
        // Centre of the capsule's top sphere: at a height of 1.2 and a radius of 0.3 it lies 0.9
        // above the feet. The cast goes up only by this frame's growth plus the margin.
        const eng::Vec3 head = transform().position() + eng::math::kUp * (current - capsule->radius);
        const float room = next - current + kHeadroomMargin;
        // The narrower sphere keeps walls that touch the capsule's sides from counting as a
        // ceiling.
        if (eng::Physics::sphereCast(head, capsule->radius * 0.9f, eng::math::kUp, hit, room, kNotPlayer,
                                     eng::QueryTriggers::Ignore)) {
            // Blocked: the height holds for this frame and the next update tries again, so the
            // player stays low until there is room.
            next = current;
        }
    }
    if (next != current) {
        capsule->height = next;
        capsule->center = {0, next * 0.5f, 0};
    }
    // Prone holds only at full depth and while still asked for. On the way down or back up the
    // player counts as crouched, which also rules out sprinting.
    prone = next <= proneHeight + 0.01f && wantProne;
    crouched = !prone && next < standingHeight - 0.01f;
    midPos = next * eyeHeightFactor;
}

void PlayerWalker::move(const PlayerInput* input, float dt) {
    eng::Vec2 wish{inputX, inputY};
    // Only shortens: a diagonal (1, 1) becomes about (0.71, 0.71), while a half-pushed stick keeps
    // its half speed.
    if (glm::length(wish) > 1) wish = glm::normalize(wish);
    // grounded is still the result of the previous frame's move here.
    sprintActive = input && input->sprintHold && inputY > 0.1f && !crouched && !prone && grounded;
    float speed = sprintActive ? sprintSpeed : prone ? proneSpeed : crouched ? crouchSpeed : walkSpeed;
    if (wish.y < 0) speed *= backwardSpeedFactor;

    eng::Vec3 forward = transform().forward();
    forward.y = 0;
    // A forward that points straight up or down has no flat part to normalize, so world forward
    // stands in.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : eng::math::kForward;
    // Perpendicular to forward on the ground plane: forward (0, 0, 1) gives right (1, 0, 0).
    const eng::Vec3 right{forward.z, 0, -forward.x};
    const eng::Vec3 wanted = (right * wish.x + forward * wish.y) * speed;

    // The largest change of horizontal velocity this frame; airControl scales it off the ground,
    // so a jump keeps much of its momentum when that factor is small.
    const float rate = acceleration * (grounded ? 1.0f : airControl) * dt;
    eng::Vec3 horizontal = eng::math::moveTowards(eng::Vec3{velocity.x, 0, velocity.z}, wanted, rate);
    float vertical = velocity.y;
    if (grounded && input && input->jumpPress && !prone) {
        vertical = jumpSpeed;
        jumping = true;
    } else if (grounded && vertical <= 0) {
        // A constant push instead of built-up gravity, so walking off a ledge starts the fall at 2
        // m/s however long the player stood there.
        vertical = -kGroundStick;
    } else {
        vertical = std::max(vertical - gravity * dt, -maxFallSpeed);
    }

    const eng::CollisionFlags flags = capsule->move(eng::Vec3{horizontal.x, vertical, horizontal.z} * dt);
    grounded = (flags & eng::kCollidedBelow) != 0;
    const eng::Vec3 moved = capsule->velocity();
    // Walls take the speed pushed into them; a ceiling ends the rise.
    horizontal = {moved.x, 0, moved.z};
    if ((flags & eng::kCollidedAbove) && vertical > 0) vertical = 0;
    velocity = {horizontal.x, grounded ? 0.0f : vertical, horizontal.z};
    moving = glm::length(horizontal) > kMovingSpeed;

    const float y = transform().position().y;
    if (grounded) {
        // land reads highestY_, so it must run before the next line resets it.
        if (!wasGrounded_) land();
        highestY_ = y;
        fallingDistance = 0;
        // On a take-off frame that still reports ground contact the speed is upward, so jumping
        // stays set.
        if (vertical <= 0) jumping = false;
    } else {
        // Falls count from the highest point, not from the ledge: a jump from 3 m that peaks at 4
        // m and ends at 0 is a 4 m fall.
        highestY_ = std::max(highestY_, y);
        fallingDistance = highestY_ - y;
    }
    wasGrounded_ = grounded;
}

void PlayerWalker::land() {
    const float fall = highestY_ - transform().position().y;
    if (fall >= kDropHeight) dropTime = static_cast<float>(eng::Time::time());
    // Only the metres beyond the limit hurt: with a limit of 4 and 10 damage per metre, a 6 m fall
    // costs 20.
    if (fall > fallDamageHeight && player_)
        player_->ApplyDamage((fall - fallDamageHeight) * fallDamagePerMetre);
}

void PlayerWalker::updateLean(const PlayerInput* input, float dt) {
    // Sprinting, leaving the ground or having no input brings the lean back to upright at the same
    // speed.
    const float wanted = input && grounded && !sprintActive ? static_cast<float>(input->leanInput) : 0.0f;
    leanAmt = eng::math::moveTowards(leanAmt, wanted, leanSpeed * dt);
    leanPos = leanAmt * leanDistance;
    // This line also applies the eye height from readStance, so it has to run even when the player
    // is not leaning.
    if (leanObj) leanObj->transform().setLocalPosition({leanPos, midPos, 0});
}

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
