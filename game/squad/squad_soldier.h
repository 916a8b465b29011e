// SquadSoldier: the brain of one of the squad kit's soldiers. It patrols near where it
// came in, notices the player by sight and by the sound of the player's shots, then
// closes in, stands and fires in bursts, or falls back to cover when hurt. It walks on a
// navigation agent and sees and shoots along physics rays, so a wall hides the player and
// stops its bullets.
//
// Cost. Perception and decisions run a few times a second ("thinks"), each soldier on a
// phase of its own so the squad's thinks fall on different frames; every frame only moves
// the aim, times the burst and watches for being stuck. A think tests the cheap things
// first: distance, then the view cone, and casts its one sight ray only for a player who
// passed both.
//
// States, each entered in one place (enter), which records why and can log it:
//   Patrol       strolls between random points near home
//   Investigate  walks to where the player was heard or last seen, and looks around there
//   Advance      runs toward the player's last known position to get a shot
//   Attack       stands, turns to the player and fires bursts while it sees them
//   TakeCover    runs to a nearby point the player cannot see, waits there, then goes on
//   Dead         does nothing more
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "game/player/agent_registry.h"

namespace eng {
class NavMeshAgent;
class Animator;
}  // namespace eng

namespace game {

class AgentWeapon;
class FirstPersonPlayer;
class SoldierHealth;

// Needs beside it: a NavMeshAgent, a SoldierHealth and an AgentWeapon (which fires the
// shots it aims); an Animator is told "AnimState" when there is one.
class SquadSoldier : public RegisteredAgent {
public:
    enum class State : std::uint8_t { Patrol, Investigate, Advance, Attack, TakeCover, Dead };
    static const char* stateName(State state);

    // ---- Tuning (reflected: a template or scene sets it). Metres, seconds, degrees.
    float sightRange = 40;
    float viewConeDegrees = 130;   // full angle, while patrolling
    float alertConeDegrees = 220;  // full angle, once it knows of the player
    float hearingRange = 30;       // for the player's unsilenced shots
    float eyeHeight = 1.6f;        // above the object's position
    float fireRange = 28;          // farther than this it closes in first
    float walkSpeed = 1.8f;
    float runSpeed = 4.2f;
    float turnSpeed = 300;          // degrees per second while aiming
    float aimToleranceDegrees = 8;  // it fires only once aimed this close
    float patrolRadius = 7;
    float thinkInterval = 0.2f;
    float loseSightSeconds = 1.2f;  // unseen this long, it goes after the player
    float searchSeconds = 4;        // looking around where it lost the player
    float coverBelowHealth = 0.5f;  // of its starting health
    float coverSeconds = 2.5f;
    float coverCooldownSeconds = 8;
    float stuckSeconds = 2;  // blocked this long, it plans again

    // Shooting (the AgentWeapon beside it says the damage of a shot).
    std::int32_t burstShots = 3;
    float shotInterval = 0.12f;
    float burstPause = 1.2f;
    // Chance that a shot hits the player's body: `hitChanceNear` at point blank, falling
    // linearly to `hitChanceFar` at `fireRange` and beyond.
    float hitChanceNear = 0.6f;
    float hitChanceFar = 0.1f;
    std::int32_t magazineSize = 24;
    float reloadSeconds = 2;

    // Logs each state switch with its reason, for a scenario to read.
    bool logStates = false;

    // ---- Reading it.
    State state() const { return state_; }
    std::string_view stateReason() const { return reason_; }
    bool seesPlayer() const { return seesPlayer_; }
    const eng::Vec3& lastKnownPlayerPosition() const { return lastKnown_; }
    std::int32_t shotsFired() const { return shotsFired_; }
    // Physics rays it has cast: sight tests, cover search and its shots.
    std::int32_t raysCast() const { return raysCast_; }
    // Times it found itself stuck and planned again.
    std::int32_t replans() const { return replans_; }

    // Called by its health: a hit from `attackerPosition` that did not kill.
    void onHurt(const eng::Vec3& attackerPosition);
    // Called by its health when it dies.
    void onKilled();

    // The registry's view: a soldier hostile to the player and its friends.
    int agentFaction() const override { return kFaction; }
    float agentEyeHeight() const override { return eyeHeight; }
    bool agentHeardPlayer() const override { return knowsPlayer_; }
    eng::Vec3 agentAimPoint() const override;
    bool agentAlive() const override;

    static constexpr int kFaction = 2;

    static void reflect(eng::Reflection<SquadSoldier>& r);

protected:
    void start() override;
    void update() override;

private:
    // What a think learns of the player.
    struct Perception {
        bool playerExists = false;
        bool sees = false;
        bool heard = false;
        float distance = 0;
        eng::Vec3 position{0, 0, 0};
    };

    void think();
    Perception perceive();
    void decide(const Perception& seen);
    void enter(State next, std::string_view why);

    void updatePatrol();
    void updateInvestigate();
    void updateAdvance();
    void updateTakeCover();

    void aimAndFire(float deltaSeconds);
    void fireShot(FirstPersonPlayer& player);
    void watchForStuck(float deltaSeconds);
    void replan();

    bool moveTo(const eng::Vec3& point, float speed, float stopShort = 0);
    bool arrived() const;
    bool waitedAfterArriving(float seconds);
    bool findCover(eng::Vec3& cover);
    bool pickPatrolPoint(eng::Vec3& point);
    bool hasLineOfSight(const eng::Vec3& from, const eng::Vec3& to);
    eng::Vec3 eyePosition() const;
    eng::Vec3 playerChest(const FirstPersonPlayer& player) const;
    float hitChanceAt(float distance) const;
    float healthFraction() const;
    void setAnimState(int animState);

    eng::Ref<FirstPersonPlayer> player_;
    // Components of this object, which live as long as this one.
    eng::NavMeshAgent* agent_ = nullptr;
    SoldierHealth* health_ = nullptr;
    AgentWeapon* weapon_ = nullptr;
    eng::Animator* animator_ = nullptr;  // optional
    eng::RaycastHit sightHit_;

    State state_ = State::Patrol;
    std::string_view reason_ = "came in";
    double stateSince_ = 0;
    bool entered_ = false;  // a first state has been entered
    double nextThink_ = 0;
    std::uint32_t serial_ = 0;

    eng::Vec3 home_{0, 0, 0};
    eng::Vec3 destination_{0, 0, 0};
    eng::Vec3 lastKnown_{0, 0, 0};
    bool knowsPlayer_ = false;
    bool seesPlayer_ = false;
    double lastSeen_ = -1e9;
    double lastHeardShot_ = -1e9;  // the player's shot time it last reacted to
    double lastCover_ = -1e9;
    float patrolPause_ = 1;
    double waitUntil_ = 0;  // end of a pause, a search or a wait in cover; 0 while walking
    bool hurtPending_ = false;
    eng::Vec3 hurtFrom_{0, 0, 0};

    // The burst under way.
    std::int32_t burstLeft_ = 0;
    std::int32_t inMagazine_ = 0;
    double nextShot_ = 0;
    double reloadUntil_ = 0;
    std::int32_t shotsFired_ = 0;

    std::int32_t raysCast_ = 0;
    float stuckFor_ = 0;
    eng::Vec3 lastPosition_{0, 0, 0};
    std::int32_t replans_ = 0;
    int animState_ = -1;

    static inline std::uint32_t nextSerial_ = 0;
};

}  // namespace game
