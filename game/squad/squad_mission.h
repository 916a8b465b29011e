// SquadMission: what a squad spawner reports to the mission it is played in. The mission
// controller implements it and claims `current` while it is the scene's controller; the
// spawner reaches the mission only through it, so the squad kit stands below the mission
// code and a test can stand in for the mission with a few lines.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
class Text;
}  // namespace eng

namespace game {

// The kill-feedback labels of a mission's HUD.
enum class KillLabel { OneKill, DoubleKill, TrippleKill, KillStreak };

class SquadMission : public eng::Component {
public:
    // The mission being played; absent while none is (a destroyed one reads as absent).
    static inline eng::Ref<SquadMission> current;

    // The HUD text that shows the kill count; null when the scene has none.
    virtual eng::Text* enemyCounter() = 0;
    // The label object of `label`; null when the scene has none.
    virtual eng::SceneObject* killLabel(KillLabel label) = 0;
    // The mission's count of enemies killed, overwritten with the spawner's every frame.
    virtual void setKillEnemy(std::int32_t killed) = 0;
    // One step down of the level's kill-feedback counter.
    virtual void stepKillTextCounter() = 0;
    // Arms the mission's win check.
    virtual void setGameWin() = 0;
};

}  // namespace game
