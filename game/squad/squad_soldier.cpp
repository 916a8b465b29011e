#include "game/squad/squad_soldier.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "engine/services/log.h"
#include "game/player/agent_registry.h"
#include "game/player/agent_weapon.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_walker.h"
#include "game/player/weapon_handler.h"
#include "game/squad/soldier_health.h"

namespace game {
namespace {

// The animator's "AnimState" values.
constexpr int kAnimIdle = 0, kAnimWalk = 1, kAnimRun = 2, kAnimShoot = 3;
// The player's chest: this share of its capsule's height above the capsule's centre, or
// this many metres above its position when it has no capsule.
constexpr float kChestShare = 0.25f;
constexpr float kChestWithoutCapsule = 1.3f;
// How long a shot of the player's can still be heard, in scaled seconds.
constexpr float kShotHeardSeconds = 2;
// Slower than this (m/s) while it should be walking counts toward being stuck.
constexpr float kStuckSpeed = 0.2f;
// The destination follows the player's last known position once it has moved this far.
constexpr float kChaseReplanMetres = 1.5f;
// A patrol pauses this long at each point (seconds, drawn between the two).
constexpr float kPatrolPauseSeconds[] = {1, 3};
// Facing this close to its mark, it does not turn.
constexpr float kOnTheMarkDegrees = 0.5f;
// It stops this far short of where it thinks the player is: it wants a shot, not a brawl.
constexpr float kKeepAwayMetres = 3;
// Out of range only this far past the fire range, so it does not flicker at the edge.
constexpr float kRangeHysteresis = 1.15f;
// A missed shot passes this far (metres) beside the body, plus up to as much again.
constexpr float kMissOffset = 0.6f;
// Before the first shot at a player it has just seen, in scaled seconds.
constexpr float kFirstShotDelay = 0.35f;
// Cover is looked for in eight directions at these distances (metres).
constexpr float kCoverDistances[] = {3.5f, 6.5f};
constexpr float kCoverSearchRadius = 1.5f;
// A soldier crouches in cover: its eyes are this share of their standing height.
constexpr float kCoverEyeShare = 0.6f;
// The golden ratio's fraction spreads the thinks of any number of soldiers evenly.
constexpr double kPhaseStep = 0.6180339887498949;

float flatAngleDegrees(const eng::Vec3& from, const eng::Vec3& to) {
    eng::Vec3 a(from.x, 0, from.z), b(to.x, 0, to.z);
    if (glm::dot(a, a) < 1e-8f || glm::dot(b, b) < 1e-8f) return 0;
    return eng::math::angle(a, b);
}

}  // namespace

const char* SquadSoldier::stateName(State state) {
    switch (state) {
        case State::Patrol:
            return "Patrol";
        case State::Investigate:
            return "Investigate";
        case State::Advance:
            return "Advance";
        case State::Attack:
            return "Attack";
        case State::TakeCover:
            return "TakeCover";
        case State::Dead:
            return "Dead";
    }
    return "?";
}

// ---- Life ---------------------------------------------------------------------------------

void SquadSoldier::start() {
    agent_ = getComponent<eng::NavMeshAgent>();
    health_ = getComponent<SoldierHealth>();
    weapon_ = getComponent<AgentWeapon>();
    animator_ = getComponent<eng::Animator>();
    if (!agent_ || !health_ || !weapon_) {
        eng::Log::error(
            "SquadSoldier '" + gameObject().path() +
            "' needs a NavMeshAgent, a SoldierHealth and an AgentWeapon on its object; it stays idle");
        setEnabled(false);
        return;
    }
    if (AgentRegistry* registry = AgentRegistry::find()) registry->RegisterNPC(*this);
    home_ = transform().position();
    lastPosition_ = home_;
    inMagazine_ = magazineSize;
    serial_ = nextSerial_++;
    const double phase = std::fmod(double(serial_) * kPhaseStep, 1.0);
    nextThink_ = eng::Time::time() + phase * thinkInterval;
    enter(State::Patrol, "came in");
}

void SquadSoldier::onHurt(const eng::Vec3& attackerPosition) {
    hurtPending_ = true;
    hurtFrom_ = attackerPosition;
}

void SquadSoldier::onKilled() {
    if (!agent_) {
        state_ = State::Dead;  // killed before its first frame
        return;
    }
    enter(State::Dead, "was killed");
}

// ---- Every frame ----------------------------------------------------------------------------

void SquadSoldier::update() {
    if (state_ == State::Dead) return;
    const double now = eng::Time::time();
    if (now >= nextThink_) {
        // Keeps its phase; after a long frame it thinks once, not once per missed think.
        nextThink_ += thinkInterval;
        if (nextThink_ <= now) nextThink_ = now + thinkInterval;
        think();
    }
    const float dt = eng::Time::deltaTime();
    if (state_ == State::Attack) aimAndFire(dt);
    watchForStuck(dt);
}

void SquadSoldier::aimAndFire(float deltaSeconds) {
    FirstPersonPlayer* player = player_.get();
    const eng::Vec3 target = player && seesPlayer_ ? playerChest(*player) : lastKnown_;
    eng::Vec3 toTarget = target - transform().position();
    toTarget.y = 0;
    const float offAim = flatAngleDegrees(transform().forward(), toTarget);
    // Already on the mark (the usual case while it stands and fires): nothing to turn.
    if (offAim > kOnTheMarkDegrees) {
        const eng::Quat facing = eng::math::lookRotation(toTarget);
        transform().setRotation(
            eng::math::rotateTowards(transform().rotation(), facing, turnSpeed * deltaSeconds));
    }

    const double now = eng::Time::time();
    if (!player || !seesPlayer_ || player->isDead() || now < reloadUntil_ || now < nextShot_) return;
    if (offAim > aimToleranceDegrees + turnSpeed * deltaSeconds) return;
    if (burstLeft_ == 0) burstLeft_ = burstShots;
    fireShot(*player);
    burstLeft_ -= 1;
    inMagazine_ -= 1;
    if (inMagazine_ <= 0) {
        // The burst ends with the magazine.
        inMagazine_ = magazineSize;
        reloadUntil_ = now + reloadSeconds;
        burstLeft_ = 0;
    }
    nextShot_ = now + (burstLeft_ > 0 ? shotInterval : burstPause * eng::Random::range(0.8f, 1.25f));
}

void SquadSoldier::fireShot(FirstPersonPlayer& player) {
    const eng::Vec3 chest = playerChest(player);
    const eng::Vec3 eye = eyePosition();
    const float distance = glm::distance(eye, chest);
    eng::Vec3 aim = chest;
    if (eng::Random::value() >= hitChanceAt(distance)) {
        // A miss passes beside or above the body, never through it.
        const eng::Vec3 line = distance > 1e-3f ? (chest - eye) / distance : transform().forward();
        eng::Vec3 side = glm::cross(line, eng::math::kUp);
        if (glm::dot(side, side) < 1e-6f) side = eng::math::kRight;
        side = glm::normalize(side) * (eng::Random::value() < 0.5f ? -1.0f : 1.0f);
        aim += side * (kMissOffset * (1 + eng::Random::value())) +
               eng::math::kUp * eng::Random::range(-0.2f, kMissOffset);
    }
    weapon_->FireAt(aim);
    shotsFired_ += 1;
    raysCast_ += 1;
}

// Measured by how far the body really went, so whatever holds it (a wall corner, a crowd,
// a ledge) counts.
void SquadSoldier::watchForStuck(float deltaSeconds) {
    const eng::Vec3 here = transform().position();
    const float moved =
        glm::distance(eng::Vec3(here.x, 0, here.z), eng::Vec3(lastPosition_.x, 0, lastPosition_.z));
    lastPosition_ = here;
    const bool shouldWalk = agent_->hasPath() && !agent_->isStopped && eng::Time::time() >= waitUntil_;
    if (!shouldWalk || deltaSeconds <= 0 || moved >= kStuckSpeed * deltaSeconds) {
        stuckFor_ = 0;
        return;
    }
    stuckFor_ += deltaSeconds;
    if (stuckFor_ > stuckSeconds) replan();
}

// Blocked on geometry or by others: plans a fresh path to a point near where it was going,
// so it leaves the spot from another side.
void SquadSoldier::replan() {
    stuckFor_ = 0;
    replans_ += 1;
    if (logStates) eng::Log::info(gameObject().path() + ": stuck, planning again");
    agent_->resetPath();
    if (state_ == State::Patrol) {
        eng::Vec3 point;
        if (pickPatrolPoint(point)) moveTo(point, walkSpeed);
        return;
    }
    const float angle = eng::Random::range(0.0f, 2 * eng::math::kPi);
    const eng::Vec3 jitter(std::cos(angle), 0, std::sin(angle));
    moveTo(destination_ + jitter * kChaseReplanMetres, agent_->speed);
}

// ---- Thinking -------------------------------------------------------------------------------

void SquadSoldier::think() {
    const Perception seen = perceive();
    seesPlayer_ = seen.sees;
    decide(seen);
    switch (state_) {
        case State::Patrol:
            updatePatrol();
            break;
        case State::Investigate:
            updateInvestigate();
            break;
        case State::Advance:
            updateAdvance();
            break;
        case State::TakeCover:
            updateTakeCover();
            break;
        case State::Attack:
        case State::Dead:
            break;
    }
}

SquadSoldier::Perception SquadSoldier::perceive() {
    Perception out;
    if (!player_) player_ = FirstPersonPlayer::instance;
    FirstPersonPlayer* player = player_.get();
    if (!player || player->isDead() || !player->isActiveAndEnabled()) return out;
    out.playerExists = true;
    out.position = player->transform().position();

    const eng::Vec3 eye = eyePosition();
    const eng::Vec3 chest = playerChest(*player);
    const eng::Vec3 toPlayer = chest - eye;
    const float distanceSquared = glm::dot(toPlayer, toPlayer);
    out.distance = std::sqrt(distanceSquared);

    // Hearing: a new, unsilenced shot of the player's within earshot.
    if (const PlayerArsenal* arsenal = player->arsenal()) {
        if (const WeaponHandler* weapon = arsenal->CurrentWeaponBehaviorComponent.get()) {
            const double shot = weapon->shootStartTime;
            if (!weapon->silentShots && shot > lastHeardShot_ &&
                eng::Time::time() < shot + kShotHeardSeconds &&
                distanceSquared < hearingRange * hearingRange) {
                lastHeardShot_ = shot;
                out.heard = true;
            }
        }
    }

    // Sight: distance, then the cone, then one ray.
    if (distanceSquared > sightRange * sightRange) return out;
    const float cone = knowsPlayer_ ? alertConeDegrees : viewConeDegrees;
    if (cone < 360 && flatAngleDegrees(transform().forward(), toPlayer) > 0.5f * cone) return out;
    out.sees = hasLineOfSight(eye, chest);
    return out;
}

void SquadSoldier::decide(const Perception& seen) {
    const double now = eng::Time::time();
    const bool hurt = std::exchange(hurtPending_, false);
    if (seen.sees) {
        lastKnown_ = seen.position;
        lastSeen_ = now;
        knowsPlayer_ = true;
    } else if (seen.heard) {
        lastKnown_ = seen.position;
        knowsPlayer_ = true;
    } else if (hurt) {
        lastKnown_ = hurtFrom_;
        knowsPlayer_ = true;
    }
    if (!seen.playerExists) {
        if (state_ != State::Patrol) enter(State::Patrol, "no one to fight");
        return;
    }

    const bool inRange = seen.distance <= fireRange;
    switch (state_) {
        case State::Patrol:
        case State::Investigate:
            if (seen.sees)
                enter(inRange ? State::Attack : State::Advance, "saw the player");
            else if (seen.heard)
                enter(State::Investigate, "heard a shot");
            else if (hurt)
                enter(State::Advance, "was shot");
            break;
        case State::Advance:
            if (seen.sees && inRange) enter(State::Attack, "has a shot");
            break;
        case State::Attack: {
            eng::Vec3 cover;
            if (hurt && healthFraction() < coverBelowHealth && now >= lastCover_ + coverCooldownSeconds &&
                findCover(cover)) {
                destination_ = cover;
                enter(State::TakeCover, "is hurt");
            } else if (!seen.sees && now >= lastSeen_ + loseSightSeconds) {
                enter(State::Advance, "lost sight of the player");
            } else if (seen.sees && seen.distance > fireRange * kRangeHysteresis) {
                enter(State::Advance, "the player is out of range");
            }
            break;
        }
        case State::TakeCover:
        case State::Dead:
            break;
    }
}

// True once it has arrived where it was going and waited `seconds` there; waitUntil_ is 0
// while it walks and the end of the wait once it has arrived.
bool SquadSoldier::waitedAfterArriving(float seconds) {
    if (!arrived()) return false;
    const double now = eng::Time::time();
    if (waitUntil_ == 0) {
        waitUntil_ = now + seconds;
        setAnimState(kAnimIdle);
    }
    return now >= waitUntil_;
}

void SquadSoldier::updatePatrol() {
    if (!waitedAfterArriving(patrolPause_)) return;
    waitUntil_ = 0;
    patrolPause_ = eng::Random::range(kPatrolPauseSeconds[0], kPatrolPauseSeconds[1]);
    eng::Vec3 point;
    if (pickPatrolPoint(point)) moveTo(point, walkSpeed);
    setAnimState(kAnimWalk);
}

// At the spot, it turns round once while it searches.
void SquadSoldier::updateInvestigate() {
    if (!arrived()) return;
    if (!waitedAfterArriving(searchSeconds)) {
        transform().rotate(eng::math::kUp, 360.0f / searchSeconds * thinkInterval, eng::Space::World);
        return;
    }
    knowsPlayer_ = false;
    enter(State::Patrol, "gave up the search");
}

void SquadSoldier::updateAdvance() {
    if (glm::distance(destination_, lastKnown_) > kChaseReplanMetres)
        moveTo(lastKnown_, runSpeed, kKeepAwayMetres);
    if (arrived() && !seesPlayer_) {
        destination_ = lastKnown_;
        enter(State::Investigate, "lost the player");
    }
}

void SquadSoldier::updateTakeCover() {
    if (waitedAfterArriving(coverSeconds))
        enter(seesPlayer_ ? State::Attack : State::Advance, "leaves cover");
}

// The one place a state is entered: what the state needs set up, and the record of why.
void SquadSoldier::enter(State next, std::string_view why) {
    const State previous = state_;
    const bool first = !entered_;
    state_ = next;
    reason_ = why;
    stateSince_ = eng::Time::time();
    entered_ = true;
    waitUntil_ = 0;
    stuckFor_ = 0;
    if (logStates) {
        const std::string from = first ? "" : std::string(stateName(previous)) + " -> ";
        eng::Log::info(gameObject().path() + ": " + from + stateName(next) + " (" + std::string(why) + ")");
    }
    agent_->isStopped = false;
    agent_->updateRotation = true;
    switch (next) {
        case State::Patrol: {
            eng::Vec3 point;
            if (pickPatrolPoint(point)) moveTo(point, walkSpeed);
            setAnimState(kAnimWalk);
            break;
        }
        case State::Investigate:
            moveTo(lastKnown_, 0.5f * (walkSpeed + runSpeed), kKeepAwayMetres);
            setAnimState(kAnimWalk);
            break;
        case State::Advance:
            moveTo(lastKnown_, runSpeed, kKeepAwayMetres);
            setAnimState(kAnimRun);
            break;
        case State::Attack:
            agent_->isStopped = true;
            agent_->updateRotation = false;
            burstLeft_ = 0;
            nextShot_ = std::max(nextShot_, stateSince_ + kFirstShotDelay);
            setAnimState(kAnimShoot);
            break;
        case State::TakeCover:
            lastCover_ = stateSince_;
            moveTo(destination_, runSpeed);
            setAnimState(kAnimRun);
            break;
        case State::Dead:
            agent_->isStopped = true;
            seesPlayer_ = false;
            if (AgentRegistry* registry = AgentRegistry::find()) registry->UnregisterNPC(*this);
            setAnimState(kAnimIdle);
            break;
    }
}

// ---- Movement and sight helpers -----------------------------------------------------------

bool SquadSoldier::moveTo(const eng::Vec3& point, float speed, float stopShort) {
    agent_->speed = speed;
    agent_->stoppingDistance = stopShort;
    destination_ = point;
    return agent_->setDestination(point);
}

bool SquadSoldier::arrived() const {
    return !agent_->hasPath();
}

bool SquadSoldier::pickPatrolPoint(eng::Vec3& point) {
    const eng::NavWorld& nav = eng::Engine::current().system<eng::NavWorld>();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const float angle = eng::Random::range(0.0f, 2 * eng::math::kPi);
        const float radius = eng::Random::range(0.3f * patrolRadius, patrolRadius);
        const eng::Vec3 wanted = home_ + eng::Vec3(std::cos(angle), 0, std::sin(angle)) * radius;
        eng::NavHit hit;
        if (nav.samplePosition(wanted, 2, agent_->areaMask, hit)) {
            point = hit.position;
            return true;
        }
    }
    return false;
}

