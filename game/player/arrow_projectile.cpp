#include "game/player/arrow_projectile.h"

namespace game {

void ArrowProjectile::Launch(float) {}
void ArrowProjectile::Release() { falling = true; }
void ArrowProjectile::awake() {}
void ArrowProjectile::onCollisionEnter(const eng::Collision&) {}
void ArrowProjectile::stickInto(eng::SceneObject&, const eng::Vec3&, const eng::Vec3&) {}
eng::Routine ArrowProjectile::expire() { co_return; }

void ArrowProjectile::reflect(eng::Reflection<ArrowProjectile>& r) {
    r.field("damage", &ArrowProjectile::damage)
        .field("force", &ArrowProjectile::force)
        .field("lifeTime", &ArrowProjectile::lifeTime)
        .field("isPlayer", &ArrowProjectile::isPlayer)
        .field("attacker", &ArrowProjectile::attacker)
        .field("arrowBody", &ArrowProjectile::arrowBody)
        .field("arrowCollider", &ArrowProjectile::arrowCollider)
        .field("stuck", &ArrowProjectile::stuck)
        .field("falling", &ArrowProjectile::falling)
        .method("Release", &ArrowProjectile::Release);
}

ENGINE_COMPONENT(ArrowProjectile);

}  // namespace game
