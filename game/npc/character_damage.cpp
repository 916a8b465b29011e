/*
 * Keeps an NPC's health and takes it from a hit to its death and what it leaves behind. A hit goes
 * through ApplyDamage: the last bullet may take it over, otherwise react picks a target,
 * takeHealth subtracts and die follows at zero. An NPC with fewer than two rigid bodies ends in
 * Die, the others in RagDollDie, after which update releases the limbs. For that, ragdollActive
 * says that the NPC should fall and ragdollState that its bodies are still held. Work that must
 * outlive the object runs on the static routine host.
 */
#include "game/npc/character_damage.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "game/kestrel/routines.h"
#include "game/level/game_models.h"
#include "game/level/level_model.h"
#include "game/npc/action_bullet.h"
#include "game/npc/ai.h"
#include "game/player/agent_weapon.h"
#include "game/player/arrow_projectile.h"
#include "game/player/body_remover.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_walker.h"
#include "game/player/positional_audio.h"
#include "game/player/weapon_drop.h"
#include "game/player/weapon_handler.h"
#include "game/profile/sound_manager.h"

namespace game {

namespace {

constexpr float kReactionShare = 0.65f;  // below this share of its health an NPC turns on its attacker
constexpr float kBackstabFactor = 32;
constexpr double kAnnouncementDelay = 0.5;  // seconds from the death to the announcement
constexpr double kPushDelay = 0.02;         // seconds from a ragdoll death to its push
constexpr float kBlastLowering = 2.5f;      // metres the blast centre is lowered for the push
// Newton-seconds, drawn for each limb of the NPC's own ragdoll; the range below is for the limbs
// of a replacement body.
constexpr float kRagdollBlastMin = 2.5f, kRagdollBlastMax = 4.5f;
constexpr float kBodyBlastMin = 4.5f, kBodyBlastMax = 7.5f;
constexpr float kBodyPush = 10;  // newton-seconds on a replacement body
// The thin sphere swept along the shot's line to find which part of a replacement body it strikes.
constexpr float kBodyCastRadius = 0.2f;
constexpr float kBodyCastDistance = 750;
constexpr float kDropLift = 0.7f;  // metres above the NPC a pickup appears
constexpr float kDieSoundMaxDistance = 500;

float nowF() {
    return static_cast<float>(eng::Time::time());
}

eng::Vec3 unit(const eng::Vec3& v) {
    const float length = glm::length(v);
    // A zero vector stays zero instead of becoming NaN, so a blast centred exactly on the body
    // gives no push.
    return length > 0 ? v / length : eng::Vec3(0);
}

}  // namespace

// ---- Set-up and every frame --------------------------------------------------------------

void CharacterDamage::onEnable() {
    SoundManager::soundNumb = 1;
    myTransform = &transform();
    RemoveBodyComponent = getComponent<BodyRemover>();
    // A remover authored enabled would take a living soldier away: it waits for the death.
    if (RemoveBodyComponent) RemoveBodyComponent->setEnabled(false);
    // An agent set beforehand is kept; only an empty reference is filled from this object.
    if (!AIComponent) AIComponent = getComponent<AI>();
    // The health at the moment of enabling counts as full, and react measures its share against
    // it.
    initialHitPoints = hitPoints;
    // Enabling can happen again, and without this the same bodies would be listed twice. The count
    // matters: two or more make the NPC a ragdoll.
    bodies.clear();
    for (eng::Rigidbody* body : gameObject().getComponentsInChildren<eng::Rigidbody>(true))
        bodies.emplace_back(body);
    if (isEnemy()) choosePickup();
}

void CharacterDamage::choosePickup() {
    // 1 gives a gun, 2 health and any other draw a bomb. For a gun a second draw picks the first
    // or second entry, and a list too short for it leaves the name empty.
    switch (eng::Random::range(1, 4)) {
        case 1: {
            const std::size_t entry = eng::Random::range(1, 3) == 1 ? 0 : 1;
            ItemToPick = entry < gunItemToPick.size() ? gunItemToPick[entry] : std::string();
            break;
        }
        case 2:
            ItemToPick = healthItemToPick;
            break;
        default:
            ItemToPick = bombItemToPick;
            break;
    }
}

void CharacterDamage::update() {
    // One enemy is left when the kills are one short of the total, as with 4 of 5.
    if (GameModels* mission = GameModels::Instance.get();
        mission && mission->TotalEnemy == mission->KillEnemy + 1 && loggedLastEnemy_ != mission->KillEnemy) {
        // Once per count: the state holds for many frames, the news is one line.
        loggedLastEnemy_ = mission->KillEnemy;
        eng::Log::error("Last Enemy Remaining" + std::to_string(mission->KillEnemy));
    }
    // Comes before the return below, so NPCs without a ragdoll update their bar and report their
    // kill too.
    UpdatePlayerHealthSlider();
    if (bodies.size() < 2) return;
    // Both flags down: the bodies are not held yet, so hold them. Both up: the NPC has died with
    // its bodies held, so let them go. Each action changes ragdollState, so neither repeats on the
    // next frame.
    if (!ragdollActive && !ragdollState)
        holdBodies();
    else if (ragdollActive && ragdollState)
        releaseBodies();
}

void CharacterDamage::holdBodies() {
    for (const eng::Ref<eng::Rigidbody>& body : bodies) {
        // Kinematic bodies follow the animation instead of falling under gravity.
        if (body) body->isKinematic = true;
    }
    if (AIComponent && AIComponent->AnimatorComponent) AIComponent->AnimatorComponent->setEnabled(true);
    // Undoes an earlier drop: the NPC has its gun in hand again and the pickup made from it goes.
    if (gunObj) {
        gunObj->gameObject().setActive(true);
        if (gunInst) eng::destroy(gunInst.get());
    }
    ragdollState = true;
}

void CharacterDamage::releaseBodies() {
    AI* ai = AIComponent.get();
    // Off before the bodies are freed, or the animator would go on posing limbs that physics
    // should move.
    if (ai && ai->AnimatorComponent) ai->AnimatorComponent->setEnabled(false);
    if (ai) {
        PlayerWalker* walker = ai->walker();
        if (walker && walker->gameObject().activeInHierarchy() && walker->capsule) {
            // Done while the limbs are still kinematic, so they never get the chance to shove the
            // player as they fall.
            for (const eng::Ref<eng::Collider>& c : ai->colliders) {
                if (c) eng::Physics::ignoreCollision(*c, *walker->capsule);
            }
        }
    }
    for (const eng::Ref<eng::Rigidbody>& body : bodies) {
        if (body) body->isKinematic = false;
    }
    dropPickup();
    // With ragdollActive still up, this pair of flags matches neither branch in update, so the
    // release happens once.
    ragdollState = false;
    reportToSpawner();
}

void CharacterDamage::spawnedBy(WaveSpawner& spawner, eng::SceneObject& npc) {
    spawner_ = &spawner;
    spawnedAs_ = &npc;
}

void CharacterDamage::reportToSpawner() {
    WaveSpawner* spawner = spawner_.get();
    if (!spawner) return;
    // Cleared before the call, so the NPC is reported to its spawner once, whichever way of dying
    // gets here.
    spawner_ = nullptr;
    spawner->UnregisterSpawnedNPC(spawnedAs_.get());
}

void CharacterDamage::dropPickup() {
    const LevelModel* level = LevelModel::instance.get();
    if (!gunObj || !itemAvaialableToPick || (level && level->isBossLevel)) return;
    // Lowered before anything is created, so an NPC drops one pickup at most.
    itemAvaialableToPick = false;
    gunObj->gameObject().setActive(false);
    eng::SceneObject* pickup = eng::instantiateTemplate(
        ItemToPick, transform().position() + eng::math::kUp * kDropLift, eng::math::kIdentity);
    // Remembered so that holdBodies can remove the pickup if the NPC is set up again.
    gunInst = pickup;
    if (!pickup) return;
    // The pickup appears above the falling body, and without this the two would knock each other
    // about.
    if (eng::Collider* pickupCollider = pickup->getComponentInChildren<eng::Collider>()) {
        if (AIComponent) {
            for (const eng::Ref<eng::Collider>& c : AIComponent->colliders) {
                if (c) eng::Physics::ignoreCollision(*c, *pickupCollider);
            }
        }
    }
    if (WeaponDrop* drop = pickup->getComponent<WeaponDrop>(); drop && gunStayTime > 0) {
        // Run by the pickup itself, so the countdown goes on when the NPC is gone. A stay time of
        // zero or less starts no countdown.
        drop->startRoutine(drop->DestroyWeapon(gunStayTime));
    }
}

void CharacterDamage::UpdatePlayerHealthSlider() {
    // The bar is touched only when it differs from the health, which also ends the work once a
    // dead enemy's bar has reached zero.
    if (!isEnemy() || !healthSlider || healthSlider->value() == hitPoints) return;
    // An enemy under one hit point still stands and fights: only a death (0 or less) is a kill.
    if (hitPoints > 0 || isGameWin) {
        // Also the second step of a kill. If the bar shows 60 when the health falls to 0, that
        // frame reports the kill and leaves the bar alone; on the next one isGameWin is up, and
        // the bar goes to 0.
        healthSlider->setValue(hitPoints);
        return;
    }
    // The bar's own report of the kill, on top of the killing blow's: the mission counts two
    // reports per kill.
    isGameWin = true;
    if (GameModels* mission = GameModels::Instance.get()) mission->CalculateReward(kKillReward);
}

// ---- A hit -------------------------------------------------------------------------------

void CharacterDamage::TakeDamage(const DamageInfo& hit) {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker.get(), hit.isPlayer, hit.isExplosion,
                hit.hitBody.get(), hit.bodyForce);
}

