#include "game/player/player_look.h"

#include "game/player/player_input.h"

namespace game {

void PlayerLook::AddRecoil(float degreesUp, float degreesSide) {
    recoilY += degreesUp;
    recoilX += degreesSide;
}

void PlayerLook::start() {}
void PlayerLook::update() {}

void PlayerLook::reflect(eng::Reflection<PlayerLook>& r) {
    r.field("minimumY", &PlayerLook::minimumY)
        .field("maximumY", &PlayerLook::maximumY)
        .field("recoilRecoverySpeed", &PlayerLook::recoilRecoverySpeed)
        .field("rotationX", &PlayerLook::rotationX)
        .field("rotationY", &PlayerLook::rotationY)
        .field("recoilX", &PlayerLook::recoilX)
        .field("recoilY", &PlayerLook::recoilY)
        .field("horizontalDelta", &PlayerLook::horizontalDelta)
        .field("xQuaternion", &PlayerLook::xQuaternion)
        .field("yQuaternion", &PlayerLook::yQuaternion)
        .field("originalRotation", &PlayerLook::originalRotation)
        .field("playerMovedTime", &PlayerLook::playerMovedTime)
        .field("thirdPerson", &PlayerLook::thirdPerson)
        .field("tpIdleCamRotate", &PlayerLook::tpIdleCamRotate)
        .field("playerTransform", &PlayerLook::playerTransform);
}

ENGINE_COMPONENT(PlayerLook);

}  // namespace game
