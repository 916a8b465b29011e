// CharacterDamage: the health of every NPC, on its root beside the agent (AI). It takes
// every hit (the player's weapons and projectiles, hit zones, blasts, arrows, other agents'
// guns, the last bullet), turns the agent on its attacker, deals backstabs, and carries out
// the death: the mission's reward and counters, the level's enemy total, the kill
// announcement, the ragdoll or the replacement body, its removal, and the dropped pickup.
//
// Enemies are the NPCs tagged "Flesh/BadNPC": only they pay, count, show a health bar and
// drop. Friendlies and civilians ("Flesh") only lose health and die.
//
// The announcement and the second kill report outlive the NPC's object: they run on the
// shared routine host, so a replacement death (which removes the NPC at once) keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"
#include "engine/ui/event_hook.h"
#include "game/player/damage.h"
#include "game/player/wave_spawner.h"

namespace eng {
class Slider;
}

namespace game {

class AI;
class BodyRemover;
class GameModels;
class LevelModel;

class CharacterDamage : public eng::Component, public Damageable, public WaveSpawned {
public:
    static constexpr const char* kEnemyTag = "Flesh/BadNPC";
    static constexpr std::int32_t kKillReward = 100;
    // The part of the ragdoll a replacement body is pushed by.
    static constexpr const char* kChestName = "Chest";

    eng::Ref<eng::SceneObject> Blood;  // the blood effect Died shows
    eng::Ref<eng::Slider> healthSlider;
    eng::EventHook onDie;
    eng::Ref<AI> AIComponent;
    eng::Ref<BodyRemover> RemoveBodyComponent;
    float hitPoints = 100;
    float initialHitPoints = 0;
    float attackForce = 2.75f;
    // Pickups are object templates, by name.
    std::vector<std::string> gunItemToPick;
    std::string bombItemToPick;
    std::string healthItemToPick;
    bool itemAvaialableToPick = false;
    std::string ItemToPick;
    eng::Ref<eng::Transform> gunObj;
    eng::Ref<eng::SceneObject> gunInst;
    std::vector<eng::Ref<eng::Rigidbody>> bodies;
    bool ragdollActive = false;
    bool ragdollState = false;
    std::string deadReplacement;  // template of the body left by a death without a ragdoll
    eng::Ref<eng::Transform> dead;
    const eng::AudioClip* dieSound = nullptr;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15;
    float gunStayTime = -1;
    float sloMoDeathChance = 0;
    bool sloMoBackstab = true;
    float sloMoDeathTime = 0.9f;
    float sloMoBackstabTime = 0.9f;
    eng::Vec3 attackerPos2{0, 0, 0};
    eng::Vec3 attackDir2{0, 0, 0};
    eng::Ref<eng::Transform> myTransform;
    bool explosionCheck = false;
    eng::LayerMask raymask = eng::layerBit(13);
    // This enemy's death has been counted by the health bar's second report.
    bool isGameWin = false;

    // One hit. `attacker` may be null; `isPlayer` only for the player's own weapons and
    // projectiles; `hitBody` is the body part struck, when there is one.
    void ApplyDamage(float damage, const eng::Vec3& attackDir, const eng::Vec3& attackerPos,
                     eng::Transform* attacker, bool isPlayer, bool isExplosion, eng::Rigidbody* hitBody,
                     float bodyForce);
    void TakeDamage(const DamageInfo& hit) override;
    bool damageableAlive() const override { return hitPoints > 0; }

    void DieAnimation();
    void Died();
    // The push a ragdoll gets just after its death; `force` has no effect.
    eng::Routine ApplyForce(eng::Rigidbody* body, float force);
    // `dst` takes the placement of `src`, and each child of `dst` that of `src`'s direct
    // child of the same name, recursively.
    static void CopyTransformsRecurse(eng::Transform& src, eng::Transform& dst);

    // Keeps the wave spawner that made this NPC, to report the death to it.
    void spawnedBy(WaveSpawner& spawner, eng::SceneObject& npc) override;

    bool isEnemy() const { return gameObject().compareTag(kEnemyTag); }
    bool isDead() const { return hitPoints <= 0; }

    static void reflect(eng::Reflection<CharacterDamage>& r);

    void onEnable() override;
    void update() override;

private:
    // The announcement 0.5 s after a death, on the level's kill-text counter, then the
    // win check armed. Static: it runs on the shared host, past the NPC's own life.
    static eng::Routine DeathSoundsDelay(bool enemy, eng::Ref<GameModels> mission,
                                         eng::Ref<LevelModel> level);
    // The health bar's second kill report for an enemy whose object is gone by then.
    static eng::Routine SecondKillReport(eng::Ref<GameModels> mission);

    void react(eng::Transform* attacker, bool isPlayer, bool isExplosion);
    void takeHealth(float damage, bool isPlayer);
    bool isBackstab(bool isPlayer) const;
    bool fireLastBullet(float damage, bool isPlayer, bool isExplosion);
    void die(eng::Rigidbody* hitBody, float bodyForce, bool isPlayer);
    void RagDollDie(eng::Rigidbody* hitBody, float bodyForce);
    void Die();
    void UpdatePlayerHealthSlider();
    void choosePickup();
    void holdBodies();
    void releaseBodies();
    void dropPickup();
    void pushReplacement();
    void setRemover(BodyRemover* remover);
    void unregister();
    void startBulletTime(float seconds);
    void playDieSound();
    void stopAgent();
    void ignorePlayerCapsule(eng::Collider& collider);

    void dieAnimationWithOwnBody() { DieAnimation(); }

    // Once the death's own steps are done (a ragdoll's fall and drop included), the spawner
    // hears of it, once; it removes the NPC at the end of that frame.
    void reportToSpawner();

    eng::Ref<WaveSpawner> spawner_;
    eng::Ref<eng::SceneObject> spawnedAs_;
    std::int32_t loggedLastEnemy_ = -1;  // KillEnemy when "Last Enemy Remaining" was last logged
};

}  // namespace game