void CharacterDamage::ApplyDamage(float damage, const eng::Vec3& attackDir, const eng::Vec3& attackerPos,
                                  eng::Transform* attacker, bool isPlayer, bool isExplosion,
                                  eng::Rigidbody* hitBody, float bodyForce) {
    // A dead NPC takes no more hits, so die runs once even when several pellets land together.
    if (hitPoints <= 0) return;
    // The last bullet has taken the kill over: the health stays as it is until the bullet arrives.
    if (fireLastBullet(damage, isPlayer, isExplosion)) return;
    // Before the health is taken, because react judges by the share the NPC had when it was hit.
    react(attacker, isPlayer, isExplosion);
    takeHealth(damage, isPlayer);
    // Kept for the pushes, which read these fields and not the arguments; they must be set before
    // die is called.
    attackDir2 = attackDir;
    attackerPos2 = attackerPos;
    explosionCheck = isExplosion;
    if (AIComponent) AIComponent->attackedTime = nowF();
    if (hitPoints <= 0) die(hitBody, bodyForce, isPlayer);
}

// Below 65 % of its health an NPC turns on whoever hurt it, once, until its attack clears
// `damaged`. Explosions and unknown sources only cost health.
void CharacterDamage::react(eng::Transform* attacker, bool isPlayer, bool isExplosion) {
    AI* ai = AIComponent.get();
    // An NPC that already turned on someone, or that hunts the player, keeps its target. The last
    // test keeps the division below from having a zero or negative divisor.
    if (!ai || ai->damaged || ai->huntPlayer || !attacker || isExplosion || !(initialHitPoints > 0)) return;
    // Compared in single precision: 65 of 100 is not yet below the share.
    if (!(hitPoints / initialHitPoints < kReactionShare)) return;
    if (isPlayer) {
        // Leaves before any flag is set, so such an agent can still turn on another attacker
        // later.
        if (ai->ignoreFriendlyFire) return;
        ai->targetThePlayer();
        ai->playerAttacked = true;
        ai->damaged = true;
        return;
    }
    RegisteredAgent* other = attacker->gameObject().getComponent<RegisteredAgent>();
    // Only a registered agent of another faction is worth turning on; a stray shot from its own
    // side changes nothing.
    if (!other || other->agentFaction() == ai->factionNum) return;
    // The transform, the agent and the eye height describe one target and have to change together.
    ai->target = attacker;
    ai->TargetAIComponent = other;
    ai->targetEyeHeight = other->agentEyeHeight();
    ai->damaged = true;
}

