// AI: how it moves. Standing watch, patrolling, following the player, ordered moves,
// turning, the model's yaw, the navigation speed with its animation, and footsteps.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "game/npc/ai.h"
#include "game/npc/waypoint_group.h"

namespace game {

namespace {

// Moves the agent through routines that share its state. StandWatch and Patrol each make a pass
// about every 0.3 s: they perceive, wait out AttackTarget if there is something to fight, then set
// speedAmt and call TravelToPoint. That call hands the speed to the navigation agent and to
// SetSpeed, which picks the animation and stepInterval; UpdateModelYaw and PlayFootSteps read the
// interval to tell moving from standing. While attackFinished is false or attackTime lies ahead,
// movement and the idle animation are held back.
constexpr double kPassSeconds = 0.3;
constexpr float kFollowWalkAfterSeconds = 2;  // a follower keeps running this long
constexpr float kYawDegreesPerSecond = 180;

float nowF() {
    return static_cast<float>(eng::Time::time());
}

}  // namespace

// ---- Speed and animation -----------------------------------------------------------------

void AI::setAnimState(int state) {
    if (AnimatorComponent) AnimatorComponent->setInteger(kAnimStateParameter, state);
}

// Callers set speedAmt first, since it is what the agent gets. The destination is set before
// SetSpeed, which asks for a path; if there is none yet, the agent is shown standing until a later
// pass calls again. During an attack the call does nothing.
void AI::TravelToPoint(const eng::Vec3& position) {
    if (!attackFinished || !agent) return;
    agent->setDestination(position);
    agent->isStopped = false;
    agent->speed = speedAmt;
    SetSpeed(speedAmt);
}

// Sets the look and sound of moving, not the agent's own speed. Exactly walkSpeed counts as
// walking, and without a path any speed counts as standing.
void AI::SetSpeed(float speed) {
    const bool hasPath = agent && agent->hasPath();
    if (speed > walkSpeed && hasPath) {
        setAnimState(kAnimRun);
        stepInterval = runStepTime;
    } else if (speed > 0 && hasPath) {
        setAnimState(kAnimWalk);
        stepInterval = walkStepTime;
    } else {
        // A negative interval marks the agent as standing, for both the model's yaw and the
        // footsteps.
        stepInterval = -1;
        // Until the attack and the wait after it are over, the current animation stays, so a shot
        // is not cut off by the idle pose.
        if (attackFinished && attackTime < nowF()) setAnimState(kAnimIdle);
    }
}

void AI::stopMoving() {
    speedAmt = 0;
    if (agent) agent->isStopped = true;
    SetSpeed(0);
    if (attackFinished && attackTime < nowF()) setAnimState(kAnimIdle);
}

// The first pass after the agent first moves comes a frame later; every other one 0.3 s.
eng::WaitSeconds AI::passWait() {
    // InitializeAnim raises animInit on the first move alone, because animInitialized then stays
    // set. So one pass follows after a frame, and the later ones keep to 0.3 s.
    if (!animInit) return eng::seconds(kPassSeconds);
    animInit = false;
    return eng::seconds(0);  // the next frame
}

// ---- Standing watch ----------------------------------------------------------------------

eng::Routine AI::StandWatch() {
    for (;;) {
        // This routine ends as the hunter's begins, so the two never steer the agent together.
        if (huntPlayer) {
            startRoutine(SpawnNPC());
            co_return;
        }
        // The watch is suspended here until the fight is over, then goes on with the same pass.
        if (perceive()) co_await AttackTarget();
        if (attackTime < nowF()) {
            // An ordered move outranks following: the agent runs to startPosition even if it is
            // also told to follow.
            if (!followPlayer || orderedMove) {
                if (glm::distance(transform().position(), startPosition) > pickNextDestDist) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    stopMoving();
                }
            } else if (keepUpWithPlayer()) {
                InitializeAnim();
                TravelToPoint(playerTransform->position());
            }
        }
        co_await passWait();
    }
}

// Returns true if the caller should travel to the player, with speedAmt chosen; on false it has
// already stopped the agent. With pickNextDestDist at 2.5, the agent stands up to 2.5 m and runs
// beyond 5 m. In between it keeps its speed until 2 s after lastRunTime and then walks, so it does
// not switch pace at every small change of distance.
bool AI::keepUpWithPlayer() {
    if (!resolvePlayer()) {
        stopMoving();
        return false;
    }
    const float t = nowF();
    const float d = glm::distance(transform().position(), playerTransform->position());
    if (d <= pickNextDestDist) {
        stopMoving();
        return false;
    }
    if (d > 2 * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = t;
    } else if (t > lastRunTime + kFollowWalkAfterSeconds) {
        speedAmt = walkSpeed;
    }
    return true;
}

// ---- Patrol ------------------------------------------------------------------------------

