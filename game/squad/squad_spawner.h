// SquadSpawner: brings squads of the kit's own soldiers into a scene at its spawn points,
// counts the ones alive and the ones killed, and gives the mission its kill feedback (a
// sound cue and a HUD label by kill count, then the win check armed half a second later).
// The mission controller reads the counts: `activeEnemies` for its win check, and
// `KilledEnemies`, which it copies into its own kill count every frame.
//
// Schedule: the first squad comes on the first frame; each next squad comes as soon as no
// more than `reinforceAt` soldiers are left alive, until `totalSoldiers` have come. So the
// live count reaches 0 only once the last squad is down, and a mission that waits for it
// does not end between two squads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "game/level/game_models.h"

namespace game {

class SoundManager;

// What the spawner does for the kill that brings `KilledEnemies` to a given count.
struct KillFeedback {
    void (SoundManager::*cue)() = nullptr;                    // none: silent
    eng::Ref<eng::SceneObject> GameModels::*label = nullptr;  // the mission's label to show
    bool stepsKillTextCounter = false;                        // the level's counter − 1
};
KillFeedback killFeedbackFor(std::int32_t killedEnemies);

class SquadSpawner : public eng::Component {
public:
    // The scene's spawner: the first to wake; a destroyed one reads as absent.
    static inline eng::Ref<SquadSpawner> instance;

    // Soldiers it spawned that are alive; 0 lets a mission be won.
    std::int32_t activeEnemies = 0;
    // Soldiers it spawned that died.
    std::int32_t KilledEnemies = 0;

    // The object template of one soldier (content/templates/<name>.json); its root carries
    // a SoldierHealth.
    std::string soldierTemplate = "SquadSoldier";
    // Where squads come in, in turn; none: at the spawner itself. A squad stands in a line
    // across the point's facing, `squadSpacing` metres apart.
    std::vector<eng::Ref<eng::SceneObject>> spawnPoints;
    std::int32_t squadSize = 3;
    std::int32_t totalSoldiers = 3;
    std::int32_t reinforceAt = 1;
    float squadSpacing = 1.5f;

    // One of its soldiers died: the counts (and the mission's counter text) now, the
    // feedback after kFeedbackDelaySeconds.
    void AgentDied();
    // Arms the mission's win check (GameModels' isGameWin), when a mission is being played.
    void WinCall();
    // Brings in the next squad now (fewer when the total is nearly reached). False when
    // every soldier has come or the template cannot be built.
    bool SpawnSquad();

    std::int32_t spawnedSoldiers() const { return spawned_; }

    // Scaled seconds between a death and its feedback.
    static constexpr float kFeedbackDelaySeconds = 0.5f;

    static void reflect(eng::Reflection<SquadSpawner>& r);

protected:
    void awake() override;
    void update() override;

private:
    eng::Routine killFeedback();
    eng::SceneObject* spawnSoldier(const eng::Vec3& position, const eng::Quat& rotation);

    std::int32_t spawned_ = 0;
    std::size_t nextSpawnPoint_ = 0;
    bool templateFailed_ = false;
};

}  // namespace game