// The backstab and the else that takes the rest: both read the health from before the hit.
void CharacterDamage::takeHealth(float damage, bool isPlayer) {
    // Tested with the plain damage, before any backstab factor.
    if (hitPoints - damage > 0) {
        if (isBackstab(isPlayer)) {
            // The factor can carry the health below zero: 10 damage on 100 takes 320 and leaves
            // -220. ApplyDamage treats that as dead just like 0.
            hitPoints -= kBackstabFactor * damage;
            if (sloMoBackstab) startBulletTime(sloMoBackstabTime);
        } else {
            hitPoints -= damage;
        }
    } else {
        // A blow whose plain damage is enough ends here, even from behind, so it starts no
        // backstab slow motion.
        hitPoints = 0;
    }
}

bool CharacterDamage::isBackstab(bool isPlayer) const {
    // playerIsBehind is what the agent found when it last looked, not a fresh measurement.
    if (!isPlayer || !AIComponent || !AIComponent->playerIsBehind) return false;
    PlayerArsenal* arsenal = AIComponent->arsenal();
    const WeaponHandler* inHand = arsenal ? arsenal->CurrentWeaponBehaviorComponent.get() : nullptr;
    // Either the weapon has a swing delay of its own, or a melee strike is under way with whatever
    // is in hand.
    return inHand && (inHand->meleeSwingDelay > 0 || inHand->meleeActive);
}

