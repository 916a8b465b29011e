#include "game/player/view_effects.h"

#include "engine/core/time.h"
#include "game/player/player_walker.h"

namespace game {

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

void WeaponSway::start() {}
void WeaponSway::update() {}

void WeaponSway::reflect(eng::Reflection<WeaponSway>& r) {
    r.field("swayAmount", &WeaponSway::swayAmount)
        .field("maxSway", &WeaponSway::maxSway)
        .field("swaySmooth", &WeaponSway::swaySmooth)
        .field("bobAmount", &WeaponSway::bobAmount)
        .field("localSide", &WeaponSway::localSide)
        .field("localRaise", &WeaponSway::localRaise)
        .field("restPosition", &WeaponSway::restPosition);
}

void ViewAnimation::start() {}
void ViewAnimation::update() {}

void ViewAnimation::reflect(eng::Reflection<ViewAnimation>& r) {
    r.field("camPosAnim", &ViewAnimation::camPosAnim)
        .field("camAngleAnim", &ViewAnimation::camAngleAnim)
        .field("walkBobSpeed", &ViewAnimation::walkBobSpeed)
        .field("sprintBobSpeed", &ViewAnimation::sprintBobSpeed);
}

void WorldRecenter::Recenter() { worldRecenterTime = static_cast<float>(eng::Time::time()); }

void WorldRecenter::reflect(eng::Reflection<WorldRecenter>& r) {
    r.field("worldRecenterTime", &WorldRecenter::worldRecenterTime).method("Recenter", &WorldRecenter::Recenter);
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
