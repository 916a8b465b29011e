#include "game/player/body_remover.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/player/arrow_projectile.h"
#include "game/player/weapon_drop.h"

namespace game {

// The wait is read again every frame, so a death that sets bodyStayTime after enabling
// the remover is still honoured.
void BodyRemover::onEnable() {
    enabledAt_ = eng::Time::time();
    removeAt = static_cast<float>(enabledAt_ + bodyStayTime);
}

void BodyRemover::onDisable() {
    removeAt = -1;
}

void BodyRemover::update() {
    removeAt = static_cast<float>(enabledAt_ + bodyStayTime);
    if (eng::Time::time() >= enabledAt_ + bodyStayTime) removeBody();
}

void BodyRemover::removeBody() {
    for (WeaponDrop* drop : gameObject().getComponentsInChildren<WeaponDrop>(true)) {
        drop->transform().setParent(nullptr, true);
    }
    for (ArrowProjectile* arrow : gameObject().getComponentsInChildren<ArrowProjectile>(true))
        arrow->Release();
    eng::destroy(&gameObject());
    setEnabled(false);
}

void BodyRemover::reflect(eng::Reflection<BodyRemover>& r) {
    r.field("bodyStayTime", &BodyRemover::bodyStayTime).field("removeAt", &BodyRemover::removeAt);
}

ENGINE_COMPONENT(BodyRemover);

}  // namespace game
