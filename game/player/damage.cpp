#include "game/player/damage.h"

namespace game {

Damageable* findDamageable(const eng::SceneObject& object) {
    for (eng::Transform* t = &object.transform(); t; t = t->parent()) {
        if (auto* d = t->gameObject().getComponent<Damageable>()) return d;
    }
    return nullptr;
}

Damageable* findDamageableAbove(const eng::SceneObject& object) {
    eng::Transform* parent = object.transform().parent();
    return parent ? findDamageable(parent->gameObject()) : nullptr;
}

}  // namespace game
