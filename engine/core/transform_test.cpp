#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace eng {
namespace {

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public testing::Test {
protected:
    Engine engine;
    Transform& parent = SceneObject::create("parent").transform();
    Transform& child = SceneObject::create("child").transform();
};

TEST_F(TransformTest, YawTurnsForwardTowardRightAndPitchLooksDown) {
    child.setEulerAngles({0, 90, 0});
    expectNear(child.forward(), {1, 0, 0});
    child.setEulerAngles({90, 0, 0});
    expectNear(child.forward(), {0, -1, 0});
    child.setEulerAngles({10, 20, 30});
    expectNear(child.eulerAngles(), {10, 20, 30});
}

TEST_F(TransformTest, ParentingKeepsOrResetsWorldPlacement) {
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setPosition({1, 2, 3});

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
    child.translate({0, 0, 1});
    expectNear(child.position(), {1, 0, 0});
    child.translate({0, 0, 1}, Space::World);
    expectNear(child.position(), {1, 0, 1});
    child.rotate({0, 90, 0});
    expectNear(child.forward(), {0, 0, -1});
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    child.setPosition({0, 0, 0});
    parent.setPosition({0, 5, 5});
    child.lookAt(parent);
    expectNear(child.forward(), glm::normalize(Vec3{0, 5, 5}));
    expectNear(child.right(), {1, 0, 0});
}

TEST_F(TransformTest, FindWalksChildPaths) {
    child.setParent(&parent);
    Transform& grandchild = SceneObject::create("leaf").transform();
    grandchild.setParent(&child);
    EXPECT_EQ(parent.find("child/leaf"), &grandchild);
    EXPECT_EQ(parent.find("child/none"), nullptr);
    EXPECT_EQ(grandchild.gameObject().path(), "parent/child/leaf");
}

}  // namespace
}  // namespace eng
