// PlayerWalker: moves the player's capsule (the engine's CharacterController) from the
// player's input: walk, sprint, crouch, prone, jump, gravity, slopes and steps, lean, and
// falls that hurt. Also the values the camera and the agents read (head height, lean,
// stance, falling distance). On the player object, beside FirstPersonPlayer.
#pragma once

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"

namespace game {

class FirstPersonPlayer;
class PlayerInput;

class PlayerWalker : public eng::Component {
public:
    // Speeds, metres per second.
    float walkSpeed = 4.5f;
    float sprintSpeed = 7.5f;
    float crouchSpeed = 2.2f;
    float proneSpeed = 1.0f;
    float backwardSpeedFactor = 0.7f;  // walking backwards is slower
    float airControl = 0.3f;           // 0 to 1: how much input steers in the air
    float acceleration = 30;           // m/s² toward the wanted ground velocity
    float jumpSpeed = 5.5f;            // upward speed at take-off
    float gravity = 18;                // m/s², downward
    float maxFallSpeed = 40;
    // Capsule heights, metres.
    float standingHeight = 1.8f;
    float crouchingHeight = 1.1f;
    float proneHeight = 0.5f;
    float stanceChangeSpeed = 6;  // metres of capsule height per second
    // Head height above the capsule's base as a share of the capsule height.
    float eyeHeightFactor = 0.9f;
    // Falls: no harm up to fallDamageHeight metres; then fallDamagePerMetre hit points for
    // every metre beyond it.
    float fallDamageHeight = 4;
    float fallDamagePerMetre = 12;
    // Lean: the lean point's sideways reach, metres, and how fast the lean follows.
    float leanDistance = 0.55f;
    float leanSpeed = 6;

    // Read by the camera and the agents.
    eng::Ref<eng::CharacterController> capsule;
    eng::Ref<eng::SceneObject> mainObj;  // the rig root the player stands in
    eng::Ref<eng::SceneObject> leanObj;  // the lean point: moves with the head while leaning
    eng::Ref<eng::Collider> leanCol;     // the lean point's collider
    float leanPos = 0;                   // metres sideways of the head, signed (right positive)
    float leanAmt = 0;                   // lean amount, −1 (left) to 1 (right)
    float midPos = 0;                    // head height above the player's position, metres
    float camDampSpeed = 0.1f;           // head-height smoothing time, seconds
    bool crouched = false;
    bool prone = false;
    bool moving = false;
    bool swimming = false;
    bool sprintActive = false;
    bool jumping = false;
    bool grounded = false;
    float fallingDistance = 0;    // metres fallen since the last time on the ground
    float inputX = 0;             // sideways move input, −1 to 1
    float inputY = 0;             // forward move input, −1 to 1
    float dropTime = -1000;       // scaled time of the last landing from a fall
    eng::Vec3 velocity{0, 0, 0};  // metres per second, world

    // Forgets the fall under way (a teleport is not a fall) and any speed carried.
    void resetFall();

    static void reflect(eng::Reflection<PlayerWalker>& r);

    void awake() override;
    void update() override;

private:
    void readStance(const PlayerInput* input);
    void move(const PlayerInput* input, float dt);
    void land();
    void updateLean(const PlayerInput* input, float dt);

    eng::Ref<FirstPersonPlayer> player_;
    eng::Ref<PlayerInput> input_;
    float highestY_ = 0;  // where the current fall began
    bool wasGrounded_ = true;
};

}  // namespace game
