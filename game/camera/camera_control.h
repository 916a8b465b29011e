// CameraControl: where the player's view stands and how the camera is tilted, every frame.
// In first person it follows the player's head with a smoothed lag and adds lean, stance,
// view bob, roll and animated angles; in the optional third person it orbits the player at
// a zoomable distance, pulls in when a wall stands between the player and the camera, and
// lets the player orbit freely while idle. It sits on the main camera, the child of the
// view object that the player's look turns, and names the player (`playerObj`) and the
// weapon holder (`weaponObj`) that the agents, the pickups and the wave manager find
// through the main camera.
//
// Times: "now" is scaled game time, the frame time the last frame's scaled duration, the
// smoothed frame time the engine's smoothed duration; all in seconds. Angles in degrees.
// Nothing but the landing dip moves while the time scale is 0.
#pragma once

#include <vector>

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"

namespace eng {
class Animator;
}

namespace game {

class BodyModel;
class FirstPersonPlayer;
class PlayerArsenal;
class PlayerInput;
class PlayerLook;
class PlayerSights;
class PlayerWalker;
class ViewAnimation;
class WeaponHandler;
class WeaponSway;
class WorldRecenter;

class CameraControl : public eng::Component {
public:
    // Tags of things the third-person camera sees through (loose arrows, small props).
    static constexpr const char* kSeeThroughTags[] = {"Usable", "NoHitMark"};
    // The axis that zooms the third-person view while orbiting.
    static constexpr const char* kZoomAxis = "Mouse Scroll Wheel";

    // ---- Configuration.
    // The player's object (tag "Player"): the object tagged "Player" when the scene leaves it unset.
    eng::Ref<eng::SceneObject> playerObj;
    // The weapon holder; taken from the player's FirstPersonPlayer at start.
    eng::Ref<eng::SceneObject> weaponObj;
    // The main camera; the scene's main camera at start when the scene leaves it unset.
    eng::Ref<eng::Transform> mainCameraTransform;
    // The player's visible body in third person, when the scene has one.
    eng::Ref<BodyModel> bodyModel;
    bool constantLooking = false;  // third person: the view always follows the aim, never idles
    // Extra camera angles driven by the camera's own animation; cleared once it has played.
    eng::Vec3 CameraAnglesAnim{0, 0, 0};
    bool allowThirdPerson = true;
    bool allowFirstPerson = true;
    bool thirdPersonActive = false;
    float camSmoothSpeed = 0.075f;  // first-person follow smoothing time
    eng::Vec2 offset{0, 0};         // third-person shoulder offset: x sideways, y height, metres
    float minZoom = 1.45f;          // third-person distance limits, metres
    float maxZoom = 10;
    float verticalMin = -25;  // third-person pitch limits
    float verticalMax = 85;
    float sphereSizeTpCol = 0.3f;        // radius of the wall-test sphere, metres
    float rayTestPadding = -0.5f;        // added to the distance of a wall hit, metres
    float fpZoomHeadHeight = 1.27f;      // height offset reached while returning to first person
    float tpModeSwitchZoomDist = 0.65f;  // distance at which the return to first person completes
    bool viewUnderwater = false;         // roll settings for swimming
    eng::LayerMask clipMask = eng::kDefaultRaycastLayers;  // layers that block the third-person camera
    float landTime = 0.35f;                                // duration of the landing dip, seconds
    float landAmt = 1;                                     // rate of the landing dip
    // Scaled time of the player's last teleport; the player's own record of it is taken in
    // every frame, and a scene may set a later one.
    float movingTime = 0;

    // ---- State, public for the kit, the runner's dumps and tests.
    eng::Ref<eng::Transform> myTransform;
    eng::Ref<eng::Transform> playerObjTransform;
    eng::Ref<WeaponHandler> CurrentWeaponBehaviorComponent;
    float lerpSpeedAmt = 0;
    eng::Vec3 targetPos{1, 1, 1};
    eng::Vec3 tempLerpPos{1, 1, 1};
    eng::Vec3 dampVel{0, 0, 0};
    float dampOrg = 0;
    float dampVelocity = 0;
    float stancePos = 0;
    float stancePosAmt = 0;
    eng::Vec3 camPos{0, 0, 0};
    eng::Vec3 targetPos2{0, 0, 0};
    eng::Vec2 offsetAmt{0, 0};
    float vertical = 0;
    float horizontal = 0;
    eng::Quat camRotation = eng::math::kIdentity;
    eng::Vec3 direction{0, 0, -1};
    float zoomDistance = 0;
    float previousZoomDist = 0;
    float smoothedDistance = 0;
    float targetDistance = 0;
    float currentDistance = 0;
    float distanceVelocity = 0;
    float tpPressTime = 0;
    bool tpPressState = true;
    bool tpState = false;
    bool tpSwitching = false;
    bool tpScopeState = false;
    bool zoomState = false;
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    bool angleState = false;
    float returnSpeedAmt = 4;
    float rollAmt = 0;
    float lookRollAmt = 0;
    float deltaAmt = 0;
    eng::Quat tempCamAngles = eng::math::kIdentity;
    bool landState = false;
    float landStartTime = 0;
    float landValue = 0;
    float gunDown = 0;

    // `angle` wrapped by the remainder of division by 360 (keeping its sign), then limited
    // to [min, max]: (−370, −360, 360) is −10, (725, −25, 85) is 5.
    static float ClampAngle(float angle, float min, float max);

    static void reflect(eng::Reflection<CameraControl>& r);

protected:
    void start() override;
    void update() override;

private:
    // What a frame reads of the clock.
    struct Clock {
        float now = 0;
        float frameTime = 0;
        float smoothedFrameTime = 0;
        float timeScale = 0;
    };

    bool resolveRig();
    void followWeaponInHand();
    void readViewToggle(const Clock& c);
    void switchForScope(const Clock& c);
    void clearFinishedAnimation();
    void followPlayer(const Clock& c);
    void placeHead(const Clock& c);
    void updateThirdPerson(const Clock& c);
    void enterThirdPerson(const Clock& c);
    void returnToFirstPerson(const Clock& c);
    void keepClearOfWalls(const Clock& c);
    void zoom(const Clock& c);
    void placeThirdPersonView(const Clock& c);
    bool viewFollowsAim(const Clock& c) const;
    void updateFirstPerson(const Clock& c);
    void leaveThirdPerson(const Clock& c);
    void tiltCamera(const Clock& c);
    void dipOnLanding(const Clock& c);
    // The wall test of the third-person camera: how far the camera must come in (0 or less)
    // so it stays clear of what lies `along` from `target`.
    float AdjustLineOfSight(const eng::Vec3& target, const eng::Vec3& along);

    eng::Transform& viewObject() const;
    bool aiming() const;
    bool moveInput() const;

    // The rig, resolved at start.
    eng::Ref<FirstPersonPlayer> player_;
    eng::Ref<PlayerWalker> walker_;
    eng::Ref<PlayerLook> look_;
    eng::Ref<PlayerSights> sights_;
    eng::Ref<WeaponSway> sway_;
    eng::Ref<ViewAnimation> viewAnimation_;
    eng::Ref<PlayerInput> input_;
    eng::Ref<WorldRecenter> worldRecenter_;
    eng::Ref<PlayerArsenal> arsenal_;
    eng::Ref<eng::Animator> animator_;
    bool rigReady_ = false;
    std::vector<eng::RaycastHit> wallHits_;  // reused by every wall test
};

}  // namespace game