// The player's hit that would kill the level's last living enemy sends the slow-motion last
// bullet instead, which delivers the kill on arrival.
bool CharacterDamage::fireLastBullet(float damage, bool isPlayer, bool isExplosion) {
    // Uses the same plain damage as takeHealth, so it picks out the hits that would kill without
    // the backstab factor.
    if (!isPlayer || isExplosion || !isEnemy() || hitPoints - damage > 0) return false;
    const LevelModel* level = LevelModel::instance.get();
    if (!level || level->totalEmenies != 1) return false;
    Action_Bullet* bullet = Action_Bullet::sceneCarrier();
    // If there is no bullet, it is already flying or it will not fire, the answer is false and the
    // hit is dealt in the ordinary way.
    return bullet && !bullet->inFlight() && bullet->Fire(*this);
}

void CharacterDamage::startBulletTime(float seconds) {
    FirstPersonPlayer* player = nullptr;
    if (AIComponent) {
        if (PlayerArsenal* arsenal = AIComponent->arsenal()) player = arsenal->FPSPlayerComponent.get();
    }
    // The agent's own link to the player is tried first, then the global one; with neither, time
    // runs on as usual.
    if (!player) player = FirstPersonPlayer::instance.get();
    if (player) player->StartBulletTime(seconds);
}

// ---- Death -------------------------------------------------------------------------------

void CharacterDamage::die(eng::Rigidbody* hitBody, float bodyForce, bool isPlayer) {
    // Listeners run first, while the level's enemy total still includes this NPC.
    onDie.invoke();
    if (AIComponent && AIComponent->vocalFx) AIComponent->vocalFx->stop();
    const bool enemy = isEnemy();
    GameModels* mission = GameModels::Instance.get();
    LevelModel* level = LevelModel::instance.get();
    if (enemy && mission) mission->CalculateReward(kKillReward);
    if (isPlayer && eng::Random::value() <= sloMoDeathChance) startBulletTime(sloMoDeathTime);
    // Started on the static host because the NPC may be destroyed before the half second is over.
    Kestrel::RoutineHost::StartStaticRoutine(DeathSoundsDelay(enemy, mission, level));
    // Lowered at once, not after the announcement, because fireLastBullet compares this total with
    // 1 on the very next hit.
    if (enemy && level) level->totalEmenies -= 1;
    if (bodies.size() < 2) {
        Die();
        // An NPC with fewer than two bodies never reaches releaseBodies, where the ragdolls
        // report, so it does so here.
        reportToSpawner();
    } else if (!ragdollActive) {
        if (enemy && mission) mission->KillEnemy += 1;
        eng::Log::info("Die Actin=vate");
        RagDollDie(hitBody, bodyForce);
    }
}

