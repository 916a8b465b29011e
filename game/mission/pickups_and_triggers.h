// The small components of the mission scenes that react to the player or mark things: the
// health and grenade pickups (each works once), the end-of-level trigger, the destination
// marker of the minimap path, the death-match enemy marker, and the training targets.
// Triggers react to a collider tagged "Player" entering their trigger volume.
#pragma once

#include "engine/core/reflection.h"
#include "game/player/damage.h"

namespace game {

class FirstPersonPlayer;

class healthToPickup : public eng::Component {
public:
    eng::Ref<eng::Transform> myTransform;
    eng::Ref<FirstPersonPlayer> FPSPlayerComponent;
    float healthToAdd = 50;
    static void reflect(eng::Reflection<healthToPickup>& r);

protected:
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    bool used_ = false;
};

// Gives three grenades (the gun drop of a killed enemy carries grenades too).
class PickUpGun : public eng::Component {
public:
    static constexpr int kGrenades = 3;
    static void reflect(eng::Reflection<PickUpGun>& r);

protected:
    void onTriggerEnter(eng::Collider& other) override;

private:
    bool used_ = false;
};

// The bomb drop: its grenades, like the gun drop's.
class PickUpGernade : public PickUpGun {
public:
    static void reflect(eng::Reflection<PickUpGernade>& r);
};

class CT_ItalyVictroyTrigger : public eng::Component {
public:
    static inline eng::Ref<CT_ItalyVictroyTrigger> instance;
    bool isGameWin = false;
    eng::Ref<eng::SceneObject> CutSceneTimeline;
    static void reflect(eng::Reflection<CT_ItalyVictroyTrigger>& r);

protected:
    void onTriggerEnter(eng::Collider& other) override;
};

// Makes its own position the minimap path's target when enabled.
class DesSpot : public eng::Component {
public:
    static void reflect(eng::Reflection<DesSpot>& r);

protected:
    void onEnable() override;
};

// An enemy of the death-match phase: the mission's TDM_Count falls by one when it dies or
// its object is destroyed, whichever comes first.
class Enemy : public eng::Component {
public:
    bool counted() const { return counted_; }
    static void reflect(eng::Reflection<Enemy>& r);

protected:
    void update() override;
    void onDestroy() override;

private:
    void count();
    bool counted_ = false;
};

class ShootingTargets : public eng::Component, public Damageable {
public:
    float hitPoints = 100;
    float initialHitPoints = 0;
    // A hit that leaves nothing destroys the target's object.
    void ApplyDamage(float damage);
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.damage); }
    bool damageableAlive() const override { return hitPoints > 0; }
    static void reflect(eng::Reflection<ShootingTargets>& r);

protected:
    void onEnable() override { initialHitPoints = hitPoints; }
};

// Hides itself when the player walks into it.
class AimAndShootTargets : public eng::Component {
public:
    static void reflect(eng::Reflection<AimAndShootTargets>& r);

protected:
    void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
