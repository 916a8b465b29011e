// Enemy spawners of the mission scenes: EnemySpawner brings a group in front of the player
// (clearing scenery out of the way first) whenever its last group has been reported
// killed; RandomEnemySpawner keeps up to a number of single enemies alive at random points
// of the navigation mesh around a centre.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace game {

class EnemySpawner : public eng::Component {
public:
    // The object template of one enemy (content/templates/<name>.json).
    std::string enemyTemplate;
    eng::Ref<eng::Transform> player;
    float spawnDistance = 5;  // metres in front of the player
    float spawnRadius = 10;   // metres around that point cleared of scenery
    eng::LayerMask groundLayer = eng::kDefaultRaycastLayers;
    eng::LayerMask objectLayer = 0;
    std::vector<eng::Ref<eng::SceneObject>> spawnedEnemies;

    // Takes a killed enemy off the group; the next group comes once the group is empty.
    void OnEnemyKilled(eng::SceneObject* enemy);

    // Where a candidate stands: on the ground below it, or where it is when there is no
    // ground below; none when something of objectLayer is within a metre of it.
    std::optional<eng::Vec3> groundPointOf(const eng::Vec3& candidate) const;
    // In order: in front, 4 m right, 4 m left, 8 m right of the player.
    std::vector<eng::Vec3> candidates() const;

    static constexpr float kClearanceRadius = 1;
    static constexpr float kGroundRayHeight = 10;
    static constexpr float kSideStep = 4;
    static constexpr float kBetweenSpawnsSeconds = 1;

    static void reflect(eng::Reflection<EnemySpawner>& r);

protected:
    void update() override;
    // Hiding the spawner stops its spawn routine.
    void onDisable() override { spawning_ = false; }

private:
    void clearSpawnArea();
    eng::Routine spawnGroup();
    void kill(eng::SceneObject* enemy) { OnEnemyKilled(enemy); }

    std::vector<eng::Collider*> overlaps_;
    // A group is still coming: its first enemies may all be reported killed before the rest
    // are placed, and that must not start a second group beside it.
    bool spawning_ = false;
};

class RandomEnemySpawner : public eng::Component {
public:
    // The spawner last started.
    static inline eng::Ref<RandomEnemySpawner> _ins;

    std::int32_t currentEnemyCount = 0;
    // Most enemies alive at once, by this count.
    std::int32_t enemyCounter = 0;
    std::vector<std::string> EnemyContainer;
    float Minrange = 10;
    float MaxRange = 10;
    eng::Ref<eng::Transform> EnvCenterPoint;
    eng::Vec3 res{0, 0, 0};

    // The count falls by one 5 s after each call.
    void UpdateCounter();
    void DecrementCount() { currentEnemyCount -= 1; }

    // A random point of the navigation mesh within `range` of `center`, or none after
    // kPointTries failures.
    static std::optional<eng::Vec3> RandomPoint(const eng::Vec3& center, float range);

    static constexpr int kPointTries = 500;
    static constexpr float kMeshSearch = 1;
    static constexpr float kDecrementDelay = 5;

    static void reflect(eng::Reflection<RandomEnemySpawner>& r);

protected:
    void start() override;

private:
    eng::Routine spawnLoop();
    void spawnOne();
    bool warnedEmpty_ = false;
};

}  // namespace game
