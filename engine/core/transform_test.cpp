/*
 * Checks transform placement, hierarchy and move notices by setting local or world values and
 * comparing the world values read back. The fixture gives the tests an engine and two unparented
 * objects, which they pose, link and move as needed. Expected vectors follow one convention:
 * forward is +Z, and a yaw of 90 turns it to +X. The last tests depend on the order of reads and
 * changes, since they check what happens after a placement was read or a move was heard.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

namespace eng {
namespace {

// Compares with a tolerance of 1e-4 per axis, because turns by 90 degrees leave small rounding
// errors where exact arithmetic gives 0.
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public testing::Test {
protected:
    // Declared first so that the engine exists before the two create calls run. The references
    // below own nothing.
    Engine engine;
    Transform& parent = SceneObject::create("parent").transform();
    Transform& child = SceneObject::create("child").transform();
};

TEST_F(TransformTest, YawTurnsForwardTowardRightAndPitchLooksDown) {
    child.setEulerAngles({0, 90, 0});
    expectNear(child.forward(), {1, 0, 0});
    child.setEulerAngles({90, 0, 0});
    expectNear(child.forward(), {0, -1, 0});
    // Three different non-zero angles, so a mixed-up rotation order or swapped axis on the way
    // back would show.
    child.setEulerAngles({10, 20, 30});
    expectNear(child.eulerAngles(), {10, 20, 30});
}

TEST_F(TransformTest, ParentingKeepsOrResetsWorldPlacement) {
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setPosition({1, 2, 3});

    // With true the world position stays at (1, 2, 3), so the local values have to absorb the
    // parent's offset, turn and scale.
    child.setParent(&parent, true);
    expectNear(child.position(), {1, 2, 3});
    child.setParent(nullptr);
    child.setLocalPosition({1, 0, 0});
    child.setParent(&parent, false);
    expectNear(child.localPosition(), {1, 0, 0});
    // Local +X under a parent turned 90° and scaled 2 is world -Z, two metres out.
    expectNear(child.position(), {10, 0, -2});
    expectNear(child.lossyScale(), {2, 2, 2});
    expectNear(parent.inverseTransformPoint(child.position()), {1, 0, 0});
}

TEST_F(TransformTest, TranslateAndRotateAlongOwnOrWorldAxes) {
    child.setEulerAngles({0, 90, 0});
    // Without a Space argument the step follows the object's own axes: local +Z at yaw 90 is world
    // +X.
    child.translate({0, 0, 1});
    expectNear(child.position(), {1, 0, 0});
    child.translate({0, 0, 1}, Space::World);
    expectNear(child.position(), {1, 0, 1});
    // Adds to the present yaw, 90 + 90 = 180, so forward ends at -Z.
    child.rotate({0, 90, 0});
    expectNear(child.forward(), {0, 0, -1});
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    child.setPosition({0, 0, 0});
    parent.setPosition({0, 5, 5});
    child.lookAt(parent);
    expectNear(child.forward(), glm::normalize(Vec3{0, 5, 5}));
    // Right stays on +X, which shows that the turn pitches up without rolling.
    expectNear(child.right(), {1, 0, 0});
}

TEST_F(TransformTest, FindWalksChildPaths) {
    child.setParent(&parent);
    Transform& grandchild = SceneObject::create("leaf").transform();
    grandchild.setParent(&child);
    // The path starts below the transform it is called on, so "parent" is not part of it, whereas
    // path() begins at the root's name.
    EXPECT_EQ(parent.find("child/leaf"), &grandchild);
    EXPECT_EQ(parent.find("child/none"), nullptr);
    EXPECT_EQ(grandchild.gameObject().path(), "parent/child/leaf");
}


TEST_F(TransformTest, WorldPlacementFollowsEveryChangeAboveIt) {
    Transform& grandchild = SceneObject::create("leaf").transform();
    child.setParent(&parent, false);
    grandchild.setParent(&child, false);
    grandchild.setLocalPosition({0, 0, 1});
    expectNear(grandchild.position(), {0, 0, 1});  // read once: from here on it is kept
    parent.setLocalPosition({5, 0, 0});
    expectNear(grandchild.position(), {5, 0, 1});
    // The leaf's local (0, 0, 1) turns to (1, 0, 0) and adds to the parent's x of 5, giving 6.
    child.setLocalEulerAngles({0, 90, 0});
    expectNear(grandchild.position(), {6, 0, 0});
    parent.setLocalScale({2, 2, 2});
    expectNear(grandchild.position(), {7, 0, 0});
    expectNear(grandchild.lossyScale(), {2, 2, 2});
    // The parent's scale doubles the offset: 5 + 2 * 1 = 7 for the leaf, and a point one unit
    // further along its forward adds 2 more, giving 9.
    expectNear(grandchild.transformPoint({0, 0, 1}), {9, 0, 0});
    // With false the child keeps its local values, origin and yaw 90, so losing the parent removes
    // both the 5 and the doubling.
    child.setParent(nullptr, false);
    expectNear(grandchild.position(), {1, 0, 0});
}

// Keeps the transforms it hears of.
struct MoveLog final : Transform::MoveListener {
    std::vector<Transform*> heard;
    void transformMoved(Transform& t) override { heard.push_back(&t); }
};

TEST_F(TransformTest, AWatchedTransformIsHeardOnceAMoveUntilItsListenerHasHeardIt) {
    MoveLog log;
    Transform::setMoveListener(&log);
    child.setParent(&parent);
    child.addMoveWatch();
    parent.setLocalPosition({1, 0, 0});
    parent.setLocalPosition({2, 0, 0});
    child.setLocalRotation(math::euler({0, 10, 0}));
    EXPECT_EQ(log.heard, std::vector<Transform*>{&child});  // once, however often it moved
    // Acknowledging the notice arms the watch again; without this call the scale change below
    // would add nothing to the log.
    child.moveHeard();
    parent.setLocalScale({2, 2, 2});
    EXPECT_EQ(log.heard.size(), 2u);  // moved again through its parent
    child.moveHeard();
    child.removeMoveWatch();
    parent.setLocalPosition({3, 0, 0});
    EXPECT_EQ(log.heard.size(), 2u);  // no longer watched
    // The listener is set for the whole class and log is a local, so it has to be detached before
    // log goes out of scope.
    Transform::setMoveListener(nullptr);
}

}  // namespace
}  // namespace eng
