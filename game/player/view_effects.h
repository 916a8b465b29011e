// The small parts of the rig that shape what the view shows and that the camera controller
// reads or writes: the sights (bob and roll amounts, the weapon's side and raise), the
// weapon sway, the view's animation offsets, the world-recenter time and the body model.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class PlayerWalker;
class PlayerLook;

// On the player: the bob and roll settings and the weapon's side and raise offsets.
class PlayerSights : public eng::Component {
public:
    eng::Vec3 camPositionBobAmt{0.04f, 0.05f, 0};  // view position bob scale, x sideways, y up
    eng::Vec3 camAngleBobAmt{0.4f, 0.4f, 0.6f};    // view angle bob scale, degrees per unit
    float sprintStrafeRoll = 2;
    float walkStrafeRoll = 1;
    float lookRoll = 0.02f;
    float btLookRoll = 0.02f;  // look roll in slow motion
    float swimLookRoll = 0.02f;
    float rollReturnSpeed = 4;
    float rollReturnSpeedSwim = 2;
    // Weapon offsets the camera writes and the sway reads.
    float side = 0;     // −1 to 1
    float raise = 0;    // −1 to 1
    float jumpAmt = 0;  // the landing dip's push on the weapon, metres

    static void reflect(eng::Reflection<PlayerSights>& r);
};

// On the weapon holder: a small lag of the weapons behind the look and the walk.
class WeaponSway : public eng::Component {
public:
    float swayAmount = 0.02f;         // metres per degree of look change
    float maxSway = 0.06f;            // metres
    float swaySmooth = 8;             // per second
    float bobAmount = 0.015f;         // metres at walking speed
    float localSide = 0;              // current sideways offset, metres
    float localRaise = 0;             // current vertical offset, metres
    eng::Vec3 restPosition{0, 0, 0};  // the holder's local position at rest; taken at start

    static void reflect(eng::Reflection<WeaponSway>& r);

    void start() override;
    void update() override;

private:
    eng::Ref<PlayerSights> sights_;
    eng::Ref<PlayerWalker> walker_;
    eng::Ref<PlayerLook> look_;
    float bobPhase_ = 0;
};

// On the view object: the head bob as offsets the camera adds (position in bob units,
// angles in bob units), driven by the walker's pace.
class ViewAnimation : public eng::Component {
public:
    eng::Vec3 camPosAnim{0, 0, 0};
    eng::Vec3 camAngleAnim{0, 0, 0};
    float walkBobSpeed = 9;  // radians of bob phase per second at walking speed
    float sprintBobSpeed = 13;

    static void reflect(eng::Reflection<ViewAnimation>& r);

    void start() override;
    void update() override;

private:
    eng::Ref<PlayerWalker> walker_;
    float phase_ = 0;
};

// Optional, on the player: when the world is shifted back toward the origin, the camera
// follows without smoothing for a moment. This game never shifts the world; the time stays
// unset unless a scene calls Recenter.
class WorldRecenter : public eng::Component {
public:
    float worldRecenterTime = -1000;  // scaled time of the last recentring
    void Recenter();
    static void reflect(eng::Reflection<WorldRecenter>& r);
};

// Optional: the player's visible body in third person; the camera stamps the time it
// switched back to first person, when the body hides.
class BodyModel : public eng::Component {
public:
    float tpswitchTime = -1000;
    eng::Ref<eng::SceneObject> model;  // shown in third person only
    static void reflect(eng::Reflection<BodyModel>& r);
};

}  // namespace game
