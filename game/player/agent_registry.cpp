#include "game/player/agent_registry.h"

#include <algorithm>

#include "game/player/player_walker.h"

namespace game {

eng::Vec3 RegisteredAgent::agentEyePoint() const {
    return transform().position() + eng::math::kUp * agentEyeHeight();
}

eng::Vec3 RegisteredAgent::agentAimPoint() const { return agentEyePoint() + transform().forward() * 10.0f; }

void AgentRegistry::RegisterNPC(RegisteredAgent& agent) {
    if (std::find(Npcs.begin(), Npcs.end(), &agent) == Npcs.end()) Npcs.emplace_back(&agent);
}

void AgentRegistry::UnregisterNPC(RegisteredAgent& agent) {
    std::erase_if(Npcs, [&](const eng::Ref<RegisteredAgent>& r) { return r.get() == &agent; });
}

ClosestTarget AgentRegistry::FindClosestTarget(const eng::SceneObject&, const RegisteredAgent&, const eng::Vec3&,
                                               float, int) {
    return {};
}

const std::vector<eng::Ref<RegisteredAgent>>& AgentRegistry::liveNpcs() {
    prune();
    return Npcs;
}

bool AgentRegistry::hostile(int a, int b) {
    if (a == b) return false;
    if (a == 1) return b == 2 || b == 3;
    if (a == 2) return b == 1 || b == 3;
    if (a == 3) return b == 1 || b == 2;
    return false;
}

AgentRegistry* AgentRegistry::find() {
    if (instance) return instance.get();
    if (eng::SceneObject* manager = eng::SceneObject::find(kObjectName)) return manager->getComponent<AgentRegistry>();
    return nullptr;
}

void AgentRegistry::awake() { instance = this; }
void AgentRegistry::onDestroy() {
    if (instance == this) instance = nullptr;
}
void AgentRegistry::prune() {
    std::erase_if(Npcs, [](const eng::Ref<RegisteredAgent>& r) { return !r; });
}
PlayerWalker* AgentRegistry::playerWalker() { return walker_.get(); }

void AgentRegistry::reflect(eng::Reflection<AgentRegistry>& r) {
    r.field("Npcs", &AgentRegistry::Npcs).field("playerObj", &AgentRegistry::playerObj);
}

ENGINE_COMPONENT(AgentRegistry);

}  // namespace game