// A point on the mesh nearby from which the player's chest cannot be seen, preferring
// points away from the player, nearest first.
bool SquadSoldier::findCover(eng::Vec3& cover) {
    FirstPersonPlayer* player = player_.get();
    if (!player) return false;
    const eng::Vec3 chest = playerChest(*player);
    const eng::Vec3 here = transform().position();
    eng::Vec3 away = here - chest;
    away.y = 0;
    const float awayLength = glm::length(away);
    away = awayLength > 1e-3f ? away / awayLength : -transform().forward();
    const eng::NavWorld& nav = eng::Engine::current().system<eng::NavWorld>();
    const float crouchedEyes = eyeHeight * kCoverEyeShare;
    for (float distance : kCoverDistances) {
        // Straight away first, then fanning out to either side.
        for (int step = 0; step < 8; ++step) {
            const float degrees = 45.0f * float((step + 1) / 2) * (step % 2 ? 1.0f : -1.0f);
            const eng::Vec3 direction = eng::math::angleAxis(degrees, eng::math::kUp) * away;
            eng::NavHit hit;
            if (!nav.samplePosition(here + direction * distance, kCoverSearchRadius, agent_->areaMask, hit))
                continue;
            if (glm::distance(hit.position, chest) < awayLength - 1) continue;  // no running at the player
            if (hasLineOfSight(hit.position + eng::math::kUp * crouchedEyes, chest)) continue;
            cover = hit.position;
            return true;
        }
    }
    return false;
}

