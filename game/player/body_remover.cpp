#include "game/player/body_remover.h"

namespace game {

void BodyRemover::onEnable() {}
void BodyRemover::onDisable() { removeAt = -1; }
void BodyRemover::update() {}
void BodyRemover::removeBody() {}

void BodyRemover::reflect(eng::Reflection<BodyRemover>& r) {
    r.field("bodyStayTime", &BodyRemover::bodyStayTime).field("removeAt", &BodyRemover::removeAt);
}

ENGINE_COMPONENT(BodyRemover);

}  // namespace game
