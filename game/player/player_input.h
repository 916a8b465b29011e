// PlayerInput: what the player asks of the rig this frame, read once per frame from the
// engine's input (keys, pointer, the named axes "Mouse X", "Mouse Y", "Joystick Move X",
// "Joystick Move Y", the look pad: a touch on the right half of the screen) and from a
// program's feed (the autopilot plays through `feed`, as a person would through a device).
// Everything else in the kit reads these fields, never the devices.
#pragma once

#include <cstdint>

#include "engine/core/reflection.h"

namespace game {

// A program's hands on the controls. Held values stay until changed; the presses are
// taken once, by the next read.
struct PlayerInputFeed {
    float moveX = 0, moveY = 0;  // −1 to 1
    float lookX = 0, lookY = 0;  // degrees this frame (yaw right, pitch up)
    bool fire = false;
    bool zoom = false;
    bool sprint = false;
    bool crouch = false;  // held: crouched
    bool jumpPress = false;
    bool reloadPress = false;
    bool grenadePress = false;
    bool meleePress = false;
    int selectSlot = -1;  // a weapon slot to put in hand, −1 for none
    bool active = false;  // feed read at all; a device still adds to it
};

class PlayerInput : public eng::Component {
public:
    // The run button: shown while "Joystick Move Y" is at least runButtonThreshold.
    eng::Ref<eng::SceneObject> runBtn;
    float runButtonThreshold = 0.9f;
    // Degrees of look per unit of "Mouse X"/"Mouse Y" and per pixel of look-pad drag.
    float lookSensitivity = 4;
    float lookPadSensitivity = 0.15f;
    float deadZone = 0.1f;

    // This frame's requests, as the camera and the walker read them.
    float moveX = 0, moveY = 0;  // −1 to 1
    float lookX = 0, lookY = 0;  // degrees this frame
    bool fireHold = false;
    bool firePress = false;
    bool zoomHold = false;
    bool sprintHold = false;
    bool crouchHold = false;
    bool proneHold = false;
    bool jumpPress = false;
    bool reloadPress = false;
    bool grenadeHold = false;
    bool grenadePress = false;
    bool meleePress = false;
    int leanInput = 0;    // −1 left, 0, 1 right
    int selectSlot = -1;  // a slot asked for this frame
    int cycleWeapon = 0;  // −1 previous, 1 next
    bool toggleCameraDown = false;
    bool toggleCameraHold = false;

    PlayerInputFeed feed;

    // Scene buttons of the touch HUD, bound by name.
    void OnRunButton();  // sprint while the stick stays forward
    void OnJumpButton();
    void OnReloadButton();
    void OnGrenadeButton();
    void OnCrouchButton();  // toggles crouch
    void OnFireButtonDown();
    void OnFireButtonUp();
    void OnZoomButton();  // toggles aiming

    static void reflect(eng::Reflection<PlayerInput>& r);

    void update() override;
    // Reads the devices and the feed now (update does it every frame; tests and the
    // autopilot may call it to see this frame's values at once).
    void read();

private:
    void readDevices();
    void readFeed();
    void readLookPad();

    bool touchSprint_ = false;
    bool touchCrouch_ = false;
    bool touchFire_ = false;
    bool touchZoom_ = false;
    bool pendingJump_ = false, pendingReload_ = false, pendingGrenade_ = false;
    int lookFinger_ = -1;
    std::int64_t readFrame_ = -1;
};

}  // namespace game
