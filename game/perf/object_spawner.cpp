/*
 * Fills a scene with many moving objects around one origin. start() seeds the random generator,
 * then builds a square grid of random primitives and a rising ring of template copies; both pass
 * through setUp(), which parents them, removes the collider and picks a material. Each update()
 * then ripples the grid about its stored rest positions and turns the origin, carrying the ring
 * with it.
 */
#include "game/perf/object_spawner.h"

#include <cmath>

#include "engine/content/json_scene_source.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"

namespace game {
namespace {

// The shapes a random index from 0 to 3 picks.
constexpr eng::PrimitiveType kShapes[] = {eng::PrimitiveType::Capsule, eng::PrimitiveType::Cube,
                                          eng::PrimitiveType::Sphere, eng::PrimitiveType::Cylinder};

// Phase of the ripple: in time, along rows, along columns.
constexpr float kRippleTimeRate = 2;
// Radians between neighbours: a full wave spans about 25 rows (2π / 0.25) and about 17 columns (2π
// / 0.373).
constexpr float kRippleRowStep = 0.25f;
constexpr float kRippleColumnStep = 0.373f;
constexpr float kRingStepHeight = 0.5f;

}  // namespace

// Only logs; each caller decides whether to go on or return.
void ObjectSpawner::sceneFault(const std::string& problem) {
    eng::Log::error("ObjectSpawner: " + gameObject().path() + " " + problem);
}

void ObjectSpawner::start() {
    if (!m_SpawnOrigin) {
        sceneFault("has no spawn origin; nothing is spawned");
        return;
    }
    if (m_MaterialList.empty()) sceneFault("has no materials; the spawned objects keep their own");
    const eng::Vec3 centre = m_SpawnOrigin->position();
    // The time is cut to whole seconds, so starts within the same second give the same shapes,
    // materials and tints.
    eng::Random::seed(static_cast<std::uint64_t>(eng::Time::time()));
    spawnGrid(centre);
    spawnRing(centre);
}

void ObjectSpawner::spawnGrid(const eng::Vec3& centre) {
    if (m_SpawnSize < 0) sceneFault("has a negative spawn size; no grid is built");
    const int n = std::max(m_SpawnSize, 0);
    // Integer halving: a side of 5 gives offsets -2 to 2 about the centre, a side of 4 gives -2 to
    // 1.
    const int h = n / 2;
    gridSide_ = n;
    // Widened before multiplying, so the product is not limited to the range of int.
    m_SpawnedObjects.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), nullptr);
    m_Positions.assign(m_SpawnedObjects.size(), eng::Vec3{0, 0, 0});
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The upper bound is exclusive, matching the four entries of kShapes.
            eng::SceneObject& primitive = eng::createPrimitive(kShapes[eng::Random::range(0, 4)]);
            setUp(primitive);
            const std::size_t index = static_cast<std::size_t>(i * n + j);
            m_SpawnedObjects[index] = &primitive;
            // Only the rest position is stored here; update() is what moves the primitive to it.
            m_Positions[index] = {centre.x - static_cast<float>(h - i), centre.y, centre.z - static_cast<float>(h - j)};
        }
    }
}

void ObjectSpawner::spawnRing(const eng::Vec3& centre) {
    const int count = m_LongTriangleSize;
    if (count < 0) sceneFault("has a negative ring size; no ring is built");
    if (count <= 0) return;
    eng::JsonSceneSource* content = eng::JsonSceneSource::installed();
    const eng::ObjectTemplate* copied = content ? content->loadTemplate(m_LongTriangleObject) : nullptr;
    if (!copied) {
        sceneFault("has no template '" + m_LongTriangleObject + "' for its ring");
        return;
    }
    // With a count of 5 the copies stand from 2 m below the centre up to its height, in steps of
    // 0.5 m, each turned 72 degrees further than the last. All share the centre's x and z.
    const float bottom = centre.y - static_cast<float>(count / 2);
    for (int k = 0; k < count; ++k) {
        const eng::Vec3 at{centre.x, bottom + kRingStepHeight * static_cast<float>(k), centre.z};
        const float yaw = static_cast<float>(k) * 360.0f / static_cast<float>(count);
        if (eng::SceneObject* copy = content->instantiate(*copied, at, eng::math::euler({0, yaw, 0}))) setUp(*copy);
    }
}

