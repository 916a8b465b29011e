// Breakable objects: a barrel or crate that swaps itself for its broken version, whose
// pieces fly apart. ExplodeBarrel sits on the broken version and throws its pieces;
// DestroyOnHit breaks when struck (by any weapon's damage, a blast, or a moving body) and
// DestroyOnClick when the player taps or clicks it. Either breaks once, however many hits
// or contacts arrive before it is gone.
#pragma once

#include <string>

#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "game/player/damage.h"

namespace game {

// The blast that throws the pieces; the same fields, defaults and order on every breakable.
class BlastSettings : public eng::Component {
public:
    float explosionForce = 2;   // newton-seconds at the centre
    float explosionRadius = 5;  // metres
    float upForceMin = 0;       // metres the blast centre is lowered, drawn per piece
    float upForceMax = 0.5f;
    bool autoDestroy = true;
    float lifeTime = 5;  // seconds the broken version stays

    void copyBlastTo(BlastSettings& other) const;
    static void reflect(eng::Reflection<BlastSettings>& r);
};

class ExplodeBarrel : public BlastSettings {
public:
    // Every direct child with a rigid body is thrown from this object's position.
    void Explode();

    static void reflect(eng::Reflection<ExplodeBarrel>& r);

    void start() override;
};

// What DestroyOnHit and DestroyOnClick share: the broken template and the break itself.
class Breakable : public BlastSettings {
public:
    std::string explodedTemplate;

    // Puts the broken version in this object's place, throws its pieces and removes this
    // object. Only the first call acts.
    void Break();
    bool broken() const { return broken_; }

    static void reflect(eng::Reflection<Breakable>& r);

private:
    bool broken_ = false;
};

class DestroyOnHit : public Breakable, public Damageable {
public:
    void TakeDamage(const DamageInfo& hit) override;
    bool damageableAlive() const override { return !broken(); }

    static void reflect(eng::Reflection<DestroyOnHit>& r);

    // Only a body that really moves breaks it: a kinematic limb brushing past does not.
    void onCollisionEnter(const eng::Collision& collision) override;
};

class DestroyOnClick : public Breakable {
public:
    static constexpr float kReachMetres = 100;

    static void reflect(eng::Reflection<DestroyOnClick>& r);

    void update() override;

private:
    bool pressedOnThis(const eng::Vec2& screenPoint);

    eng::RaycastHit hit_;
};

}  // namespace game
