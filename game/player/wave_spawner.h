// WaveSpawner: a spawn point of the wave mode. While not paused it makes a copy of its NPC
// template at its own place whenever spawnDelay seconds have passed since its last spawn,
// fewer than maxActiveNpcs of its NPCs are still listed and it has spawned fewer than
// NpcsToSpawn (or spawns without limit). Each NPC it makes learns its spawner (WaveSpawned),
// and its death reports back through UnregisterSpawnedNPC, which tells the wave manager. An NPC of its own that is
// destroyed without a death report is counted the same way, once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflection.h"

namespace game {

class WaveSpawner;

// The wave manager's side: told of each of a spawner's NPCs that is gone.
class WaveSpawnerListener {
public:
    virtual ~WaveSpawnerListener() = default;
    // The NPC is dead or gone; the manager counts it and may start its next wave. Only
    // called while the listener's component is enabled and active.
    virtual void SpawnedNpcGone(WaveSpawner& spawner) = 0;
};

// A part of an NPC template that wants to know the spawner that made it: the agent starts
// its spawning routine, the health keeps where to report the death. The spawner tells every
// such component on the NPC's root, once, right after the NPC is made.
class WaveSpawned {
public:
    virtual ~WaveSpawned() = default;
    virtual void spawnedBy(WaveSpawner& spawner, eng::SceneObject& npc) = 0;
};

class WaveSpawner : public eng::Component {
public:
    std::string NpcTemplate;  // the object template of the NPCs it makes
    int NpcsToSpawn = 0;
    int maxActiveNpcs = 1;
    float spawnDelay = 1;  // seconds between two spawns
    bool pauseSpawning = true;
    int spawnedNpcAmt = 0;
    bool unlimitedSpawning = false;
    // The wave manager's object: its component that is a WaveSpawnerListener hears.
    eng::Ref<eng::SceneObject> waveManager;
    std::vector<eng::Ref<eng::SceneObject>> SpawnedEnemies;
    float lastSpawnTime = -1000;

    // The NPC's death: drops it from the list, destroys it and tells the wave manager.
    // A null NPC is logged as an error, a foreign one as a warning, and nothing else happens.
    void UnregisterSpawnedNPC(eng::SceneObject* npc);
    // A fresh wave: nothing spawned yet, the list empty.
    void ResetSpawner();
    // The spawner that made `npc`, if a live one did.
    static WaveSpawner* ownerOf(const eng::SceneObject& npc);

    static void reflect(eng::Reflection<WaveSpawner>& r);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void spawn();
    void dropGone();
    void tellManager();

    static inline std::vector<eng::Ref<WaveSpawner>> live_;
};

}  // namespace game