eng::Routine CharacterDamage::DeathSoundsDelay(bool enemy, eng::Ref<GameModels> mission,
                                               eng::Ref<LevelModel> level) {
    // The mission and level are held as references that can turn null, and are therefore tested
    // only after the wait.
    co_await eng::seconds(kAnnouncementDelay);
    if (enemy && level) {
        SoundManager* sounds = SoundManager::Instance.get();
        void (SoundManager::*cue)() = nullptr;
        eng::Ref<eng::SceneObject> GameModels::*label = nullptr;
        int next = level->killTextCounter;
        // Counts down over the level's kills: 3, 2 and 1 each have a sound and a label, then 0
        // repeats the streak label, without a sound, for every kill after that. Any other value
        // announces nothing and stays as it is.
        switch (level->killTextCounter) {
            case 3:
                cue = &SoundManager::enemyDownSound, label = &GameModels::onekillText, next = 2;
                break;
            case 2:
                cue = &SoundManager::doubleKillSound, label = &GameModels::doublekillText, next = 1;
                break;
            case 1:
                cue = &SoundManager::trippleKillSound, label = &GameModels::tripplekillText, next = 0;
                break;
            case 0:
                label = &GameModels::killStreakText;
                break;
            default:
                break;
        }
        if (cue && sounds) (sounds->*cue)();
        if (label && mission) eng::setActive(mission.get()->*label, true);
        // Read and written without a wait in between, so two deaths close together each get their
        // own step.
        level->killTextCounter = next;
    }
    if (mission) mission->isGameWin = true;
}

eng::Routine CharacterDamage::SecondKillReport(eng::Ref<GameModels> mission) {
    // Puts the report one frame after the death, where the bar's own would have fallen had the
    // object lived.
    co_await eng::nextFrame();
    if (mission) mission->CalculateReward(kKillReward);
}

void CharacterDamage::unregister() {
    AI* ai = AIComponent.get();
    if (!ai) return;
    if (AgentRegistry* registry = ai->NPCRegistryComponent.get()) registry->UnregisterNPC(*ai);
}

void CharacterDamage::playDieSound() {
    PositionalAudio::PlayClipAt(dieSound, transform().position(), 1, 1, 1, 1, kDieSoundMaxDistance);
}

void CharacterDamage::setRemover(BodyRemover* remover) {
    if (!remover) return;
    // Set before the remover is switched on, so it starts with the right time.
    remover->bodyStayTime = bodyStayTime;
    remover->setEnabled(removeBody);
}

void CharacterDamage::RagDollDie(eng::Rigidbody* hitBody, float bodyForce) {
    playDieSound();
    unregister();
    AI* ai = AIComponent.get();
    // Switched off now and not left to update, so the animation stops in the frame of the death.
    if (ai && ai->AnimatorComponent) ai->AnimatorComponent->setEnabled(false);
    ragdollActive = true;
    // Killed before its first frame held the bodies: the next frame still lets them go.
    ragdollState = true;
    if (ai) {
        if (AgentWeapon* weapon = ai->NPCAttackComponent.get()) {
            // A shot cut short could leave its flash showing, since the weapon that would hide it
            // is about to be disabled.
            if (weapon->muzzleFlash) {
                if (auto* flash = weapon->muzzleFlash->getComponent<eng::Renderer>())
                    flash->setEnabled(false);
            }
            weapon->setEnabled(false);
        }
        // Otherwise the navigation agent would go on steering the object while its limbs fall.
        if (ai->agent) ai->agent->setEnabled(false);
        ai->setEnabled(false);
        ai->stopRoutinesAndFlags();
    }
    // This component stays enabled after the agent is switched off, so it can run the push itself.
    startRoutine(ApplyForce(hitBody, bodyForce));
    setRemover(RemoveBodyComponent.get());
    eng::Log::info("-----Ragdoll Workng ----");
}

eng::Routine CharacterDamage::ApplyForce(eng::Rigidbody* body, float /*force*/) {
    // Held as a reference because the body may be destroyed during the wait.
    eng::Ref<eng::Rigidbody> hit = body;
    // Gives update time to free the bodies first, since an impulse does nothing to a kinematic
    // one.
    co_await eng::seconds(kPushDelay);
    if (explosionCheck) {
        // Lowering the centre tilts the push upward: a blast level with the NPC and 2.5 m away
        // throws it at 45 degrees.
        const eng::Vec3 away =
            unit(transform().position() - (attackerPos2 - eng::math::kUp * kBlastLowering));
        // An explosion pushes every limb, each with its own strength; a shot pushes only the body
        // it struck, and nothing if that is unknown.
        for (const eng::Ref<eng::Rigidbody>& part : bodies) {
            if (part)
                part->addForce(away * eng::Random::range(kRagdollBlastMin, kRagdollBlastMax),
                               eng::ForceMode::Impulse);
        }
    } else if (hit) {
        hit->addForce(attackDir2 * attackForce, eng::ForceMode::Impulse);
    }
}

