#include "game/player/player_input.h"

namespace game {

void PlayerInput::OnRunButton() { touchSprint_ = true; }
void PlayerInput::OnJumpButton() { pendingJump_ = true; }
void PlayerInput::OnReloadButton() { pendingReload_ = true; }
void PlayerInput::OnGrenadeButton() { pendingGrenade_ = true; }
void PlayerInput::OnCrouchButton() { touchCrouch_ = !touchCrouch_; }
void PlayerInput::OnFireButtonDown() { touchFire_ = true; }
void PlayerInput::OnFireButtonUp() { touchFire_ = false; }
void PlayerInput::OnZoomButton() { touchZoom_ = !touchZoom_; }

void PlayerInput::update() { read(); }
void PlayerInput::read() {}
void PlayerInput::readDevices() {}
void PlayerInput::readFeed() {}
void PlayerInput::readLookPad() {}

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
