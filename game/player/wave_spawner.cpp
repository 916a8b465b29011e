/*
 * Makes NPCs at the spawner's own place, at most one per update, and keeps them in SpawnedEnemies
 * until they die or vanish. Each update first removes the vanished ones and then checks the
 * limits, so a freed place can be filled in the same frame. Both ways out of the list erase the
 * entry before the wave manager is told, so one NPC is not counted twice. The static list of
 * enabled spawners is shared by all instances and lets ownerOf search them.
 */
#include "game/player/wave_spawner.h"

#include <algorithm>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/log.h"

namespace game {

void WaveSpawner::UnregisterSpawnedNPC(eng::SceneObject* npc) {
    if (!npc) {
        eng::Log::error("Trying to unregister a null NPC instance.");
        return;
    }
    // A second report for the same NPC also ends here, since the first one erased it.
    auto it = std::find(SpawnedEnemies.begin(), SpawnedEnemies.end(), npc);
    if (it == SpawnedEnemies.end()) {
        eng::Log::warning("Attempted to unregister an NPC that is not in the SpawnedEnemies list.");
        return;
    }
    // Erasing before destroying keeps dropGone from counting this NPC again. spawnedNpcAmt stays
    // as it is: a death frees an active place but does not add to the total allowed.
    SpawnedEnemies.erase(it);
    eng::destroy(npc);
    tellManager();
}

// The listed NPCs are forgotten, not destroyed. Afterwards ownerOf no longer finds them, and a
// death report for one is only logged. The pause flag and the last spawn time are kept.
void WaveSpawner::ResetSpawner() {
    spawnedNpcAmt = 0;
    SpawnedEnemies.clear();
}

// Searches enabled spawners only, so an NPC whose spawner is disabled yields null even while it is
// still listed.
WaveSpawner* WaveSpawner::ownerOf(const eng::SceneObject& npc) {
    for (const auto& spawner : live_) {
        if (!spawner) continue;
        const auto& list = spawner->SpawnedEnemies;
        if (std::find(list.begin(), list.end(), &npc) != list.end()) return spawner.get();
    }
    return nullptr;
}

void WaveSpawner::onEnable() {
    std::erase_if(live_, [](const eng::Ref<WaveSpawner>& s) { return !s; });
    live_.emplace_back(this);
}

void WaveSpawner::onDisable() {
    std::erase_if(live_, [this](const eng::Ref<WaveSpawner>& s) { return !s || s.get() == this; });
}

void WaveSpawner::update() {
    // Runs before the pause check so that losses are reported while spawning is paused too.
    dropGone();
    if (pauseSpawning) return;
    if (!unlimitedSpawning && spawnedNpcAmt >= NpcsToSpawn) return;
    if (static_cast<int>(SpawnedEnemies.size()) >= maxActiveNpcs) return;
    // With the initial lastSpawnTime of -1000 the first spawn does not wait for the delay.
    if (eng::Time::time() < lastSpawnTime + spawnDelay) return;
    spawn();
}

void WaveSpawner::spawn() {
    lastSpawnTime = static_cast<float>(eng::Time::time());
    eng::JsonSceneSource* content = eng::JsonSceneSource::installed();
    eng::SceneObject* npc =
        content ? content->instantiate(NpcTemplate, transform().position(), transform().rotation()) : nullptr;
    if (!npc) {
        // The refusal is logged by the loader; stop rather than ask again every frame.
        eng::Log::error("WaveSpawner '" + gameObject().path() + "' cannot spawn its NPC template '" +
                        NpcTemplate + "'.");
        // Stays set until something outside this method clears it.
        pauseSpawning = true;
        return;
    }
    // Listed before its parts are told, so a part that calls ownerOf from spawnedBy already finds
    // this spawner.
    SpawnedEnemies.emplace_back(npc);
    ++spawnedNpcAmt;
    // Index loop: a part may add components to the NPC.
    for (std::size_t i = 0; i < npc->components().size(); ++i)
        if (auto* part = dynamic_cast<WaveSpawned*>(npc->components()[i].get())) part->spawnedBy(*this, *npc);
}

// An NPC of ours destroyed by something other than its death (fallen out of the level, the
// scene) still leaves the wave.
void WaveSpawner::dropGone() {
    // An object already marked for destruction counts as gone even while its reference is still
    // valid.
    const auto gone = [](const eng::Ref<eng::SceneObject>& npc) { return !npc || npc->destroyPending(); };
    const auto count = std::count_if(SpawnedEnemies.begin(), SpawnedEnemies.end(), gone);
    if (count == 0) return;
    std::erase_if(SpawnedEnemies, gone);
    // The count was taken before the erase, so a listener that resets or changes the list during a
    // call does not disturb this loop.
    for (int i = 0; i < count; ++i) tellManager();
}

void WaveSpawner::tellManager() {
    if (!waveManager) return;
    // Only the first enabled listener hears. With no manager or no enabled listener the loss goes
    // unreported.
    for (const auto& component : waveManager->components()) {
        auto* listener = dynamic_cast<WaveSpawnerListener*>(component.get());
        if (listener && component->isActiveAndEnabled()) {
            listener->SpawnedNpcGone(*this);
            return;
        }
    }
}

void WaveSpawner::reflect(eng::Reflection<WaveSpawner>& r) {
    r.field("NpcTemplate", &WaveSpawner::NpcTemplate)
        .field("NpcsToSpawn", &WaveSpawner::NpcsToSpawn)
        .field("maxActiveNpcs", &WaveSpawner::maxActiveNpcs)
        .field("spawnDelay", &WaveSpawner::spawnDelay)
        .field("pauseSpawning", &WaveSpawner::pauseSpawning)
        .field("spawnedNpcAmt", &WaveSpawner::spawnedNpcAmt)
        .field("unlimitedSpawning", &WaveSpawner::unlimitedSpawning)
        .field("waveManager", &WaveSpawner::waveManager)
        .field("SpawnedEnemies", &WaveSpawner::SpawnedEnemies)
        .field("lastSpawnTime", &WaveSpawner::lastSpawnTime)
        .method("ResetSpawner", &WaveSpawner::ResetSpawner);
}

ENGINE_COMPONENT(WaveSpawner);

}  // namespace game
