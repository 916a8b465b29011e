/*
 * Merges keys, pointer, named axes, touch buttons, look-pad drag and a program's feed into one set
 * of request fields. The work is done once per frame number: readDevices overwrites the fields,
 * then readFeed adds to them, so whichever component asks first triggers the sampling and later
 * callers see the same values. HUD callbacks may come between reads, so they only set flags:
 * pending ones wait until a read takes them, touch ones last until toggled, released or, for
 * sprint, until the stick comes back.
 */
#include "game/player/player_input.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/services.h"

namespace game {

namespace {

using eng::Input;

float axisOf(const char* name) {
    return Input::getAxis(name);
}
// Physical keys and named buttons share the same lookup, so a caller can pass one of each.
bool held(const char* a, const char* b) {
    return Input::getKey(a) || Input::getKey(b);
}
bool pressed(const char* a, const char* b) {
    return Input::getKeyDown(a) || Input::getKeyDown(b);
}
// Opposite keys held together cancel to 0.
float keyAxis(const char* negative, const char* positive) {
    return (Input::getKey(positive) ? 1.0f : 0.0f) - (Input::getKey(negative) ? 1.0f : 0.0f);
}
float clampUnit(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

// The index is the slot: "1" asks for slot 0 and "0" for slot 9. Later slots have no number key.
constexpr const char* kSlotKeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};

}  // namespace

// Needs no release event: readDevices clears the flag once the stick drops below
// runButtonThreshold.
void PlayerInput::OnRunButton() {
    touchSprint_ = true;
}
void PlayerInput::OnJumpButton() {
    pendingJump_ = true;
}
void PlayerInput::OnReloadButton() {
    pendingReload_ = true;
}
void PlayerInput::OnGrenadeButton() {
    pendingGrenade_ = true;
}
// Combined with the crouch key by "or", so letting go of the key does not stand the player up
// while this toggle is on.
void PlayerInput::OnCrouchButton() {
    touchCrouch_ = !touchCrouch_;
}
void PlayerInput::OnFireButtonDown() {
    touchFire_ = true;
}
void PlayerInput::OnFireButtonUp() {
    touchFire_ = false;
}
void PlayerInput::OnZoomButton() {
    touchZoom_ = !touchZoom_;
}

void PlayerInput::update() {
    read();
}

void PlayerInput::read() {
    const std::int64_t frame = eng::Time::frameCount();
    // A second pass in the same frame would find taps already taken and feed motion already
    // zeroed, and would wipe requests that other components have yet to see. readFrame_ starts at
    // -1, so frame 0 is still read.
    if (frame == readFrame_) return;
    readFrame_ = frame;
    // Saved before readDevices overwrites fireHold. Touch and feed fire have no key-down event, so
    // their press is derived from the change: false to true gives one firePress, and holding on
    // gives no more.
    const bool wasFiring = fireHold;
    readDevices();
    readFeed();
    firePress = firePress || (fireHold && !wasFiring);
}

void PlayerInput::readDevices() {
    const float stickY = axisOf("Joystick Move Y");
    float x = axisOf("Horizontal") + axisOf("Joystick Move X") + keyAxis("a", "d");
    float y = axisOf("Vertical") + stickY + keyAxis("s", "w");
    // The dead zone applies to the sum of the devices, per axis and without rescaling: with a zone
    // of 0.1, a total of 0.05 becomes 0 and 0.2 stays 0.2. A full stick plus a key sums to 2 and
    // is clamped to 1.
    moveX = std::abs(x) < deadZone ? 0 : clampUnit(x);
    moveY = std::abs(y) < deadZone ? 0 : clampUnit(y);

    lookX = axisOf("Mouse X") * lookSensitivity;
    lookY = axisOf("Mouse Y") * lookSensitivity;
    // Has to follow the two assignments above, because it adds its drag to lookX and lookY.
    readLookPad();

    // The run button is offered while the stick is pushed fully forward; letting the stick
    // back ends a sprint the button started.
    const bool stickForward = stickY >= runButtonThreshold;
    if (runBtn && runBtn->activeSelf() != stickForward) runBtn->setActive(stickForward);
    if (!stickForward) touchSprint_ = false;

    fireHold = Input::getMouseButton(0) || Input::getKey("Fire1") || touchFire_;
    firePress = Input::getMouseButtonDown(0) || Input::getKeyDown("Fire1");
    zoomHold = Input::getMouseButton(1) || Input::getKey("Fire2") || touchZoom_;
    sprintHold = held("left shift", "Sprint") || touchSprint_;
    crouchHold = held("c", "Crouch") || touchCrouch_;
    proneHold = held("z", "Prone");
    // std::exchange hands over a tap and clears it in one step, so one tap cannot make the player
    // jump twice.
    jumpPress = pressed("space", "Jump") || std::exchange(pendingJump_, false);
    reloadPress = pressed("r", "Reload") || std::exchange(pendingReload_, false);
    grenadeHold = held("g", "Grenade");
    grenadePress = pressed("g", "Grenade") || std::exchange(pendingGrenade_, false);
    meleePress = pressed("v", "Melee");
    leanInput = (Input::getKey("e") ? 1 : 0) - (Input::getKey("q") ? 1 : 0);
    toggleCameraDown = pressed("t", "ToggleCamera");
    toggleCameraHold = held("t", "ToggleCamera");

    selectSlot = -1;
    // When several digits go down in one frame the highest slot wins: "2" with "5" selects slot 4.
    for (int slot = 0; slot < static_cast<int>(std::size(kSlotKeys)); ++slot) {
        if (Input::getKeyDown(kSlotKeys[slot])) selectSlot = slot;
    }
    const float wheel = axisOf("Mouse Scroll Wheel");
    // Only the sign of the wheel counts, so a fast spin still moves one weapon per frame.
    cycleWeapon = wheel > 0 ? 1 : wheel < 0 ? -1 : 0;
}

// A finger that lands on the right half of the screen looks around while it moves.
void PlayerInput::readLookPad() {
    // On a screen 1920 wide, touches from x = 960 count. Without services the bound is 0.
    const float half = eng::Services::exists() ? eng::Services::current().screen().width() * 0.5f : 0;
    const eng::Touch* finger = nullptr;
    for (const eng::Touch& t : Input::touches()) {
        // The finger is tracked by id, so a drag that began on the right keeps turning the view
        // after it crosses to the left. Other touches are ignored until it is released.
        if (t.fingerId == lookFinger_)
            finger = &t;
        else if (lookFinger_ < 0 && t.phase == eng::TouchPhase::Began && t.position.x >= half) {
            lookFinger_ = t.fingerId;
            finger = &t;
        }
    }
    // Also frees the pad when the tracked finger disappears without an Ended or Canceled phase.
    if (!finger) {
        lookFinger_ = -1;
        return;
    }
    // Applied before the release check, so the motion of the last frame still counts: 10 pixels at
    // 0.15 turn 1.5 degrees.
    lookX += finger->deltaPosition.x * lookPadSensitivity;
    lookY += finger->deltaPosition.y * lookPadSensitivity;
    if (finger->phase == eng::TouchPhase::Ended || finger->phase == eng::TouchPhase::Canceled)
        lookFinger_ = -1;
}

void PlayerInput::readFeed() {
    // An inactive feed is left untouched, so presses queued in it wait until it is switched on.
    if (!feed.active) return;
    // The feed skips the dead zone but shares the clamp: 0.8 from a stick plus 0.6 from the feed
    // gives 1.
    moveX = clampUnit(moveX + feed.moveX);
    moveY = clampUnit(moveY + feed.moveY);
    lookX += feed.lookX;
    lookY += feed.lookY;
    fireHold = fireHold || feed.fire;
    zoomHold = zoomHold || feed.zoom;
    sprintHold = sprintHold || feed.sprint;
    crouchHold = crouchHold || feed.crouch;
    jumpPress = jumpPress || std::exchange(feed.jumpPress, false);
    reloadPress = reloadPress || std::exchange(feed.reloadPress, false);
    grenadePress = grenadePress || std::exchange(feed.grenadePress, false);
    meleePress = meleePress || std::exchange(feed.meleePress, false);
    // A slot from the feed overrides a digit key, and putting -1 back makes the request count
    // once.
    if (feed.selectSlot >= 0) selectSlot = std::exchange(feed.selectSlot, -1);
    // Looking is this frame's motion only, as a mouse's is.
    feed.lookX = feed.lookY = 0;
}

// Scene buttons find the handlers through these strings, so a string must change together with the
// content that uses it.
void PlayerInput::reflect(eng::Reflection<PlayerInput>& r) {
    r.field("runBtn", &PlayerInput::runBtn)
        .field("runButtonThreshold", &PlayerInput::runButtonThreshold)
        .field("lookSensitivity", &PlayerInput::lookSensitivity)
        .field("lookPadSensitivity", &PlayerInput::lookPadSensitivity)
        .field("deadZone", &PlayerInput::deadZone)
        .field("moveX", &PlayerInput::moveX)
        .field("moveY", &PlayerInput::moveY)
        .field("lookX", &PlayerInput::lookX)
        .field("lookY", &PlayerInput::lookY)
        .field("fireHold", &PlayerInput::fireHold)
        .field("firePress", &PlayerInput::firePress)
        .field("zoomHold", &PlayerInput::zoomHold)
        .field("sprintHold", &PlayerInput::sprintHold)
        .field("crouchHold", &PlayerInput::crouchHold)
        .field("proneHold", &PlayerInput::proneHold)
        .field("jumpPress", &PlayerInput::jumpPress)
        .field("reloadPress", &PlayerInput::reloadPress)
        .field("grenadeHold", &PlayerInput::grenadeHold)
        .field("grenadePress", &PlayerInput::grenadePress)
        .field("meleePress", &PlayerInput::meleePress)
        .field("leanInput", &PlayerInput::leanInput)
        .field("selectSlot", &PlayerInput::selectSlot)
        .field("cycleWeapon", &PlayerInput::cycleWeapon)
        .field("toggleCameraDown", &PlayerInput::toggleCameraDown)
        .field("toggleCameraHold", &PlayerInput::toggleCameraHold)
        .method("OnRunButton", &PlayerInput::OnRunButton)
        .method("OnJumpButton", &PlayerInput::OnJumpButton)
        .method("OnReloadButton", &PlayerInput::OnReloadButton)
        .method("OnGrenadeButton", &PlayerInput::OnGrenadeButton)
        .method("OnCrouchButton", &PlayerInput::OnCrouchButton)
        .method("OnFireButtonDown", &PlayerInput::OnFireButtonDown)
        .method("OnFireButtonUp", &PlayerInput::OnFireButtonUp)
        .method("OnZoomButton", &PlayerInput::OnZoomButton);
}

ENGINE_COMPONENT(PlayerInput);

}  // namespace game