void ObjectSpawner::setUp(eng::SceneObject& spawned) {
    // The world position is kept, so the height and heading given to a ring copy survive the
    // parenting.
    spawned.transform().setParent(m_SpawnOrigin.get(), true);
    // Off at once, so it never takes part in a physics step; gone at the frame's end.
    if (eng::Collider* collider = spawned.getComponent<eng::Collider>()) {
        collider->setEnabled(false);
        eng::destroy(collider);
    }
    eng::Renderer* renderer = spawned.getComponent<eng::Renderer>();
    if (!renderer || m_MaterialList.empty()) return;
    const int pick = eng::Random::range(0, static_cast<int>(m_MaterialList.size()));
    eng::Material* picked = m_MaterialList[static_cast<std::size_t>(pick)].get();
    // An empty slot in the list leaves the object with the material it came with.
    if (!picked) return;
    if (m_CreateNewMaterials) {
        // The tint goes on a copy of its own; on the shared material it would recolour every
        // object that uses it.
        eng::Material& own = renderer->setMaterialCopy(*picked);
        own.setColor(m_MaterialColorPropName, eng::Random::colorHSV(kTintMin, kTintMax, kTintMin, kTintMax, kTintMin, kTintMax));
    } else {
        renderer->setSharedMaterial(picked);
    }
}

void ObjectSpawner::update() {
    if (!m_SpawnOrigin) return;
    // Every update advances by the fixed step, so the motion depends on the number of updates and
    // not on how long the frames took.
    const float step = eng::Time::fixedDeltaTime();
    m_Clock += step;
    // The side recorded when the grid was built, not m_SpawnSize, which may have changed since and
    // would no longer fit the arrays.
    const int n = gridSide_;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const std::size_t index = static_cast<std::size_t>(i * n + j);
            eng::SceneObject* spawned = m_SpawnedObjects[index].get();
            if (!spawned) continue;
            const float phase = kRippleTimeRate * m_Clock + kRippleRowStep * static_cast<float>(i) +
                                kRippleColumnStep * static_cast<float>(j);
            const eng::Vec3& rest = m_Positions[index];
            // Computed from the rest position each time, so no error builds up and the height
            // stays within 1 m of rest. Setting x and z as well undoes the shift from the origin's
            // last turn, so the grid does not orbit.
            spawned->transform().setPosition({rest.x, rest.y + std::sin(phase), rest.z});
        }
    }
    m_SpawnOrigin->rotate(eng::math::kUp, step, eng::Space::Self);
}

void ObjectSpawner::reflect(eng::Reflection<ObjectSpawner>& r) {
    r.field("m_MaterialList", &ObjectSpawner::m_MaterialList)
        .field("m_SpawnOrigin", &ObjectSpawner::m_SpawnOrigin)
        .field("m_LongTriangleObject", &ObjectSpawner::m_LongTriangleObject)
        .field("m_SpawnSize", &ObjectSpawner::m_SpawnSize)
        .field("m_LongTriangleSize", &ObjectSpawner::m_LongTriangleSize)
        .field("m_MaterialColorPropName", &ObjectSpawner::m_MaterialColorPropName)
        .field("m_CreateNewMaterials", &ObjectSpawner::m_CreateNewMaterials)
        .field("m_SpawnedObjects", &ObjectSpawner::m_SpawnedObjects)
        .field("m_Positions", &ObjectSpawner::m_Positions)
        .field("m_Clock", &ObjectSpawner::m_Clock);
}

ENGINE_COMPONENT(ObjectSpawner);

}  // namespace game
