// AI: set-up, registration, spawning, the player's parts, commands and the halt.
#include "game/npc/ai.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"
#include "game/camera/camera_control.h"
#include "game/level/level_model.h"
#include "game/npc/character_damage.h"
#include "game/npc/waypoint_group.h"
#include "game/player/agent_weapon.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_walker.h"

namespace game {

namespace {

constexpr double kSpawnDelaySeconds = 0.1;
constexpr float kSpawnAcceleration = 60;  // m/s²
// Written over the configured attackRange when a hunter spawns, and not put back in this file.
constexpr float kHuntRange = 2048;        // metres: the whole level
// How far a spawned agent may stand from the mesh and still be put on it: across, and up
// or down (a template's pivot above the floor, a spawn point on a ledge).
constexpr eng::Vec3 kSnapHalfExtents{2, 4, 2};
constexpr float kVoiceMaxDistance = 10;  // metres
constexpr float kVoicePitchMin = 0.94f;
// Used twice in CommandNPC: as the least gap between two obeyed commands, and as the longest gap
// between presses that still count as one run toward the joke.
constexpr float kCommandRepeatSeconds = 0.5f;  // commands closer than this are one command
constexpr float kCommandTurnSpeed = 10;
constexpr float kCommandTurnSeconds = 2;
constexpr const char* kEnemyTag = "Flesh/BadNPC";

float nowF() {
    return static_cast<float>(eng::Time::time());
}

// An empty handle counts as not running, so the handles that stopRoutinesAndFlags resets can be
// tested without a check at the call site.
bool running(eng::RoutineHandle handle) {
    return handle && eng::Engine::current().routines().isRunning(handle);
}

// Applied to both sources at each set-up, which also undoes what voice lines changed since:
// tauntOrAlert sets the vocal volume and playVoice the pitch.
void setUpSource(eng::AudioSource& source, float volume) {
    source.volume = volume;
    source.spatialBlend = 1;
    source.pitch = 1;
    source.dopplerLevel = 0;
    source.bypassEffects = true;
    source.bypassListenerEffects = true;
    source.bypassReverbZones = true;
    source.maxDistance = kVoiceMaxDistance;
    source.rolloffMode = eng::AudioRolloff::Linear;
    source.playOnAwake = false;
}

// The camera controller on the scene's main camera, if both exist.
CameraControl* mainCameraControl() {
    eng::Camera* camera = eng::Camera::main();
    return camera ? camera->getComponent<CameraControl>() : nullptr;
}

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------

void AI::onEnable() {
    // An agent that lost its draw is already being destroyed, so none of its sources, references
    // or routines are set up.
    if (!drawSpawnChance()) return;
    myTransform = &transform();
    upVec = eng::math::kUp;
    startPosition = transform().position();
    timeout = 0;
    attackedTime = -16;
    // jokeSilent compares jokePlaying plus the clip's length with now. With a 3 s clip this stores
    // -6, and -6 + 3 is below 0, so a follower may answer commands from time zero. Leaving it at 0
    // would keep it mute for the first 3 seconds.
    if (jokeFx) jokePlaying = -2 * jokeFx->lengthSeconds;
    collisionState = false;
    addVoiceSources();
    searchMask = kSearchMask;
    // Falling back to the root transform also tells startLifeRoutines that there is no separate
    // model to yaw.
    if (!objectWithAnims) objectWithAnims = &transform();
    AnimatorComponent = objectWithAnims->gameObject().getComponent<eng::Animator>();
    // May find nobody yet. The accessors below ask again, so a null player here is no error.
    resolvePlayer();
    findOwnParts();
    attackRangeAmt = attackRange;
    setAnimState(kAnimIdle);
    // Halt switches the weapon off; enabling the agent again must switch it back on.
    if (NPCAttackComponent) NPCAttackComponent->setEnabled(true);
    // An agent with `spawned` set waits for its spawner to call SpawnNPC. After a Halt it starts
    // itself all the same, because its routines were stopped and no second call need come. Old
    // routines are stopped first so that repeated enabling never leaves two spawnings under way.
    if (!spawned || halted_) {
        halted_ = false;
        stopRoutinesAndFlags();
        startRoutine(SpawnNPC());
    }
}

// The draw is made once, at the first set-up, so the level's enemy total is right before
// the mission controller copies it on its first frame.
bool AI::drawSpawnChance() {
    // Later enablings reuse the first result: false only while the removal is still pending, so a
    // survivor never risks a second draw.
    if (spawnChanceDrawn_) return !gameObject().destroyPending();
    spawnChanceDrawn_ = true;
    if (eng::Random::value() <= randomSpawnChance) return true;
    if (gameObject().compareTag(kEnemyTag)) {
        if (LevelModel* level = LevelModel::instance.get())
            level->totalEmenies -= 1;
        else
            owesEnemyTotal_ = true;
    }
    eng::destroy(&gameObject());
    return false;
}

// Set-up runs at every enabling; the sources are the agent's own and are made once.
void AI::addVoiceSources() {
    if (!footstepsFx) footstepsFx = &gameObject().addComponent<eng::AudioSource>();
    if (!vocalFx) vocalFx = &gameObject().addComponent<eng::AudioSource>();
    setUpSource(*footstepsFx, footStepVol);
    setUpSource(*vocalFx, vocalVol);
}

// Runs at every enabling, so the collider list is emptied first; otherwise each collider would be
// listed again each time. A civilian simply ends up with a null NPCAttackComponent, which callers
// test for.
void AI::findOwnParts() {
    NPCAttackComponent = getComponent<AgentWeapon>();
    CharacterDamageComponent = getComponent<CharacterDamage>();
    colliders.clear();
    for (eng::Collider* c : gameObject().getComponentsInChildren<eng::Collider>(true))
        colliders.emplace_back(c);
}

// A stop leaves whatever a routine was in the middle of: a shot not finished, a turn.
void AI::stopRoutinesAndFlags() {
    // Also ends routines that no handle tracks, such as a SpawnNPC still in its delay.
    stopAllRoutines();
    footsteps_ = modelYaw_ = turn_ = idle_ = hunt_ = {};
    // Only the end of Shoot sets this again. If a stopped shot left it false, AttackTarget would
    // never fire again and CommandNPC would never turn the agent.
    attackFinished = true;
    turning = false;
    cancelRotate = false;
}

void AI::start() {
    if (gameObject().destroyPending()) return;
    if (owesEnemyTotal_) {
        if (LevelModel* level = LevelModel::instance.get()) level->totalEmenies -= 1;
        owesEnemyTotal_ = false;
    }
    NPCRegistryComponent = AgentRegistry::find();
    if (NPCRegistryComponent) {
        NPCMgrObj = &NPCRegistryComponent->gameObject();
        // A civilian carries no weapon: it is nobody's target and fights nobody.
        if (NPCAttackComponent) NPCRegistryComponent->RegisterNPC(*this);
    }
    resolvePlayer();
    // SpawnNPC looks this up as well, but an agent still waiting for its spawner has not run that
    // yet.
    agent = getComponent<eng::NavMeshAgent>();
}

// ---- The player's parts ------------------------------------------------------------------
// A placed agent is set up before the camera controller has found the player's arsenal, so
// each part is looked up when first needed, and again for as long as it is missing.

eng::Transform* AI::resolvePlayer() {
    if (!playerObj) {
        if (CameraControl* control = mainCameraControl(); control && control->playerObj) {
            playerObj = control->playerObj;
        } else if (FirstPersonPlayer* player = FirstPersonPlayer::instance.get()) {
            playerObj = &player->gameObject();
        }
    }
    // Derived afresh on every call, so playerTransform always matches playerObj. A non-null result
    // lets callers such as walker() use playerObj directly.
    playerTransform = playerObj ? &playerObj->transform() : nullptr;
    return playerTransform.get();
}

PlayerWalker* AI::walker() {
    if (!FPSWalker && resolvePlayer()) FPSWalker = playerObj->getComponent<PlayerWalker>();
    return FPSWalker.get();
}

// Prefers the arsenal under the camera controller's weapon object and falls back to the global
// instance. A miss is not remembered, so the next call searches again.
PlayerArsenal* AI::arsenal() {
    if (!PlayerWeaponsComponent) {
        CameraControl* control = mainCameraControl();
        if (control && control->weaponObj) {
            PlayerWeaponsComponent = control->weaponObj->getComponentInChildren<PlayerArsenal>();
        }
        if (!PlayerWeaponsComponent) PlayerWeaponsComponent = PlayerArsenal::instance;
    }
    return PlayerWeaponsComponent.get();
}

// Cached once found; null while the walker or its lean object is missing, which callers must allow
// for.
eng::Transform* AI::leanPoint() {
    if (!leanPoint_) {
        PlayerWalker* w = walker();
        if (w && w->leanObj) leanPoint_ = &w->leanObj->transform();
    }
    return leanPoint_.get();
}

float AI::playerCapsuleHeight() {
    PlayerWalker* w = walker();
    return w && w->capsule ? w->capsule->height : 0.0f;
}

// The test for a target comes first because leanPoint() may be null too, and two nulls would
// otherwise compare as a match.
bool AI::targetIsLeanPoint() {
    return target && target.get() == leanPoint();
}

// Clearing TargetAIComponent is what marks the target as not an agent. The eye height is a quarter
// of the capsule: a 2 m capsule gives an aim point 0.5 m above the player's origin. Without a
// player, target becomes null.
void AI::targetThePlayer() {
    target = resolvePlayer();
    TargetAIComponent = nullptr;
    targetEyeHeight = 0.25f * playerCapsuleHeight();
}

// target and TargetAIComponent must change together: the attack routine reads the position from
// one and the enabled state from the other.
void AI::targetAnAgent(RegisteredAgent& other) {
    TargetAIComponent = &other;
    target = &other.transform();
    targetEyeHeight = other.agentEyeHeight();
}

// Null when the target is the player, when there is none, or when it is another kind of registered
// agent, such as a squad soldier.
AI* AI::targetAI() const {
    return dynamic_cast<AI*>(TargetAIComponent.get());
}

// Offsets along the target's own up axis, so the point follows a tilted target. With no target,
// the last remembered point stands in.
eng::Vec3 AI::aimPointOfTarget() const {
    if (!target) return lastVisibleTargetPosition;
    return target->position() + target->up() * targetEyeHeight;
}

bool AI::agentLostAgentTarget() const {
    return TargetAIComponent && !targetVisible && !heardTarget;
}

// A halted agent is disabled and so reports itself as not alive. One without CharacterDamage
// counts as alive for as long as it is active.
bool AI::agentAlive() const {
    if (!isActiveAndEnabled()) return false;
    return !CharacterDamageComponent || CharacterDamageComponent->hitPoints > 0;
}

// ---- Spawning ----------------------------------------------------------------------------

eng::Routine AI::SpawnNPC() {
    // After this delay the agent is put on the mesh, then takes one of three courses: hunting the
    // player, patrolling from its first waypoint, or standing watch at startPosition.
    co_await eng::seconds(kSpawnDelaySeconds);
    agent = getComponent<eng::NavMeshAgent>();
    if (agent) {
        eng::NavHit onMesh;
        // The move must come before the navigation agent is switched off and on, as that is when
        // it attaches to the mesh. If no mesh is in reach the position stays as it was and the
        // check below decides.
        if (eng::Engine::current().system<eng::NavWorld>().samplePosition(
                transform().position(), kSnapHalfExtents, agent->areaMask, onMesh)) {
            transform().setPosition(onMesh.position);
        }
        // Enabling again puts the agent on the mesh where it now stands.
        agent->setEnabled(false);
        agent->setEnabled(true);
        agent->speed = runSpeed;
        agent->acceleration = kSpawnAcceleration;
    }
    // One more frame is allowed for the agent to attach. It is tested for null again because it
    // may have gone during the wait. On failure the routine ends before any footsteps, watch or
    // patrol begin.
    if (!agent || !agent->isOnNavMesh()) {
        co_await eng::nextFrame();
        if (!agent || !agent->isOnNavMesh()) {
            eng::Log::info(kNoNavMeshMessage);
            co_return;
        }
    }
    spawnTime = nowF();
    startLifeRoutines();

    // The target must be set before AttackTarget starts, since that routine ends on its first pass
    // when it finds none. A hunter returns here without starting an idle routine.
    if (huntPlayer) {
        factionNum = 2;
        targetThePlayer();
        attackRange = kHuntRange;
        lastVisibleTargetPosition = aimPointOfTarget();
        // The navigation setup above may run again for a hunter already attacking; the test keeps
        // it to one attack loop.
        if (!running(hunt_)) hunt_ = startRoutine(AttackTarget());
        speedAmt = runSpeed;
        if (playerTransform) TravelToPoint(playerTransform->position());
        co_return;
    }
    eng::Transform* first = nullptr;
    // firstWaypoint counts from 1 and at() from 0: 3 becomes 2, while 1, 0 and negative values all
    // become 0. If no waypoint comes back, the agent stands watch instead.
    if (!standWatch && waypointGroup) first = waypointGroup->at(std::max(firstWaypoint - 1, 0));
    if (first) {
        curWayPoint = first;
        speedAmt = runSpeed;
        // The first waypoint replaces the place of set-up as the agent's home point.
        startPosition = first->position();
        TravelToPoint(startPosition);
        startIdle(Patrol());
    } else {
        TravelToPoint(startPosition);
        startIdle(StandWatch());
    }
}

// One idle routine at a time: a second spawning replaces the first one's.
void AI::startIdle(eng::Routine routine) {
    // For callers outside the idle routine. An idle routine that passes on to the next uses
    // handOver, which stops nothing because the caller is about to end by itself.
    if (running(idle_)) stopRoutine(idle_);
    idle_ = startRoutine(std::move(routine));
}

// Spawning again (a hunt, a spawner's second call) must not double the steps or the yaw.
void AI::startLifeRoutines() {
    if (!running(footsteps_)) footsteps_ = startRoutine(PlayFootSteps());
    // onEnable puts the agent's own transform here when no model is assigned, and then there is no
    // separate model to turn.
    if (objectWithAnims && objectWithAnims.get() != &transform() && !running(modelYaw_)) {
        modelYaw_ = startRoutine(UpdateModelYaw());
    }
}

// ---- Commands ----------------------------------------------------------------------------

void AI::ChangeFaction(int factionChange) {
    // Both target fields go, since the old target may belong to the new faction. A running
    // AttackTarget sees the empty target at its next pass, clears what it had heard and ends.
    target = nullptr;
    TargetAIComponent = nullptr;
    factionNum = factionChange;
}

// Only records the order; nothing moves in this call. The next accepted CommandNPC clears both
// flags again.
void AI::GoToPosition(const eng::Vec3& position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

void AI::StartRotateTowards(const eng::Vec3& position, float rotationSpeed, float turnTimer, bool attacking) {
    // Two turns at once would pull the agent toward different headings.
    if (running(turn_)) stopRoutine(turn_);
    turn_ = startRoutine(RotateTowards(position, rotationSpeed, turnTimer, attacking));
}

bool AI::jokeSilent() const {
    return !jokeFx || jokePlaying + jokeFx->lengthSeconds < nowF();
}

void AI::CommandNPC() {
    // Only agents of faction 1 that are set to followOnUse take commands; for others, presses do
    // not count toward the joke either.
    if (factionNum != 1 || !followOnUse) return;
    const float t = nowF();
    // One command however fast the key is pressed; every press still counts toward the joke.
    if (t > commandedTime + kCommandRepeatSeconds) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = t;
        // Does not turn in the middle of a shot or another turn. resolvePlayer comes last and,
        // when it succeeds, guarantees the playerTransform used next.
        if (attackFinished && !turning && resolvePlayer()) {
            StartRotateTowards(playerTransform->position(), kCommandTurnSpeed, kCommandTurnSeconds, false);
        }
        const bool maySpeak = jokeSilent();
        auto either = [](const eng::AudioClip* a, const eng::AudioClip* b) {
            // With one clip missing the other is played; the callers have checked that at least
            // one exists.
            if (!a || !b) return a ? a : b;
            return eng::Random::value() > 0.5f ? a : b;
        };
        if (followPlayer) {
            if ((stayFx1 || stayFx2) && maySpeak) playVoice(either(stayFx1, stayFx2));
            // "Stay here" makes the present spot the home point, in place of the old post.
            startPosition = transform().position();
            followPlayer = false;
        } else {
            if ((followFx1 || followFx2) && maySpeak) playVoice(either(followFx1, followFx2));
            followPlayer = true;
        }
    }
    if (!jokeFx) return;
    // The first press of a run sets the clock to now, so the test below is sure to pass and the
    // count becomes 1.
    if (jokeCount == 0) talkedTime = t;
    // Presses at 10.0, 10.3 and 10.6 count 1, 2, 3; one at 11.2 misses the limit of 11.1 and
    // resets the count to 0 without counting itself.
    if (t < talkedTime + kCommandRepeatSeconds) {
        talkedTime = t;
        jokeCount += 1;
        // With jokeActivate at 33, presses 1 to 33 return here and the 34th plays the joke, after
        // which the count starts over.
        if (jokeCount <= jokeActivate) return;
        const eng::AudioClip* joke = jokeFx2 && eng::Random::value() <= 0.5f ? jokeFx2 : jokeFx;
        playVoice(joke);
        // Keeps the follow and stay lines from cutting into the joke, through jokeSilent. The
        // command itself still takes effect.
        jokePlaying = t;
    }
    jokeCount = 0;
}

// Volume is left to the caller: tauntOrAlert sets it beforehand. All lines share one source, so a
// new one replaces the clip of the last.
void AI::playVoice(const eng::AudioClip* clip) {
    if (!clip || !vocalFx) return;
    vocalFx->clip = clip;
    vocalFx->pitch = eng::Random::range(kVoicePitchMin, 1.0f);
    vocalFx->spatialBlend = 1;
    vocalFx->play();
}

// ---- Halt --------------------------------------------------------------------------------

void AI::Halt() {
    // Routines go first, so that none can set the agent moving or change its animation after the
    // steps below.
    stopRoutinesAndFlags();
    if (agent) {
        agent->isStopped = true;
        agent->resetPath();
    }
    stepInterval = -1;
    setAnimState(kAnimIdle);
    if (NPCAttackComponent) NPCAttackComponent->setEnabled(false);
    // Makes the next onEnable start the behaviour afresh, even for an agent that would otherwise
    // wait for its spawner.
    halted_ = true;
    setEnabled(false);
}

void AI::HaltAll() {
    for (AI* ai : eng::Engine::current().scenes().findAllLive<AI>()) {
        // Disabled agents are passed over: halting one would set halted_, and a later enabling
        // would then start it without its spawner.
        if (ai->enabled()) ai->Halt();
    }
}

// ---- Reflection --------------------------------------------------------------------------

void AI::reflect(eng::Reflection<AI>& r) {
    // Routines are bound through a plain wrapper: "SpawnNPC" maps to startSpawnNPC, which hands
    // the routine to startRoutine. The routine handles and the flags of the spawn draw and the
    // halt are not exposed.
    r.field("spawned", &AI::spawned)
        .field("objectWithAnims", &AI::objectWithAnims)
        .field("randomSpawnChance", &AI::randomSpawnChance)
        .field("runSpeed", &AI::runSpeed)
        .field("walkSpeed", &AI::walkSpeed)
        .field("idleYaw", &AI::idleYaw)
        .field("movingYaw", &AI::movingYaw)
        .field("factionNum", &AI::factionNum)
        .field("ignoreFriendlyFire", &AI::ignoreFriendlyFire)
        .field("playerAttacked", &AI::playerAttacked)
        .field("huntPlayer", &AI::huntPlayer)
        .field("patrolOnce", &AI::patrolOnce)
        .field("walkOnPatrol", &AI::walkOnPatrol)
        .field("waypointGroup", &AI::waypointGroup)
        .field("firstWaypoint", &AI::firstWaypoint)
        .field("standWatch", &AI::standWatch)
        .field("followPlayer", &AI::followPlayer)
        .field("followOnUse", &AI::followOnUse)
        .field("orderedMove", &AI::orderedMove)
        .field("pickNextDestDist", &AI::pickNextDestDist)
        .field("vocalVol", &AI::vocalVol)
        .field("stayFx1", &AI::stayFx1)
        .field("stayFx2", &AI::stayFx2)
        .field("followFx1", &AI::followFx1)
        .field("followFx2", &AI::followFx2)
        .field("jokeFx", &AI::jokeFx)
        .field("jokeFx2", &AI::jokeFx2)
        .field("jokeActivate", &AI::jokeActivate)
        .field("tauntSnds", &AI::tauntSnds)
        .field("alertSnds", &AI::alertSnds)
        .field("cancelAttackTaunt", &AI::cancelAttackTaunt)
        .field("tauntDelay", &AI::tauntDelay)
        .field("tauntChance", &AI::tauntChance)
        .field("tauntVol", &AI::tauntVol)
        .field("alertVol", &AI::alertVol)
        .field("footSteps", &AI::footSteps)
        .field("footStepVol", &AI::footStepVol)
        .field("walkStepTime", &AI::walkStepTime)
        .field("runStepTime", &AI::runStepTime)
        .field("shootRange", &AI::shootRange)
        .field("attackRange", &AI::attackRange)
        .field("listenRange", &AI::listenRange)
        .field("shotDuration", &AI::shotDuration)
        .field("delayShootTime", &AI::delayShootTime)
        .field("sneakRangeMod", &AI::sneakRangeMod)
        .field("eyeHeight", &AI::eyeHeight)
        .field("drawDebugGizmos", &AI::drawDebugGizmos)
        // Run-time state, for dumps and the runner.
        .field("startPosition", &AI::startPosition)
        .field("speedAmt", &AI::speedAmt)
        .field("attackRangeAmt", &AI::attackRangeAmt)
        .field("attackedTime", &AI::attackedTime)
        .field("spawnTime", &AI::spawnTime)
        .field("curWayPoint", &AI::curWayPoint)
        .field("countBackwards", &AI::countBackwards)
        .field("stepInterval", &AI::stepInterval)
        .field("yawAmt", &AI::yawAmt)
        .field("target", &AI::target)
        .field("TargetAIComponent", &AI::TargetAIComponent)
        .field("targetEyeHeight", &AI::targetEyeHeight)
        .field("targetVisible", &AI::targetVisible)
        .field("targetDistance", &AI::targetDistance)
        .field("sightBlocked", &AI::sightBlocked)
        .field("playerIsBehind", &AI::playerIsBehind)
        .field("pursueTarget", &AI::pursueTarget)
        .field("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition)
        .field("timeout", &AI::timeout)
        .field("heardPlayer", &AI::heardPlayer)
        .field("heardTarget", &AI::heardTarget)
        .field("damaged", &AI::damaged)
        .field("attackTime", &AI::attackTime)
        .field("attackFinished", &AI::attackFinished)
        .field("turning", &AI::turning)
        .field("alertTaunt", &AI::alertTaunt)
        .field("jokeCount", &AI::jokeCount)
        .field("searchMask", &AI::searchMask)
        .method("SpawnNPC", &AI::startSpawnNPC)
        .method("CanSeeTarget", &AI::CanSeeTarget)
        .method("SearchTarget", &AI::SearchTarget)
        .method("InitializeAnim", &AI::InitializeAnim)
        .method("ChangeFaction", &AI::ChangeFaction)
        .method("CommandNPC", &AI::CommandNPC)
        .method("Halt", &AI::Halt);
}

ENGINE_COMPONENT(AI);

}  // namespace game
