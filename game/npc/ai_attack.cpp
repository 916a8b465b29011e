// AI: the fight. The attack routine chases, turns toward and shoots at the target until it
// is lost, dead or out of range; the shot routine fires the kit's AgentWeapon once; the
// combat voice lines come first in every attack pass.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "game/npc/ai.h"
#include "game/player/agent_weapon.h"

namespace game {

namespace {

constexpr double kLevelSettleSeconds = 1;  // passes this soon after a level load wait first
constexpr float kAlertSeconds = 6;
constexpr float kFightingSeconds = 2;  // a shot keeps the agent "in a fight" this long
constexpr float kTurnSpeed = 20;
constexpr float kTurnSeconds = 2;
constexpr float kShotSpreadSeconds = 0.75f;
constexpr float kFacingEpsilon = 1e-15f;

float nowF() {
    return static_cast<float>(eng::Time::time());
}

const eng::AudioClip* pick(const std::vector<const eng::AudioClip*>& clips) {
    return clips[static_cast<std::size_t>(eng::Random::range(0, static_cast<int>(clips.size())))];
}

}  // namespace

eng::Routine AI::AttackTarget() {
    for (;;) {
        if (eng::Time::timeSinceLevelLoad() < kLevelSettleSeconds) co_await eng::seconds(kLevelSettleSeconds);

        if (!target || (TargetAIComponent && !TargetAIComponent->enabled() && !huntPlayer)) {
            TargetAIComponent = nullptr;
            timeout = 0;
            heardPlayer = heardTarget = damaged = false;
            co_return;
        }
        tauntOrAlert();
        const float d = glm::distance(transform().position(), target->position());

        if (huntPlayer) {
            InitializeAnim();
            targetThePlayer();
            speedAmt = runSpeed;
            if (playerTransform) TravelToPoint(playerTransform->position());
        } else {
            if (heardPlayer && (targetIsPlayer() || targetIsLeanPoint())) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (d > attackRangeAmt) {
                speedAmt = walkSpeed;
                target = nullptr;
                co_return;
            }
        }

        eng::Transform* lean = pursueTarget ? leanPoint() : nullptr;
        lastVisibleTargetPosition = lean ? lean->position() : aimPointOfTarget();
        CanSeeTarget();
        const float t = nowF();

        if (target && targetVisible) {
            timeout = t + kAlertSeconds;
            if (d > shootRange) {
                if (!huntPlayer) SearchTarget();
            } else {
                if (!turning) StartRotateTowards(lastVisibleTargetPosition, kTurnSpeed, kTurnSeconds, true);
                speedAmt = 0;
                SetSpeed(0);
                if (agent) agent->speed = 0;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            if (d < shootRange && facingAngle() < shootAngle) {
                if (attackFinished) {
                    co_await Shoot();
                    co_await passWait();
                    continue;
                }
                speedAmt = 0;
                SetSpeed(0);
                if (agent) agent->isStopped = true;
            }
        } else if (!huntPlayer && attackFinished) {
            if (timeout <= t) {
                heardPlayer = heardTarget = alertTaunt = false;
                speedAmt = 0;
                SetSpeed(0);
                if (agent) agent->isStopped = true;
                target = nullptr;
                co_return;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            SearchTarget();
        }
        co_await passWait();
    }
}

// The alert once per engagement, before any taunt; then taunts now and again.
void AI::tauntOrAlert() {
    const float t = nowF();
    if (t > lastTauntTime + tauntDelay && eng::Random::value() < tauntChance &&
        (alertTaunt || alertSnds.empty()) && !tauntSnds.empty()) {
        if (vocalFx) vocalFx->volume = tauntVol;
        playVoice(pick(tauntSnds));
        lastTauntTime = t;
    }
    if (!alertTaunt && !alertSnds.empty()) {
        if (vocalFx) vocalFx->volume = alertVol;
        playVoice(pick(alertSnds));
        lastTauntTime = t;
        alertTaunt = true;
    }
}

// Degrees between the agent's facing and the level direction to where it aims.
float AI::facingAngle() const {
    const eng::Transform& self = transform();
    eng::Vec3 flat = lastVisibleTargetPosition - (self.position() + self.up() * eyeHeight);
    flat.y = 0;
    const eng::Vec3 forward = self.forward();
    const float lengths = glm::length(forward) * glm::length(flat);
    if (lengths < kFacingEpsilon) return 0;
    const float cosine = std::clamp(glm::dot(forward, flat) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

// Once started a shot runs to its end, whatever happens to the attack meanwhile.
eng::Routine AI::Shoot() {
    attackFinished = false;
    speedAmt = 0;
    SetSpeed(0);
    if (agent) agent->isStopped = true;
    setAnimState(kAnimShoot);
    if (AnimatorComponent) AnimatorComponent->setTrigger(kAttackTrigger);
    co_await eng::seconds(delayShootTime);
    if (NPCAttackComponent) NPCAttackComponent->Fire();
    if (cancelAttackTaunt && vocalFx) vocalFx->stop();
    attackTime = nowF() + kFightingSeconds;
    co_await eng::seconds(delayShootTime +
                          eng::Random::range(shotDuration, shotDuration + kShotSpreadSeconds));
    attackFinished = true;
    setAnimState(kAnimIdle);
}

}  // namespace game
