// Action_Bullet: the last bullet. The player's hit that would kill the level's last living
// enemy is held back; instead time slows to 1 % and this bullet flies from the muzzle of the
// weapon in the player's hands to where that hit landed, at real-time speed, and delivers
// the kill when it gets there. It sits on the mission's bullet carrier (GameModels.Bullet),
// an object left inactive until the shot.
//
// The bullet tests its whole path of each frame, so it cannot pass through a body; it
// never meets the player's own colliders. While it flies the player's slow-motion easing is
// held, so nothing speeds time up under it; when its victim is lost on the way, time comes
// back to 1 and nothing is delivered. A spent bullet goes spentSeconds (real) after its hit.
#pragma once

#include <vector>

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace game {

class CharacterDamage;

class Action_Bullet : public eng::Component {
public:
    static constexpr float kSlowTimeScale = 0.01f;
    static constexpr float kDamage = 500;
    static constexpr const char* kNearLog = "CAMERA CHANGE HERE";

    // The projectile created last.
    static inline eng::Ref<Action_Bullet> Instance;

    float bulletSpeed = 1;                       // metres per real second
    eng::Ref<eng::SceneObject> target;           // the mark it flies to; made at the shot when unset
    eng::Ref<eng::SceneObject> enemyToBeParent;  // what the mark is fixed to: the part the hit struck
    eng::Ref<eng::SceneObject> bulletObj;        // the spinning model
    float spentSeconds = 2;                      // real seconds a spent bullet stays

    // Sends the bullet at `victim`. False, with nothing slowed or moved, when there is no
    // weapon in the player's hands or it has no muzzle.
    bool Fire(CharacterDamage& victim);
    bool inFlight() const { return flying_; }
    // The projectile on the running mission's bullet carrier, if there is one.
    static Action_Bullet* sceneCarrier();

    static void reflect(eng::Reflection<Action_Bullet>& r);

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    eng::Vec3 aimPoint() const;
    void arrive(eng::SceneObject* struck);
    void land();
    void releaseTime();
    eng::Routine removeWhenSpent();
    bool ignored(const eng::RaycastHit& hit) const;

    eng::Ref<CharacterDamage> victim_;
    eng::Ref<eng::Transform> playerRoot_;
    bool flying_ = false;
    bool saidNear_ = false;
    std::vector<eng::RaycastHit> hits_;
};

}  // namespace game