// The end for an NPC with fewer than two rigid bodies. Without a replacement the object stays and
// is only switched off; with one, the new body takes over its pose and the push, and the NPC is
// destroyed.
void CharacterDamage::Die() {
    eng::Log::info("Die Function");
    playDieSound();
    unregister();
    stopAgent();
    if (deadReplacement.empty()) {
        // The body stays where it fell, still: no one shoots at it, it does not walk on the spot.
        if (AI* ai = AIComponent.get()) {
            // The idle state is set while the animator still runs; then the animator, the weapon
            // and the agent are switched off.
            ai->setAnimState(kAnimIdle);
            if (ai->AnimatorComponent) ai->AnimatorComponent->setEnabled(false);
            if (ai->NPCAttackComponent) ai->NPCAttackComponent->setEnabled(false);
            ai->setEnabled(false);
        }
        return;
    }
    // Arrows stuck in the NPC are its children and would be destroyed with it, so they are let go
    // first.
    for (ArrowProjectile* arrow : gameObject().getComponentsInChildren<ArrowProjectile>(true))
        arrow->Release();
    eng::SceneObject* body =
        eng::instantiateTemplate(deadReplacement, transform().position(), transform().rotation());
    if (!body) return;
    dead = &body->transform();
    // From here on this means the new body's remover, not the one on the NPC, which is about to
    // go.
    RemoveBodyComponent = body->getComponent<BodyRemover>();
    // The pose comes before the push, because the cast in pushReplacement has to meet the limbs
    // where the NPC's were.
    CopyTransformsRecurse(transform(), body->transform());
    if (AIComponent) {
        if (PlayerWalker* walker = AIComponent->walker(); walker && walker->capsule) {
            // As with a ragdoll, the falling body must not shove the player.
            for (eng::Collider* c : body->getComponentsInChildren<eng::Collider>(true)) {
                eng::Physics::ignoreCollision(*c, *walker->capsule);
            }
        }
    }
    pushReplacement();
    setRemover(RemoveBodyComponent.get());
    // The bar's second report cannot come from this object: it is gone at the frame's end.
    if (isEnemy() && healthSlider && !isGameWin) {
        // Raised before the routine starts, so if update still runs this frame, the bar does not
        // report the same kill again.
        isGameWin = true;
        Kestrel::RoutineHost::StartStaticRoutine(SecondKillReport(GameModels::Instance));
    }
    eng::Transform* parent = transform().parent();
    // With notParent set and a parent present, the parent is destroyed, and this object goes with
    // it.
    eng::destroy(notParent && parent ? &parent->gameObject() : &gameObject());
}

void CharacterDamage::stopAgent() {
    AI* ai = AIComponent.get();
    if (!ai) return;
    if (ai->agent) ai->agent->isStopped = true;
    ai->stopRoutinesAndFlags();
}

void CharacterDamage::pushReplacement() {
    eng::RaycastHit hit;
    // The hit was on the old object, so the shot's line is swept again to find which body it meets
    // now.
    if (eng::Physics::sphereCast(attackerPos2, kBodyCastRadius, attackDir2, hit, kBodyCastDistance,
                                 raymask)) {
        if (eng::Rigidbody* body = hit.rigidbody(); body && attackDir2.x != 0) {
            body->addForce(attackDir2 * kBodyPush, eng::ForceMode::Impulse);
            // The struck part takes the whole push; the loop below is for when the sweep finds
            // none.
            return;
        }
    }
    const eng::Vec3 position = transform().position();
    // Reads dead, which Die must have set. In an explosion every part is pushed; otherwise only
    // the one with the chest's name.
    for (eng::Rigidbody* body : dead->gameObject().getComponentsInChildren<eng::Rigidbody>(true)) {
        if (explosionCheck) {
            const eng::Vec3 away = unit(position - (attackerPos2 - eng::math::kUp * kBlastLowering));
            body->addForce(away * eng::Random::range(kBodyBlastMin, kBodyBlastMax), eng::ForceMode::Impulse);
        } else if (body->gameObject().name() == kChestName) {
            body->addForce(unit(position - attackerPos2) * kBodyPush, eng::ForceMode::Impulse);
        }
    }
}

