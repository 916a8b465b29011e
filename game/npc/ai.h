// AI: the agent of every NPC soldier, friendly follower and civilian. It walks the
// navigation mesh, perceives the player and other agents by sight and hearing, picks a
// target through the scene's agent registry, and lives as a handful of timed routines:
// spawning, standing watch or patrolling, attacking and shooting, turning, the model's yaw
// and its footsteps. It sits on the NPC's root object beside CharacterDamage (its health)
// and the kit's AgentWeapon (its gun).
//
// The code is split by concern: ai.cpp (set-up, spawning, commands), ai_perception.cpp
// (sight, hearing, the target), ai_movement.cpp (watch, patrol, follow, turn, yaw, steps),
// ai_attack.cpp (the attack and the shot). Throughout, "now" is scaled game time in seconds,
// distances are straight-line metres and angles degrees.
//
// Its activities, and what moves it between them:
//
//   spawning     SpawnNPC: enabling (unless spawned), or a pass that finds huntPlayer set
//   watching     StandWatch: no usable waypoint group, standWatch, or a patrol's end
//   patrolling   Patrol: a waypoint group at spawn
//   attacking    AttackTarget (+ Shoot): a pass that sees a target or heard a fight; the
//                idle routine waits for it; a hunting agent runs it from spawning on
//   turning      RotateTowards: attack passes, commands; beside any of the above
//
// PlayFootSteps and UpdateModelYaw run from spawning until death, once each however often
// the agent is spawned or enabled again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"
#include "game/player/agent_registry.h"
#include "game/player/wave_spawner.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

namespace game {

class AgentWeapon;
class CharacterDamage;
class FirstPersonPlayer;
class PlayerArsenal;
class PlayerWalker;
class WaypointGroup;
class WeaponHandler;

// Animator integer "AnimState".
enum AnimState : int { kAnimIdle = 0, kAnimWalk = 1, kAnimRun = 2, kAnimShoot = 3 };

class AI : public RegisteredAgent, public WaveSpawned {
public:
    static constexpr const char* kAnimStateParameter = "AnimState";
    static constexpr const char* kAttackTrigger = "Attack";
    static constexpr const char* kNoNavMeshMessage =
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC "
        "closer to "
        "navmesh.";
    // Layers 0, 10, 11, 13 and 20: scenery, agents, the player, body parts, cover.
    static constexpr eng::LayerMask kSearchMask = 1059841;

    // ---- References found at set-up (and, for the player's parts, on first use).
    eng::Ref<eng::Transform> myTransform;
    eng::Ref<eng::SceneObject> playerObj;
    eng::Ref<eng::Transform> playerTransform;
    eng::Ref<eng::SceneObject> NPCMgrObj;
    eng::Ref<AgentRegistry> NPCRegistryComponent;
    eng::Ref<PlayerWalker> FPSWalker;
    eng::Ref<PlayerArsenal> PlayerWeaponsComponent;
    eng::Ref<WeaponHandler> WeaponBehaviorComponent;
    eng::Ref<AgentWeapon> NPCAttackComponent;
    eng::Ref<CharacterDamage> CharacterDamageComponent;
    // The target's agent when the target is another agent (an AI or a squad soldier).
    eng::Ref<RegisteredAgent> TargetAIComponent;
    eng::Ref<eng::NavMeshAgent> agent;
    std::vector<eng::Ref<eng::Collider>> colliders;
    eng::Ref<eng::Animator> AnimatorComponent;
    eng::Ref<eng::AudioSource> vocalFx;
    eng::Ref<eng::AudioSource> footstepsFx;