bool SquadSoldier::hasLineOfSight(const eng::Vec3& from, const eng::Vec3& to) {
    FirstPersonPlayer* player = player_.get();
    const eng::Vec3 line = to - from;
    const float length = glm::length(line);
    if (!player || length < 1e-4f) return player != nullptr;
    raysCast_ += 1;
    if (!eng::Physics::raycast(from, line, sightHit_, length, eng::kDefaultRaycastLayers,
                               eng::QueryTriggers::Ignore)) {
        return true;
    }
    const eng::Transform* struck = sightHit_.transform();
    return struck && (struck == &player->transform() || struck->isChildOf(player->transform()));
}

eng::Vec3 SquadSoldier::eyePosition() const {
    return transform().position() + eng::math::kUp * eyeHeight;
}

eng::Vec3 SquadSoldier::playerChest(const FirstPersonPlayer& player) const {
    const PlayerWalker* walker = player.walker();
    if (const eng::CharacterController* capsule = walker ? walker->capsule.get() : nullptr) {
        return capsule->worldCenter() + eng::math::kUp * (kChestShare * capsule->height);
    }
    return player.transform().position() + eng::math::kUp * kChestWithoutCapsule;
}

float SquadSoldier::hitChanceAt(float distance) const {
    const float t = fireRange > 0 ? std::clamp(distance / fireRange, 0.0f, 1.0f) : 1.0f;
    return hitChanceNear + (hitChanceFar - hitChanceNear) * t;
}