void CharacterDamage::CopyTransformsRecurse(eng::Transform& src, eng::Transform& dst) {
    // The parent is placed before its children, because moving it afterwards would carry them out
    // of place.
    dst.setPositionAndRotation(src.position(), src.rotation());
    for (eng::Transform* child : dst.children()) {
        for (eng::Transform* namesake : src.children()) {
            // Parts are matched by name, and the first namesake is used. A part without one keeps
            // its place relative to its parent, and so does everything below it.
            if (namesake->gameObject().name() == child->gameObject().name()) {
                CopyTransformsRecurse(*namesake, *child);
                break;
            }
        }
    }
}

void CharacterDamage::DieAnimation() {
    // Goes straight to the ragdoll without passing through die: no reward, no change to the
    // level's counts and no onDie.
    RagDollDie(getComponent<eng::Rigidbody>(), 0);
}

void CharacterDamage::Died() {
    eng::setActive(Blood, true);
    const GameModels* mission = GameModels::Instance.get();
    // The same last-enemy test as in update, but logged on every call, without the once-per-count
    // guard.
    if (mission && mission->TotalEnemy == mission->KillEnemy + 1) {
        eng::Log::error("Last Enemy Remaining" + std::to_string(mission->KillEnemy));
    }
}

void CharacterDamage::reflect(eng::Reflection<CharacterDamage>& r) {
    // The names are plain strings, so renaming a member does not rename its entry; the two have to
    // be kept in step by hand.
    r.field("Blood", &CharacterDamage::Blood)
        .field("healthSlider", &CharacterDamage::healthSlider)
        .field("onDie", &CharacterDamage::onDie)
        .field("AIComponent", &CharacterDamage::AIComponent)
        .field("hitPoints", &CharacterDamage::hitPoints)
        .field("initialHitPoints", &CharacterDamage::initialHitPoints)
        .field("attackForce", &CharacterDamage::attackForce)
        .field("gunItemToPick", &CharacterDamage::gunItemToPick)
        .field("bombItemToPick", &CharacterDamage::bombItemToPick)
        .field("healthItemToPick", &CharacterDamage::healthItemToPick)
        .field("itemAvaialableToPick", &CharacterDamage::itemAvaialableToPick)
        .field("ItemToPick", &CharacterDamage::ItemToPick)
        .field("gunObj", &CharacterDamage::gunObj)
        .field("gunInst", &CharacterDamage::gunInst)
        .field("ragdollActive", &CharacterDamage::ragdollActive)
        .field("ragdollState", &CharacterDamage::ragdollState)
        .field("deadReplacement", &CharacterDamage::deadReplacement)
        .field("dead", &CharacterDamage::dead)
        .field("dieSound", &CharacterDamage::dieSound)
        .field("notParent", &CharacterDamage::notParent)
        .field("removeBody", &CharacterDamage::removeBody)
        .field("bodyStayTime", &CharacterDamage::bodyStayTime)
        .field("gunStayTime", &CharacterDamage::gunStayTime)
        .field("sloMoDeathChance", &CharacterDamage::sloMoDeathChance)
        .field("sloMoBackstab", &CharacterDamage::sloMoBackstab)
        .field("sloMoDeathTime", &CharacterDamage::sloMoDeathTime)
        .field("sloMoBackstabTime", &CharacterDamage::sloMoBackstabTime)
        .field("explosionCheck", &CharacterDamage::explosionCheck)
        .field("raymask", &CharacterDamage::raymask)
        .field("isGameWin", &CharacterDamage::isGameWin)
        .method("DieAnimation", &CharacterDamage::dieAnimationWithOwnBody)
        .method("ApplyDamage", &CharacterDamage::ApplyDamage)
        .method("Died", &CharacterDamage::Died);
}

ENGINE_COMPONENT(CharacterDamage);

}  // namespace game
