// Shared by the player kit's tests: an engine at 50 frames a second (one physics step a
// frame), the shipped content, and the test arena with the player rig in it. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/player/damage.h"
#include "tests/support/source_tree.h"

namespace game::player_test {

// A Damageable that keeps every hit it takes; health 0 makes it read as dead.
class DamageRecorder : public eng::Component, public Damageable {
public:
    std::vector<DamageInfo> hits;
    float health = 100;
    void TakeDamage(const DamageInfo& hit) override {
        hits.push_back(hit);
        health -= hit.damage;
    }
    bool damageableAlive() const override { return health > 0; }
    float total() const {
        float sum = 0;
        for (const DamageInfo& h : hits) sum += h.damage;
        return sum;
    }
};

class KitTest : public testing::Test {
protected:
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50, .contentFolder = testsupport::shippedContent()}};
    eng::ScriptedInputSource input;
    eng::InputSystem inputSystem{engine, input};
    std::unique_ptr<eng::JsonSceneSource> source = eng::installJsonSceneSource(engine);

    static eng::SceneObject& object(const std::string& name, const eng::Vec3& position = {0, 0, 0},
                                    int layer = 0) {
        eng::SceneObject& o = eng::SceneObject::create(name);
        o.transform().setPosition(position);
        o.setLayer(layer);
        return o;
    }
    static eng::BoxCollider& box(const std::string& name, const eng::Vec3& position,
                                 const eng::Vec3& size = {1, 1, 1}, int layer = 0) {
        return eng::addBoxCollider(object(name, position, layer), {.size = size});
    }
    // A static floor 40 m square whose top is at height `top`.
    static eng::BoxCollider& ground(float top = 0) { return box("Ground", {0, top - 0.5f, 0}, {40, 1, 40}); }

    // A box that records the hits it takes.
    static DamageRecorder& target(const std::string& name, const eng::Vec3& position,
                                  const eng::Vec3& size = {1, 2, 1}, int layer = 0) {
        return box(name, position, size, layer).gameObject().addComponent<DamageRecorder>();
    }

    // The shipped test arena, loaded now; fails the test when it does not load.
    void loadArena() {
        eng::LogCapture log;
        ASSERT_TRUE(engine.scenes().loadSceneNow("TestArena"))
            << (log.lines().empty() ? "" : log.lines()[0].text);
    }
    // The player rig alone, built from its template at `position`.
    eng::SceneObject& spawnRig(const eng::Vec3& position = {0, 0, 0}) {
        eng::SceneObject* rig = source->instantiate("PlayerRig", position, eng::math::kIdentity);
        EXPECT_NE(rig, nullptr);
        return *rig;
    }
};

}  // namespace game::player_test
