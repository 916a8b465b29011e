// The benchmarks' shared level: a 120 m square of crates, walls and pillars on a few layers
// standing on a floor, soldiers on it, and the same random placements every run.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace bench {

using eng::Vec3;

constexpr float kLevelHalfMetres = 60;
// What an NPC's sight ray tests: layers 0, 10, 11, 13 and 20. Soldiers stand on layer 10.
constexpr eng::LayerMask kSearchMask = 1059841;
constexpr int kSoldierLayer = 10;

// A static box of the level: where it stands (its centre at floor height), its yaw in
// degrees, its size in metres and its layer.
struct Prop {
    Vec3 position;
    float yawDegrees;
    Vec3 size;
    int layer;
};

// `count` boxes of varied size and yaw, the same for every count's first boxes.
inline std::vector<Prop> propPlan(int count, std::uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(-kLevelHalfMetres, kLevelHalfMetres), size(0.3f, 4),
        height(0.5f, 6);
    const int layers[] = {0, 0, 0, 10, 11, 13, 20, 8, 9};
    std::vector<Prop> props;
    for (int i = 0; i < count; ++i) {
        Vec3 position{across(random), 0, across(random)};  // braces: drawn left to right
        float yaw = across(random) * 3;
        props.push_back({position, yaw, {size(random), height(random), size(random)}, layers[i % 9]});
    }
    return props;
}

inline void addProps(const std::vector<Prop>& props) {
    for (const Prop& p : props) {
        eng::SceneObject& o = eng::SceneObject::create("Prop");
        o.transform().setPosition(p.position);
        o.transform().setLocalEulerAngles({0, p.yawDegrees, 0});
        o.setLayer(p.layer);
        eng::addBoxCollider(o, {.size = p.size});
    }
}

inline void addProps(int count, std::uint32_t seed = 7) { addProps(propPlan(count, seed)); }

// A floor whose top is at height 0, a little wider than the props' square.
inline eng::BoxCollider& addFloor() {
    eng::SceneObject& o = eng::SceneObject::create("Floor");
    o.transform().setPosition({0, -0.5f, 0});
    return eng::addBoxCollider(o, {.size = {2 * kLevelHalfMetres + 10, 1, 2 * kLevelHalfMetres + 10}});
}

// Where soldiers stand: spread over the level, the same every run.
inline std::vector<Vec3> soldierSpots(int count, std::uint32_t seed = 13) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(-kLevelHalfMetres * 0.9f, kLevelHalfMetres * 0.9f);
    std::vector<Vec3> spots;
    for (int i = 0; i < count; ++i) spots.push_back({across(random), 0, across(random)});
    return spots;
}

// A soldier's character capsule: 1.8 m tall, 0.4 m round, its object at the capsule's centre.
inline eng::CharacterController& addSoldier(const Vec3& feet) {
    eng::SceneObject& o = eng::SceneObject::create("Soldier");
    o.setLayer(kSoldierLayer);
    o.transform().setPosition(feet + Vec3(0, 0.91f, 0));
    return eng::addCharacterController(o, {.height = 1.8f, .radius = 0.4f});
}

struct Ray {
    Vec3 from, direction;
};

// Sight lines from standing points at eye height, nearly level.
inline std::vector<Ray> sightLines(int count, std::uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(-kLevelHalfMetres * 0.8f, kLevelHalfMetres * 0.8f),
        angle(0, 2 * eng::math::kPi);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        float a = angle(random);
        rays.push_back({{across(random), 1.6f, across(random)}, {std::sin(a), -0.02f, std::cos(a)}});
    }
    return rays;
}

}  // namespace bench
