// AI: what a pass perceives. The sight and hearing test, the registry's closest target, and
// the crowd settings chosen by the distance to the player.
#include <cmath>

#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "game/npc/ai.h"
#include "game/npc/crowd_settings.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_walker.h"
#include "game/player/weapon_handler.h"

namespace game {

namespace {

constexpr float kSpawnBlindSeconds = 1;   // a fresh agent perceives nothing for this long
constexpr float kAlertSeconds = 6;        // an alert lasts this long after a sighting or a sound
constexpr float kDropDeafSeconds = 2.5f;  // a landing player cannot be heard for this long
constexpr float kShotHeardSeconds = 2;    // a shot is heard this long after it was fired
constexpr float kChestShare = 0.25f;      // the aim point's height as a share of the capsule
constexpr float kLeanNearMetres = 2;      // nearer than this the agent looks at the body
constexpr float kLeanAmountThreshold = 0.1f;
constexpr float kBehindDot = -0.45f;       // cosine beyond which the player is behind
constexpr float kAttackedRangeFactor = 6;  // sight range factor just after being hit
constexpr float kMinDirectionLength = 0.00001f;

float nowF() {
    return static_cast<float>(eng::Time::time());
}

}  // namespace

// ---- A pass ------------------------------------------------------------------------------

bool AI::perceive() {
    refreshAttackRange();
    ignorePlayerCapsule();
    chooseCrowdSettings();
    CanSeeTarget();
    if ((target && targetVisible) || heardPlayer || heardTarget) return true;
    if (NPCRegistryComponent) askForClosestTarget();
    return false;
}

void AI::refreshAttackRange() {
    attackRangeAmt = nowF() < attackedTime + kAlertSeconds ? kAttackedRangeFactor * attackRange : attackRange;
}

void AI::ignorePlayerCapsule() {
    if (collisionState || !resolvePlayer() || !playerObj->activeInHierarchy()) return;
    PlayerWalker* w = walker();
    if (!w || !w->capsule) return;
    for (const eng::Ref<eng::Collider>& c : colliders) {
        if (c) eng::Physics::ignoreCollision(*c, *w->capsule);
    }
    collisionState = true;
}

void AI::chooseCrowdSettings() {
    if (!agent || !resolvePlayer()) return;
    game::chooseCrowdSettings(*agent, glm::distance(transform().position(), playerTransform->position()));
}

// A civilian carries no weapon and looks for nobody.
void AI::askForClosestTarget() {
    if (!NPCAttackComponent) return;
    const ClosestTarget found = NPCRegistryComponent->FindClosestTarget(
        gameObject(), *this, transform().position(), attackRangeAmt, factionNum);
    if (found.kind == ClosestTarget::Kind::Player) {
        targetThePlayer();
    } else if (found.kind == ClosestTarget::Kind::Agent && found.agent) {
        targetAnAgent(*found.agent);
        lastVisibleTargetPosition = aimPointOfTarget();
    }
}

void AI::InitializeAnim() {
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

// ---- Sight and hearing -------------------------------------------------------------------

void AI::CanSeeTarget() {
    const float t = nowF();
    if (t < spawnTime + kSpawnBlindSeconds) return;

    // A dead or vanished target is dropped.
    if ((TargetAIComponent && !TargetAIComponent->agentAlive()) ||
        (target && !target->gameObject().activeInHierarchy())) {
        target = nullptr;
        TargetAIComponent = nullptr;
        targetVisible = false;
        heardTarget = false;
        return;
    }

    PlayerWalker* w = walker();
    if ((factionNum != 1 || playerAttacked) && w && w->capsule && resolvePlayer()) {
        const eng::Vec3 chest = playerTransform->position() + upVec * (kChestShare * w->capsule->height);
        const float d = glm::distance(eyePoint(), chest);
        if (listenForShots(d)) return;
        if (huntPlayer) targetThePlayer();
        if (d < attackRangeAmt) followLean(d);
    }

    const bool livingAgentTarget = TargetAIComponent && TargetAIComponent->enabled();
    if (!target || !(targetIsPlayer() || targetIsLeanPoint() || livingAgentTarget)) {
        targetVisible = false;
        return;
    }

    const eng::Vec3 eye = eyePoint();
    targetPos = aimPointOfTarget();
    const eng::Vec3 offset = targetPos - eye;
    targetDistance = glm::length(offset);
    targetDirection = targetDistance > kMinDirectionLength ? offset / targetDistance : eng::Vec3(0);
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }

    // Triggers are volumes of air (pickups, doors, the lean point): they never hide anyone.
    eng::Physics::raycastAll(eye, targetDirection, hits, targetDistance, searchMask,
                             eng::QueryTriggers::Ignore);
    sightBlocked = false;

    const bool playerSprinting = w && w->sprintActive;
    if (!huntPlayer && timeout < t && t > attackedTime + kAlertSeconds && targetIsPlayer() && !heardPlayer &&
        !playerSprinting && glm::dot(targetDirection, transform().forward()) < kBehindDot) {
        sightBlocked = true;
        playerIsBehind = true;
        targetVisible = false;
        return;
    }
    playerIsBehind = false;

    const bool friendlyUnprovoked = factionNum == 1 && !playerAttacked;
    const eng::Transform& self = transform();
    for (const eng::RaycastHit& hit : hits) {
        const eng::Transform* struck = hit.transform();
        if (!struck) continue;
        const bool onTarget = struck == target.get() || struck->isChildOf(*target);
        const bool onSelf = struck == &self || struck->isChildOf(self);
        if (!onTarget && !onSelf) return blockedView();
        if (friendlyUnprovoked && w &&
            (hit.collider.get() == w->capsule.get() || hit.collider.get() == w->leanCol.get())) {
            return blockedView();
        }
        if (onTarget) {
            attackHit = hit;
            break;
        }
    }
    pursueTarget = targetIsLeanPoint();
    targetVisible = true;
}

// A loud shot of the player within earshot alerts the agent, unless it already fights
// someone it can see or heard.
bool AI::listenForShots(float playerDistance) {
    if (heardPlayer || huntPlayer) return false;
    const float t = nowF();
    PlayerWalker* w = walker();
    if (!(t > w->dropTime + kDropDeafSeconds) || !(playerDistance < listenRange)) return false;
    if (target && !targetIsPlayer() && !targetIsLeanPoint() && !agentLostAgentTarget()) return false;
    PlayerArsenal* a = arsenal();
    WeaponHandler* inHand = a ? a->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (!inHand) return false;
    WeaponBehaviorComponent = inHand;
    if (!(t < inHand->shootStartTime + kShotHeardSeconds) || inHand->silentShots) return false;
    if (targetIsLeanPoint()) {
        targetEyeHeight = 0;
        pursueTarget = true;
    } else {
        targetThePlayer();
    }
    timeout = t + kAlertSeconds;
    heardPlayer = true;
    return true;
}

// A player leaning out of cover is looked at by its head only by an agent already alerted.
void AI::followLean(float playerDistance) {
    PlayerWalker* w = walker();
    const float lean = std::abs(w->leanAmt);
    eng::Transform* leanT = leanPoint();
    const float t = nowF();
    if (leanT && playerDistance > kLeanNearMetres && lean > kLeanAmountThreshold && targetIsPlayer() &&
        (t < attackedTime + kAlertSeconds || heardPlayer)) {
        target = leanT;
        targetEyeHeight = 0;
    }
    if ((playerDistance < kLeanNearMetres || lean < kLeanAmountThreshold) && targetIsLeanPoint())
        targetThePlayer();
}

void AI::blockedView() {
    sightBlocked = true;
    const float t = nowF();
    const AI* other = targetAI();
    if (other && !huntPlayer && other->attackTime > t &&
        glm::distance(transform().position(), other->transform().position()) < listenRange) {
        timeout = t + kAlertSeconds;
        heardTarget = true;
    }
    targetVisible = false;
}

void AI::SearchTarget() {
    if (!attackFinished) return;
    const bool agentTarget = TargetAIComponent && TargetAIComponent->enabled();
    if (!targetIsPlayer() && !targetIsLeanPoint() && !agentTarget) {
        timeout = 0;
        damaged = false;
        return;
    }
    if (huntPlayer || !target) return;
    speedAmt = runSpeed;
    TravelToPoint(target->position());
}

}  // namespace game
