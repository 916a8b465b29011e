/*
 * Keeps the agents in a plain list and answers the closest-target query with one pass over it,
 * then weighs the winner against the player. The player's object and its walker are looked up when
 * first needed and kept for later queries. The shared instance is set in awake and cleared in
 * onDestroy; before that, find falls back to the object's name.
 */
#include "game/player/agent_registry.h"

#include <algorithm>

#include "game/player/player_walker.h"

namespace game {

namespace {
constexpr float kProneSneakFactor = 0.75f;
}

eng::Vec3 RegisteredAgent::agentEyePoint() const {
    return transform().position() + eng::math::kUp * agentEyeHeight();
}

eng::Vec3 RegisteredAgent::agentAimPoint() const {
    return agentEyePoint() + transform().forward() * 10.0f;
}

void AgentRegistry::RegisterNPC(RegisteredAgent& agent) {
    if (std::find(Npcs.begin(), Npcs.end(), &agent) == Npcs.end()) Npcs.emplace_back(&agent);
}

// Entries whose agent is already destroyed go in the same pass, so the list can shrink by more
// than one.
void AgentRegistry::UnregisterNPC(RegisteredAgent& agent) {
    std::erase_if(Npcs, [&](const eng::Ref<RegisteredAgent>& r) { return r.get() == &agent || !r; });
}

bool AgentRegistry::hostile(int a, int b) {
    switch (a) {
        case 1:
            return b == 2 || b == 3;
        case 2:
            return b == 1 || b == 3;
        case 3:
            return b == 1 || b == 2;
        default:
            return false;
    }
}

ClosestTarget AgentRegistry::FindClosestTarget(const eng::SceneObject& callerObject,
                                               const RegisteredAgent& caller, const eng::Vec3& position,
                                               float range, int faction) {
    ClosestTarget out;
    RegisteredAgent* chosen = nullptr;
    for (const auto& entry : Npcs) {
        RegisteredAgent* agent = entry.get();
        // The caller is excluded both as a component and by its object, so a second agent
        // component on that object is skipped too.
        if (!agent || agent == &caller || &agent->gameObject() == &callerObject || !agent->agentAlive())
            continue;
        if (!hostile(faction, agent->agentFaction())) continue;
        const float d = glm::length(agent->transform().position() - position);
        // Both comparisons are strict: an agent exactly at the range is not taken, and of two
        // equally near the one listed first wins.
        if (d < range && d < out.agentDistance) {
            out.agentDistance = d;
            chosen = agent;
        }
    }

    // Must come before playerWalker, which reads playerObj. An inactive player is passed over and
    // playerDistance stays infinite.
    if (!playerObj) playerObj = eng::SceneObject::findWithTag("Player");
    if (playerObj && playerObj->activeInHierarchy()) {
        float detection = range;
        if (!caller.agentHeardPlayer()) {
            if (const PlayerWalker* walker = playerWalker()) {
                // Prone is tested first and wins if both flags are set. With range 40 and a
                // modifier of 0.4, a crouched player is detected within 16 m, a prone one within
                // 12 m.
                if (walker->prone)
                    detection *= caller.agentSneakRangeMod() * kProneSneakFactor;
                else if (walker->crouched)
                    detection *= caller.agentSneakRangeMod();
            }
        }
        out.playerDistance = glm::length(playerObj->transform().position() - position);
        const bool nearerThanAgents = out.playerDistance < out.agentDistance || caller.agentLostAgentTarget();
        // Hunting skips the faction, detection and distance tests. A lost agent target waives only
        // the comparison with the nearest agent, so the player must still be within detection.
        if (caller.agentHuntsPlayer() ||
            (faction != 1 && out.playerDistance < detection && nearerThanAgents)) {
            out.kind = ClosestTarget::Kind::Player;
            return out;
        }
    }
    if (chosen) {
        out.kind = ClosestTarget::Kind::Agent;
        out.agent = chosen;
    }
    return out;
}

const std::vector<eng::Ref<RegisteredAgent>>& AgentRegistry::liveNpcs() {
    prune();
    return Npcs;
}

AgentRegistry* AgentRegistry::find() {
    if (instance) return instance.get();
    if (eng::SceneObject* manager = eng::SceneObject::find(kObjectName))
        return manager->getComponent<AgentRegistry>();
    return nullptr;
}

void AgentRegistry::awake() {
    instance = this;
}

void AgentRegistry::onDestroy() {
    // Only the current registry clears the reference, so destroying another one leaves it in
    // place.
    if (instance == this) instance = nullptr;
}

void AgentRegistry::prune() {
    std::erase_if(Npcs, [](const eng::Ref<RegisteredAgent>& r) { return !r; });
}

// Null when the player has no walker; the query then keeps the full range.
PlayerWalker* AgentRegistry::playerWalker() {
    if (!walker_ && playerObj) walker_ = playerObj->getComponent<PlayerWalker>();
    return walker_.get();
}

void AgentRegistry::reflect(eng::Reflection<AgentRegistry>& r) {
    r.field("Npcs", &AgentRegistry::Npcs).field("playerObj", &AgentRegistry::playerObj);
}

ENGINE_COMPONENT(AgentRegistry);

}  // namespace game