    // ---- Configuration.
    bool spawned = false;
    eng::Ref<eng::Transform> objectWithAnims;
    float randomSpawnChance = 1;
    float runSpeed = 6;   // m/s
    float walkSpeed = 1;  // m/s
    float idleYaw = 0;
    float movingYaw = 0;
    int factionNum = 1;
    bool ignoreFriendlyFire = false;
    bool playerAttacked = false;
    bool huntPlayer = false;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    eng::Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;  // 1-based
    bool standWatch = false;
    bool followPlayer = false;
    bool followOnUse = false;
    bool orderedMove = false;
    float pickNextDestDist = 2.5f;
    float vocalVol = 0.7f;
    const eng::AudioClip* stayFx1 = nullptr;
    const eng::AudioClip* stayFx2 = nullptr;
    const eng::AudioClip* followFx1 = nullptr;
    const eng::AudioClip* followFx2 = nullptr;
    const eng::AudioClip* jokeFx = nullptr;
    const eng::AudioClip* jokeFx2 = nullptr;
    int jokeActivate = 33;
    std::vector<const eng::AudioClip*> tauntSnds;
    std::vector<const eng::AudioClip*> alertSnds;
    bool cancelAttackTaunt = false;
    float tauntDelay = 2;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    float alertVol = 0.7f;
    std::vector<const eng::AudioClip*> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1;
    float runStepTime = 1;
    float shootRange = 15;
    float attackRange = 30;
    float listenRange = 30;
    float shotDuration = 0;
    float delayShootTime = 0.35f;
    float sneakRangeMod = 0.4f;
    float eyeHeight = 0.4f;
    bool drawDebugGizmos = false;

    // ---- Run-time state.
    eng::Vec3 upVec{0, 1, 0};
    eng::Vec3 startPosition{0, 0, 0};
    float speedAmt = 1;
    float lastRunTime = 0;
    float yawAmt = 0;
    float attackRangeAmt = 30;
    float attackedTime = -16;
    float spawnTime = 0;
    eng::Ref<eng::Transform> curWayPoint;
    bool countBackwards = false;
    bool animInit = false;
    bool animInitialized = false;
    float commandedTime = 0;
    float talkedTime = 0;
    float jokePlaying = 0;
    int jokeCount = 0;
    float lastTauntTime = 0;
    bool alertTaunt = false;
    float stepInterval = 0;
    float shootAngle = 3;
    eng::Ref<eng::Transform> target;
    float targetEyeHeight = 0;
    bool targetVisible = false;
    eng::Vec3 targetPos{0, 0, 0};
    float targetDistance = 0;
    eng::Vec3 targetDirection{0, 0, 0};
    std::vector<eng::RaycastHit> hits;  // of the last sight ray; valid until the next one
    eng::RaycastHit attackHit;
    bool sightBlocked = false;
    bool playerIsBehind = false;
    bool pursueTarget = false;
    eng::Vec3 lastVisibleTargetPosition{0, 0, 0};
    float timeout = 0;
    bool heardPlayer = false;
    bool heardTarget = false;
    bool damaged = false;
    float attackTime = -16;
    bool attackFinished = true;
    bool turning = false;
    bool cancelRotate = false;
    bool collisionState = false;
    eng::LayerMask searchMask = kSearchMask;

