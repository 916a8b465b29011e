// AgentRegistry: the live NPC agents of a scene, on the object "NPC Manager", and the
// closest-target query they ask when they find nothing in view. An agent registers itself
// on its first frame and is unregistered at its death; a destroyed agent drops out by
// itself (the list holds weak references).
#pragma once

#include <limits>
#include <vector>

#include "engine/core/reflection.h"

namespace game {

class PlayerWalker;

// What the registry and the kit's agent weapon need of an agent. The NPC agent and the
// squad's soldiers derive from it; its answers are read fresh at every query.
class RegisteredAgent : public eng::Component {
public:
    // 1 friendly to the player, 2 hostile to the player and to 1, 3 hostile to all others.
    virtual int agentFaction() const = 0;
    // Height of the agent's eyes above its position, metres.
    virtual float agentEyeHeight() const = 0;
    virtual bool agentHeardPlayer() const { return false; }
    virtual bool agentHuntsPlayer() const { return false; }
    // Share of the player-detection range while the player crouches.
    virtual float agentSneakRangeMod() const { return 0.4f; }
    // The agent's target is another agent it failed to see at its last sight test and it
    // heard no fight: the query may then take the player within detection range instead.
    virtual bool agentLostAgentTarget() const { return false; }
    // Where the agent's weapon aims (world, metres).
    virtual eng::Vec3 agentAimPoint() const;
    // Alive: enabled and on an active object, unless the agent says otherwise.
    virtual bool agentAlive() const { return isActiveAndEnabled(); }

    // Position + up × eye height.
    eng::Vec3 agentEyePoint() const;
};

// What FindClosestTarget chose. Nothing chosen leaves the caller's target as it was.
struct ClosestTarget {
    enum class Kind { None, Player, Agent };
    Kind kind = Kind::None;
    eng::Ref<RegisteredAgent> agent;  // for Kind::Agent
    // Distance of the nearest hostile agent in range; infinite when there is none.
    float agentDistance = std::numeric_limits<float>::infinity();
    float playerDistance = std::numeric_limits<float>::infinity();
};

class AgentRegistry : public eng::Component {
public:
    // The one registry of the live scene; the object "NPC Manager" carries it.
    static inline eng::Ref<AgentRegistry> instance;
    static constexpr const char* kObjectName = "NPC Manager";

    std::vector<eng::Ref<RegisteredAgent>> Npcs;
    // The player's object; the object tagged "Player" at first use when not set.
    eng::Ref<eng::SceneObject> playerObj;

    // Appends `agent` once; a second registration changes nothing.
    void RegisterNPC(RegisteredAgent& agent);
    // Removes `agent`; nothing when it is not listed.
    void UnregisterNPC(RegisteredAgent& agent);
    // Among the listed live agents other than the caller within `range` metres of `position`,
    // the nearest whose faction is hostile to `faction` (1 takes 2 and 3; 2 takes 1 and 3;
    // 3 takes 1 and 2). The player is chosen instead when the caller hunts it, or when the
    // caller's faction is not 1 and the player is nearer than both the detection range and
    // the nearest hostile agent. Detection range: `range` when the caller heard the player,
    // × sneakRangeMod while the player crouches, × sneakRangeMod × 0.75 prone.
    ClosestTarget FindClosestTarget(const eng::SceneObject& callerObject, const RegisteredAgent& caller,
                                    const eng::Vec3& position, float range, int faction);
    // The listed agents with destroyed entries dropped first (a disabled agent stays listed).
    const std::vector<eng::Ref<RegisteredAgent>>& liveNpcs();
    // Whether faction `a` fights faction `b`.
    static bool hostile(int a, int b);
    // The registry of the scene: `instance`, else the component on "NPC Manager".
    static AgentRegistry* find();

    static void reflect(eng::Reflection<AgentRegistry>& r);

    void awake() override;
    void onDestroy() override;

private:
    void prune();
    PlayerWalker* playerWalker();

    eng::Ref<PlayerWalker> walker_;
};

}  // namespace game
