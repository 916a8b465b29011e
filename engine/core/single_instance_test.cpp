/*
 * Checks that one Manager keeps the claim through a scene load, and that the claim can be taken
 * again after its holder is destroyed.
 */
#include "engine/core/single_instance.h"

#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"

namespace eng {
namespace {

class Manager : public Component {
public:
    static inline Ref<Manager> instance;
    bool claimed = false;
    void awake() override { claimed = claimSingleInstance(instance, *this); }
};

TEST(SingleInstance, TheFirstCopySurvivesLoadsAndALaterCopyRemovesItsOwnObject) {
    Engine engine;
    // The builder runs only when "Next" is loaded, so "First" already holds the claim when "Copy"
    // wakes.
    engine.scenes().registerScene("Next", [](Scene& s) { s.createObject("Copy").addComponent<Manager>(); });
    Manager& first = SceneObject::create("First").addComponent<Manager>();
    EXPECT_TRUE(first.claimed);
    EXPECT_TRUE(claimSingleInstance(Manager::instance, first));  // the holder may claim again

    ASSERT_TRUE(engine.scenes().loadScene("Next"));
    engine.frame();
    engine.frame();
    EXPECT_EQ(Manager::instance, &first);
    EXPECT_EQ(SceneObject::find("Copy"), nullptr);
    EXPECT_EQ(engine.scenes().findAllLive<Manager>(), std::vector<Manager*>{&first});

    // Once the holder is gone, the next copy takes the claim.
    destroy(&first.gameObject());
    // Lets the destroy finish, so that the claim reads as empty before "Next" wakes.
    engine.frame();
    Manager& next = SceneObject::create("Next").addComponent<Manager>();
    EXPECT_TRUE(next.claimed);
    EXPECT_EQ(Manager::instance, &next);
    // The static outlives this test's Engine, so it is emptied by hand.
    Manager::instance = nullptr;
}

}  // namespace
}  // namespace eng