    // ---- Routines and operations.
    // Places the agent on the mesh and starts its behaviour (a spawner calls it for an
    // agent whose template sets `spawned`).
    eng::Routine SpawnNPC();
    // The sight and hearing test: writes the target fields, returns nothing.
    void CanSeeTarget();
    // Runs toward the target while no shot is in progress.
    void SearchTarget();
    void InitializeAnim();
    void ChangeFaction(int factionChange);
    // A follower's "follow me" / "stay here", bound to a use key or a scene event.
    void CommandNPC();
    // An ordered move to `position`, running when `runToPos`.
    void GoToPosition(const eng::Vec3& position, bool runToPos);
    // Turns toward `position` for up to `turnTimer` seconds; callers stop the running turn
    // first (StartRotateTowards does both).
    eng::Routine RotateTowards(eng::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
    void StartRotateTowards(const eng::Vec3& position, float rotationSpeed, float turnTimer, bool attacking);
    // Stops every routine, the navigation agent, the animation and the weapon, and disables
    // the agent (a cutscene's freeze); enabling it again repeats the set-up.
    void Halt();
    // Halts every agent of the loaded scenes: the end cutscene and the victory trigger.
    static void HaltAll();

    // The points the fight is about, world, metres.
    eng::Vec3 eyePoint() const { return transform().position() + upVec * eyeHeight; }
    eng::Vec3 aimPointOfTarget() const;
    // The player's capsule height, 0 while the player or its walker is not found.
    float playerCapsuleHeight();
    bool targetIsPlayer() const { return target && target.get() == playerTransform.get(); }
    bool targetIsLeanPoint();

    // The registry's view of this agent.
    int agentFaction() const override { return factionNum; }
    float agentEyeHeight() const override { return eyeHeight; }
    bool agentHeardPlayer() const override { return heardPlayer; }
    bool agentHuntsPlayer() const override { return huntPlayer; }
    float agentSneakRangeMod() const override { return sneakRangeMod; }
    bool agentLostAgentTarget() const override;
    eng::Vec3 agentAimPoint() const override { return lastVisibleTargetPosition; }
    bool agentAlive() const override;

    static void reflect(eng::Reflection<AI>& r);

    void onEnable() override;
    void start() override;

private:
    friend class CharacterDamage;

    // Set-up steps.
    void addVoiceSources();
    void findOwnParts();
    void stopRoutinesAndFlags();
    bool drawSpawnChance();
    void startLifeRoutines();
    void startIdle(eng::Routine routine);
    // An idle routine gives way to the next one and ends.
    void handOver(eng::Routine next) { idle_ = startRoutine(std::move(next)); }

    // The player's parts, found on first use and again while missing.
    eng::Transform* resolvePlayer();
    PlayerWalker* walker();
    PlayerArsenal* arsenal();
    eng::Transform* leanPoint();
    void targetThePlayer();
    void targetAnAgent(RegisteredAgent& other);
    AI* targetAI() const;

    // Perception (ai_perception.cpp).
    // Steps 2 to 6 of a watch or patrol pass; true when the pass is to attack now.
    bool perceive();
    void refreshAttackRange();
    void ignorePlayerCapsule();
    void askForClosestTarget();
    void chooseCrowdSettings();
    bool listenForShots(float playerDistance);
    void followLean(float playerDistance);
    void blockedView();

    // Movement (ai_movement.cpp).
    eng::Routine StandWatch();
    eng::Routine Patrol();
    eng::Routine UpdateModelYaw();
    eng::Routine PlayFootSteps();
    void TravelToPoint(const eng::Vec3& position);
    void SetSpeed(float speed);
    void stopMoving();
    eng::Transform* PickNextWaypoint(eng::Transform* currentWaypoint, int curWaypointNumber);
    // Step 4 of standing watch: the follower's speed by its distance to the player; false
    // when it stood still.
    bool keepUpWithPlayer();
    // The wait that ends a pass; a plain awaitable, so a pass allocates nothing.
    eng::WaitSeconds passWait();
    void setAnimState(int state);

    // Attack (ai_attack.cpp).
    eng::Routine AttackTarget();
    eng::Routine Shoot();
    void tauntOrAlert();
    float facingAngle() const;
    void playVoice(const eng::AudioClip* clip);
    bool jokeSilent() const;

    // Reflected forms of the public routines.
    void startSpawnNPC() { startRoutine(SpawnNPC()); }
    // A wave spawner made this agent: it spawns at once.
    void spawnedBy(WaveSpawner&, eng::SceneObject&) override {
        spawned = true;
        startSpawnNPC();
    }

    eng::RoutineHandle footsteps_;
    eng::RoutineHandle modelYaw_;
    eng::RoutineHandle turn_;
    eng::RoutineHandle idle_;  // the watch or the patrol
    eng::RoutineHandle hunt_;  // a hunting agent's attack
    bool spawnChanceDrawn_ = false;
    bool halted_ = false;          // Halt stopped its behaviour: enabling starts it again
    bool owesEnemyTotal_ = false;  // removed by its spawn chance before the level record existed
    eng::Ref<eng::Transform> leanPoint_;
};

}  // namespace game
