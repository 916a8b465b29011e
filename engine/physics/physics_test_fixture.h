// Shared by the physics tests: an engine stepping one physics step per frame, and helpers
// that build small layouts in code. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace eng::physics_test {

// Records every contact moment it receives.
class ContactRecorder : public Component {
public:
    std::vector<std::string> triggers;    // names of the other colliders' objects
    std::vector<std::string> collisions;
    std::vector<Collision> collisionInfo;
    void onTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c.gameObject() ? c.gameObject()->name() : "?");
        collisionInfo.push_back(c);
    }
};

class PhysicsTest : public testing::Test {
protected:
    // 50 frames a second: exactly one 0.02 s physics step per frame.
    Engine engine{{.framesPerSecond = 50}};
    PhysicsWorld& world = PhysicsWorld::get();

    static SceneObject& object(const std::string& name, const Vec3& position = {0, 0, 0}, int layer = 0) {
        SceneObject& o = SceneObject::create(name);
        o.transform().setPosition(position);
        o.setLayer(layer);
        return o;
    }
    static BoxCollider& box(const std::string& name, const Vec3& position, const Vec3& size = {1, 1, 1},
                            int layer = 0, bool trigger = false) {
        return addBoxCollider(object(name, position, layer), {.size = size, .isTrigger = trigger});
    }
    // A static floor 40 m square whose top is at height `top`.
    static BoxCollider& ground(float top = 0) { return box("Ground", {0, top - 0.5f, 0}, {40, 1, 40}); }

    static std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const RaycastHit& h : hits) out.push_back(h.gameObject() ? h.gameObject()->name() : "?");
        return out;
    }
    static std::vector<std::string> names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> out;
        for (const Collider* c : colliders) out.push_back(c->gameObject().name());
        return out;
    }
};

}  // namespace eng::physics_test