eng::Routine AI::Patrol() {
    for (;;) {
        if (huntPlayer) {
            startRoutine(SpawnNPC());
            co_return;
        }
        if (!curWayPoint || !waypointGroup) {
            handOver(StandWatch());
            co_return;
        }
        const eng::Vec3 w = curWayPoint->position();
        const float d = glm::distance(w, transform().position());
        const int i = waypointGroup->indexOf(curWayPoint.get());
        const int n = waypointGroup->count();
        if (d < pickNextDestDist) {
            if ((patrolOnce && i == n - 1) || n == 1) {
                speedAmt = 0;
                // StandWatch returns to startPosition, so without this the agent would leave the
                // last waypoint for its old post.
                startPosition = w;
                handOver(StandWatch());
                co_return;
            }
            // w was read before this choice, so the present pass still heads for the old waypoint
            // and the next one takes up the new.
            curWayPoint = PickNextWaypoint(curWayPoint.get(), i);
            if (spawned) walkOnPatrol = true;
        }

        const bool attacked = perceive();
        if (attacked) co_await AttackTarget();
        // After a fight the pass starts over from the top, because the waypoint or the orders may
        // have changed meanwhile.
        if (attacked || attackTime >= nowF()) {
            co_await eng::seconds(kPassSeconds);
            continue;
        }

        // True if both flags are off, the plain patrol, and also if both are on. Following alone
        // goes to the next branch; an ordered move alone runs to startPosition and then stands
        // watch there.
        if (orderedMove == followPlayer) {
            speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
            TravelToPoint(w);
        } else if (followPlayer) {
            if (keepUpWithPlayer()) TravelToPoint(playerTransform->position());
        } else if (glm::distance(transform().position(), startPosition) > pickNextDestDist) {
            speedAmt = runSpeed;
            TravelToPoint(startPosition);
        } else {
            stopMoving();
            handOver(StandWatch());
            co_return;
        }
        co_await eng::seconds(kPassSeconds);
    }
}

// Back and forth along the list. A count that would leave the list (a waypoint no longer
// in it) starts again from the first entry.
eng::Transform* AI::PickNextWaypoint(eng::Transform* /*currentWaypoint*/, int curWaypointNumber) {
    const int i = curWaypointNumber;
    const int n = waypointGroup->count();
    int next;
    if (countBackwards) {
        if (i != 0) {
            next = i - 1;
        } else {
            countBackwards = false;
            next = 1;
        }
    } else if (i < n - 1) {
        next = i + 1;
    } else {
        countBackwards = true;
        next = i - 1;
    }
    // With a waypoint that is not in the list the index is -1: backwards that gives -2, which
    // becomes 0 here, while forwards gives 0 by itself.
    if (next < 0 || next >= n) next = 0;
    return waypointGroup->at(next);
}

// ---- Turning, yaw and steps --------------------------------------------------------------

eng::Routine AI::RotateTowards(eng::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    // Ends by time, not by angle: it goes on facing the point, or a moving target, until turnTimer
    // is over or cancelRotate is set.
    const double started = eng::Time::time();
    SetSpeed(0);
    if (agent) agent->isStopped = true;
    while (eng::Time::time() < started + turnTimer && !cancelRotate) {
        turning = true;
        const bool agentTarget = TargetAIComponent && TargetAIComponent->enabled();
        if (pursueTarget) {
            if (eng::Transform* lean = leanPoint()) position = lean->position();
        } else if (attacking && target && (targetIsPlayer() || agentTarget)) {
            lastVisibleTargetPosition = aimPointOfTarget();
        } else {
            lastVisibleTargetPosition = position;
        }
        const eng::Vec3 from = transform().position();
        const float dx = lastVisibleTargetPosition.x - from.x;
        const float dz = lastVisibleTargetPosition.z - from.z;
        // Only a point straight above or below leaves no way to face; one on a world axis
        // through the agent is faced like any other.
        if (dx == 0 && dz == 0) break;
        const eng::Quat goal = eng::math::lookRotation(eng::Vec3(dx, 0, dz));
        // The step is a share of the angle still left, so the turn slows as it closes. At speed 20
        // and a frame of 0.02 s it is 0.4: 90 degrees become 54, then 32.4. The clamp keeps a long
        // frame from overshooting.
        const float step = std::clamp(rotationSpeed * eng::Time::deltaTime(), 0.0f, 1.0f);
        const eng::Quat turned = glm::slerp(transform().rotation(), goal, step);
        transform().setRotation(eng::math::euler({0, eng::math::eulerAngles(turned).y, 0}));
        co_await eng::nextFrame();
    }
    turning = false;
    // Left set, it would end the next turn before its first frame.
    cancelRotate = false;
}

eng::Routine AI::UpdateModelYaw() {
    while (objectWithAnims) {
        const float goal = stepInterval > 0 ? movingYaw : idleYaw;
        yawAmt = eng::math::moveTowards(yawAmt, goal, kYawDegreesPerSecond * eng::Time::deltaTime());
        // Turns the model against the agent's body, so the facing that sight is tested with stays
        // as it is.
        objectWithAnims->setLocalRotation(eng::math::euler({0, yawAmt, 0}));
        co_await eng::nextFrame();
    }
}

eng::Routine AI::PlayFootSteps() {
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0 && footstepsFx) {
            const eng::AudioClip* step = footSteps[static_cast<std::size_t>(
                eng::Random::range(0, static_cast<int>(footSteps.size())))];
            if (step) {
                footstepsFx->pitch = 1;
                footstepsFx->volume = footStepVol;
                footstepsFx->clip = step;
                footstepsFx->play();
            }
        }
        // The interval is read afresh for each wait, so a change of pace is heard once the current
        // wait is over.
        co_await eng::seconds(stepInterval);
    }
}

}  // namespace game
