/*
 * Checks the map's geometry and its choice of markers on a map 40 m across, with the centre at
 * (10, 0, 10), so that expected values are offsets in metres divided by 40. No frames are run: the
 * view works from the transforms as they stand when it is asked.
 */
#include "kits/minimap/minimap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace minimap {
namespace {

class MinimapTest : public testing::Test {
protected:
    MinimapTest() {
        view.centre = player;
        view.metresAcross = 40;
        player.transform().setPosition({10, 0, 10});
    }
    // Dereferences without a check, so it may be used only while the view has a centre.
    eng::Vec2 at(const eng::Vec3& world) { return *view.toMap(world); }

    eng::Engine engine;
    eng::SceneObject& player = eng::SceneObject::create("Player");
    MinimapView& view = eng::SceneObject::create("Map").addComponent<MinimapView>();
};

TEST_F(MinimapTest, TheMapTurnsWithThePlayerSoWhatIsAheadIsUp) {
    EXPECT_EQ(at({10, 5, 10}), eng::Vec2(0, 0)) << "height does not count";
    // 10 m ahead over 40 m is 0.25, negative because y runs down the map.
    EXPECT_EQ(at({10, 0, 20}), eng::Vec2(0, -0.25f)) << "ahead (+z) is up";
    EXPECT_EQ(at({20, 0, 10}), eng::Vec2(0.25f, 0)) << "+x is to the right";
    player.transform().setRotation(eng::math::euler({0, 90, 0}));  // now facing +x
    const eng::Vec2 ahead = at({20, 0, 10});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, -0.25f, 1e-5);
    // Facing +x, the right-hand side is -z, so a point 10 m that way lands at +0.25.
    const eng::Vec2 right = at({10, 0, 0});
    EXPECT_NEAR(right.x, 0.25f, 1e-5);
    EXPECT_NEAR(right.y, 0, 1e-5);
    view.centre.reset();
    EXPECT_FALSE(view.toMap({0, 0, 0}));
}

TEST_F(MinimapTest, MarkersAreTheActiveTaggedObjectsWithinTheMapThatItShows) {
    view.markerTag = "Flesh/BadNPC";
    eng::SceneObject& near = eng::SceneObject::create("Near");
    near.setTag("Flesh/BadNPC");
    near.transform().setPosition({15, 0, 10});
    eng::SceneObject& far = eng::SceneObject::create("Far");
    far.setTag("Flesh/BadNPC");
    far.transform().setPosition({40, 0, 10});  // 30 m away, past the map's 20 m edge
    eng::SceneObject& hidden = eng::SceneObject::create("Hidden");
    hidden.setTag("Flesh/BadNPC");
    hidden.setActive(false);
    // Well inside the map at 2 m, so the missing tag alone keeps it off.
    eng::SceneObject::create("Untagged").transform().setPosition({10, 0, 12});
    // Starts with a stale point, to show that the call clears the list.
    std::vector<eng::Vec2> markers{{9, 9}};
    view.markers(markers);
    ASSERT_EQ(markers.size(), 1u);
    // Near is 5 m to the right: 5 / 40 = 0.125. Far would be at 0.75, beyond the 0.5 edge.
    EXPECT_EQ(markers[0], eng::Vec2(0.125f, 0));
    view.markerShown = [&](const eng::SceneObject& o) { return &o != &near; };  // fallen, say
    view.markers(markers);
    EXPECT_TRUE(markers.empty());
}

}  // namespace
}  // namespace minimap
