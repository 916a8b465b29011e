/*
 * Turns two counts into a supply of soldiers: update() compares the soldiers spawned and the
 * soldiers alive with their limits and calls SpawnSquad(), which places a squad through
 * spawnSoldier(). Each soldier gets a pointer back to its spawner, and its death comes in through
 * AgentDied(), which lowers the live count, so a later update() may bring the next squad, and
 * starts a delayed routine for the feedback and the win flag. One template failure ends spawning
 * for good.
 */
#include "game/squad/squad_spawner.h"

#include <algorithm>
#include <string>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "game/level/level_model.h"
#include "game/profile/sound_manager.h"
#include "game/squad/soldier_health.h"

namespace game {

// Counts outside the table, such as 0, 5 or 21, give an empty result: no sound, no label, no step.
// Only the first three kills step the level's counter.
KillFeedback killFeedbackFor(std::int32_t killedEnemies) {
    switch (killedEnemies) {
        case 1:
            return {&SoundManager::enemyDownSound, &GameModels::onekillText, true};
        case 2:
            return {&SoundManager::doubleKillSound, &GameModels::doublekillText, true};
        case 3:
            return {&SoundManager::trippleKillSound, &GameModels::tripplekillText, true};
        case 4:
        case 6:
        case 8:
        case 10:
        case 13:
        case 16:
        case 20:
            return {&SoundManager::enemyDownSound, &GameModels::killStreakText, false};
        default:
            return {};
    }
}

void SquadSpawner::awake() {
    if (!instance) instance = this;
}

void SquadSpawner::update() {
    if (spawned_ < totalSoldiers && activeEnemies <= reinforceAt && !templateFailed_) SpawnSquad();
}

bool SquadSpawner::SpawnSquad() {
    // With 5 in total, squads of 2 and 4 already spawned, this is min(2, 1) = 1.
    const std::int32_t count = std::min(squadSize, totalSoldiers - spawned_);
    if (count <= 0 || templateFailed_) return false;

    eng::Transform* point = &transform();
    if (!spawnPoints.empty()) {
        const eng::Ref<eng::SceneObject>& chosen = spawnPoints[nextSpawnPoint_ % spawnPoints.size()];
        // The turn advances even when the chosen reference is empty; that squad then comes in at
        // the spawner itself.
        nextSpawnPoint_ += 1;
        if (chosen) point = &chosen->transform();
    }
    const eng::Vec3 across = point->right();
    // Centres the line on the point: for 3 soldiers middle is 1, giving offsets of -1, 0 and 1
    // spacings; for 2 it is 0.5, giving -0.5 and 0.5.
    const float middle = 0.5f * float(count - 1);
    for (std::int32_t i = 0; i < count; ++i) {
        eng::Vec3 position = point->position() + across * ((float(i) - middle) * squadSpacing);
        if (!spawnSoldier(position, point->rotation())) return false;
    }
    return true;
}

eng::SceneObject* SquadSpawner::spawnSoldier(const eng::Vec3& position, const eng::Quat& rotation) {
    eng::JsonSceneSource* source = eng::JsonSceneSource::installed();
    eng::SceneObject* soldier = source ? source->instantiate(soldierTemplate, position, rotation) : nullptr;
    SoldierHealth* health = soldier ? soldier->getComponent<SoldierHealth>() : nullptr;
    if (!health) {
        eng::Log::error("SquadSpawner '" + gameObject().path() + "': template '" + soldierTemplate +
                        (soldier ? "' has no SoldierHealth on its root" : "' cannot be built") +
                        "; it spawns no more soldiers");
        if (soldier) eng::destroy(soldier);
        // Without this flag update() would try again and log the same error every frame.
        templateFailed_ = true;
        return nullptr;
    }
    health->spawner = this;
    spawned_ += 1;
    activeEnemies += 1;
    return soldier;
}

// The live count stops at 0, but an extra call still raises KilledEnemies.
void SquadSpawner::AgentDied() {
    activeEnemies = std::max(activeEnemies - 1, 0);
    KilledEnemies += 1;
    if (GameModels* mission = GameModels::Instance.get()) {
        if (eng::Text* counter = mission->enemyCounterText.get())
            counter->text = std::to_string(KilledEnemies);
    }
    startRoutine(killFeedback());
}

// Acts on the count as it stands when the delay ends, so two kills close together both
// give the feedback of the later count.
eng::Routine SquadSpawner::killFeedback() {
    co_await eng::seconds(kFeedbackDelaySeconds);
    // The mission, level and sounds are looked up after the wait, as they may have gone during it.
    const KillFeedback feedback = killFeedbackFor(KilledEnemies);
    if (feedback.cue && SoundManager::Instance) (SoundManager::Instance.get()->*feedback.cue)();
    if (GameModels* mission = GameModels::Instance.get(); mission && feedback.label) {
        eng::setActive(mission->*feedback.label, true);
    }
    if (LevelModel* level = LevelModel::instance.get(); level && feedback.stepsKillTextCounter) {
        level->killTextCounter -= 1;
    }
    // Runs after every death, also for counts without feedback, so isGameWin alone does not mean
    // that the last soldier is down.
    WinCall();
}

void SquadSpawner::WinCall() {
    if (GameModels* mission = GameModels::Instance.get()) mission->isGameWin = true;
}

void SquadSpawner::reflect(eng::Reflection<SquadSpawner>& r) {
    r.field("activeEnemies", &SquadSpawner::activeEnemies)
        .field("KilledEnemies", &SquadSpawner::KilledEnemies)
        .field("soldierTemplate", &SquadSpawner::soldierTemplate)
        .field("spawnPoints", &SquadSpawner::spawnPoints)
        .field("squadSize", &SquadSpawner::squadSize)
        .field("totalSoldiers", &SquadSpawner::totalSoldiers)
        .field("reinforceAt", &SquadSpawner::reinforceAt)
        .field("squadSpacing", &SquadSpawner::squadSpacing)
        .method("AgentDied", &SquadSpawner::AgentDied)
        .method("WinCall", &SquadSpawner::WinCall)
        .method("SpawnSquad", &SquadSpawner::SpawnSquad);
}

ENGINE_COMPONENT(SquadSpawner);

}  // namespace game