float SquadSoldier::healthFraction() const {
    return health_->health / std::max(health_->startingHealth(), 1.0f);
}

void SquadSoldier::setAnimState(int animState) {
    if (!animator_ || animState == animState_) return;
    animState_ = animState;
    animator_->setInteger("AnimState", animState);
}

// ---- The registry's view --------------------------------------------------------------------

eng::Vec3 SquadSoldier::agentAimPoint() const {
    return lastKnown_ + eng::math::kUp * 0.5f;
}

bool SquadSoldier::agentAlive() const {
    return state_ != State::Dead && isActiveAndEnabled();
}

void SquadSoldier::reflect(eng::Reflection<SquadSoldier>& r) {
    r.field("sightRange", &SquadSoldier::sightRange)
        .field("viewConeDegrees", &SquadSoldier::viewConeDegrees)
        .field("alertConeDegrees", &SquadSoldier::alertConeDegrees)
        .field("hearingRange", &SquadSoldier::hearingRange)
        .field("eyeHeight", &SquadSoldier::eyeHeight)
        .field("fireRange", &SquadSoldier::fireRange)
        .field("walkSpeed", &SquadSoldier::walkSpeed)
        .field("runSpeed", &SquadSoldier::runSpeed)
        .field("turnSpeed", &SquadSoldier::turnSpeed)
        .field("aimToleranceDegrees", &SquadSoldier::aimToleranceDegrees)
        .field("patrolRadius", &SquadSoldier::patrolRadius)
        .field("thinkInterval", &SquadSoldier::thinkInterval)
        .field("loseSightSeconds", &SquadSoldier::loseSightSeconds)
        .field("searchSeconds", &SquadSoldier::searchSeconds)
        .field("coverBelowHealth", &SquadSoldier::coverBelowHealth)
        .field("coverSeconds", &SquadSoldier::coverSeconds)
        .field("coverCooldownSeconds", &SquadSoldier::coverCooldownSeconds)
        .field("stuckSeconds", &SquadSoldier::stuckSeconds)
        .field("burstShots", &SquadSoldier::burstShots)
        .field("shotInterval", &SquadSoldier::shotInterval)
        .field("burstPause", &SquadSoldier::burstPause)
        .field("hitChanceNear", &SquadSoldier::hitChanceNear)
        .field("hitChanceFar", &SquadSoldier::hitChanceFar)
        .field("magazineSize", &SquadSoldier::magazineSize)
        .field("reloadSeconds", &SquadSoldier::reloadSeconds)
        .field("logStates", &SquadSoldier::logStates);
}

ENGINE_COMPONENT(SquadSoldier);

}  // namespace game
