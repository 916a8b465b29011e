// ObjectSpawner: a rendering load. On its first frame it builds a grid of m_SpawnSize ×
// m_SpawnSize primitives of random shapes around m_SpawnOrigin and a ring of
// m_LongTriangleSize copies of one object turned evenly about the vertical; each gets a
// random material of the list, tinted on its own copy when m_CreateNewMaterials is set. Every
// frame the grid ripples as a sine wave and the whole turns slowly about its origin.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/render/material.h"

namespace game {

class ObjectSpawner : public eng::Component {
public:
    // Hue, saturation and value of a new material's tint are each drawn from this range.
    static constexpr float kTintMin = 0.3f;
    static constexpr float kTintMax = 1;

    std::vector<eng::Ref<eng::Material>> m_MaterialList;
    eng::Ref<eng::Transform> m_SpawnOrigin;  // centre and parent of everything spawned
    std::string m_LongTriangleObject;        // template of the ring's copies
    int m_SpawnSize = 32;
    int m_LongTriangleSize = 50;
    std::string m_MaterialColorPropName = "_BaseColor";
    bool m_CreateNewMaterials = true;
    // Grid primitives and their resting positions, index = row × m_SpawnSize + column.
    std::vector<eng::Ref<eng::SceneObject>> m_SpawnedObjects;
    std::vector<eng::Vec3> m_Positions;
    float m_Clock = 0;  // seconds, advanced by the physics step each frame

    static void reflect(eng::Reflection<ObjectSpawner>& r);

protected:
    void start() override;
    void update() override;

private:
    void spawnGrid(const eng::Vec3& centre);
    void spawnRing(const eng::Vec3& centre);
    void setUp(eng::SceneObject& spawned);
    void sceneFault(const std::string& problem);

    int gridSide_ = 0;  // the side the grid was built with
};

}  // namespace game
