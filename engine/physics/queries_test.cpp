#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_test_fixture.h"
#include "engine/services/log.h"

namespace eng::physics_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr float kTolerance = 2e-3f;

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using QueryTest = PhysicsTest;

TEST_F(QueryTest, RaycastReportsPointNormalDistanceAndWhatWasHit) {
    BoxCollider& wall = box("Wall", {0, 0, 10}, {4, 4, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 2}, hit));  // direction need not be unit
    EXPECT_NEAR(hit.distance, 9, kTolerance);
    expectNear(hit.point, {0, 0, 9});
    expectNear(hit.normal, {0, 0, -1});
    EXPECT_EQ(hit.collider, &wall);
    EXPECT_EQ(hit.gameObject(), &wall.gameObject());
    EXPECT_EQ(hit.transform(), &wall.transform());
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 8.9f));
}

TEST_F(QueryTest, RaycastAllOrdersByDistanceThenByInstanceId) {
    // Made out of order, and two side by side whose faces are equally far.
    box("Far", {0, 0, 15});
    box("Near", {0, 0, 5});
    BoxCollider& tieA = box("TieA", {-0.4f, 0, 10});
    BoxCollider& tieB = box("TieB", {0.4f, 0, 10});
    box("Beyond", {0, 0, 40});
    // Instance ids reuse freed slots, so which of the two is lower is not creation order.
    bool aFirst = tieA.instanceId() < tieB.instanceId();
    std::vector<RaycastHit> hits;
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits, 30), 4);
    EXPECT_THAT(names(hits), ElementsAre("Near", aFirst ? "TieA" : "TieB", aFirst ? "TieB" : "TieA", "Far"));
    EXPECT_NEAR(hits[0].distance, 4.5f, kTolerance);
    EXPECT_NEAR(hits[1].distance, 9.5f, kTolerance);
    EXPECT_NEAR(hits[2].distance, 9.5f, kTolerance);
    EXPECT_LT(hits[1].collider->instanceId(), hits[2].collider->instanceId());
    // Unbounded, the far one counts too; the list is refilled, not appended to.
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits), 5);
    EXPECT_EQ(names(hits).back(), "Beyond");
}

struct FilterCase {
    const char* name;
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<std::string> expected;
};

class QueryFilterTest : public PhysicsTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(QueryFilterTest, MasksAndTriggerOptionChooseWhatRaysSphereCastsAndOverlapsSee) {
    // Along +z: a trigger volume, a pane on layer 8, a crate on layer 2 (left out by the
    // default mask) and a wall on layer 0.
    box("Volume", {0, 0, 3}, {1, 1, 1}, 0, true);
    box("Pane", {0, 0, 6}, {1, 1, 0.2f}, 8);
    box("Crate", {0, 0, 9}, {1, 1, 1}, kIgnoreRaycastLayer);
    box("Wall", {0, 0, 12}, {1, 1, 1}, 0);
    const FilterCase& c = GetParam();
    std::vector<RaycastHit> hits;
    Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits, 20, c.mask, c.triggers);
    EXPECT_EQ(names(hits), c.expected) << "ray";
    Physics::sphereCastAll({0, 0, 0}, 0.25f, {0, 0, 1}, hits, 20, c.mask, c.triggers);
    EXPECT_EQ(names(hits), c.expected) << "sphere cast";
    std::vector<Collider*> found;
    Physics::overlapSphere({0, 0, 7.5f}, 7, found, c.mask, c.triggers);
    std::vector<std::string> overlapped = names(found);
    std::sort(overlapped.begin(), overlapped.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(overlapped, expected) << "overlap";
    RaycastHit first;
    EXPECT_EQ(Physics::raycast({0, 0, 0}, {0, 0, 1}, first, 20, c.mask, c.triggers), !c.expected.empty());
    if (!c.expected.empty()) {
        EXPECT_EQ(first.gameObject()->name(), c.expected.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryFilterTest,
    testing::Values(FilterCase{"Default", kDefaultRaycastLayers, QueryTriggers::Collide, {"Volume", "Pane", "Wall"}},
                    FilterCase{"AllLayers", kAllLayers, QueryTriggers::Collide, {"Volume", "Pane", "Crate", "Wall"}},
                    FilterCase{"NoTriggers", kAllLayers, QueryTriggers::Ignore, {"Pane", "Crate", "Wall"}},
                    FilterCase{"Layer8Only", layerBit(8), QueryTriggers::Collide, {"Pane"}},
                    FilterCase{"Layers0And2", layerBit(0) | layerBit(2), QueryTriggers::Ignore, {"Crate", "Wall"}},
                    FilterCase{"Nothing", 0, QueryTriggers::Collide, {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(QueryTest, ClosedFormRaysAgreeWithBulletsOwnCast) {
    // Turned and stretched boxes, spheres and capsules on every axis, and rays through them
    // from all sides: the engine solves primitives itself and must agree with Bullet's cast.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.3f, 2.5f), angle(0, 360);
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = object("Shape", {unit(random) * 3, unit(random) * 3, unit(random) * 3});
        o.transform().setLocalEulerAngles({angle(random), angle(random), angle(random)});
        o.transform().setLocalScale({size(random), size(random), size(random)});
        if (i % 3 == 0) addBoxCollider(o, {.size = {size(random), size(random), size(random)}});
        if (i % 3 == 1) addSphereCollider(o, {.radius = size(random) * 0.5f});
        if (i % 3 == 2) addCapsuleCollider(o, {.radius = size(random) * 0.4f, .height = size(random) * 2, .direction = i % 3});
    }
    btCollisionWorld& bullet = world.impl().world;
    Physics::syncTransforms();
    int compared = 0;
    for (int i = 0; i < 400; ++i) {
        Vec3 from = Vec3(unit(random), unit(random), unit(random)) * 12.0f;
        Vec3 to = Vec3(unit(random), unit(random), unit(random)) * 4.0f;
        RaycastHit hit;
        bool ours = Physics::raycast(from, to - from, hit, 30, kAllLayers);
        btVector3 a = physics_detail::toBt(from), b = a + physics_detail::toBt(glm::normalize(to - from) * 30.0f);
        btCollisionWorld::ClosestRayResultCallback theirs(a, b);
        bullet.rayTest(a, b, theirs);
        // At grazing incidence a hair decides hit or miss, and moves the hit a long way:
        // compare the rest.
        Vec3 dir = glm::normalize(to - from);
        if (theirs.hasHit() && glm::dot(physics_detail::toVec(theirs.m_hitNormalWorld.normalized()), -dir) < 0.25f) {
            continue;
        }
        if (ours && glm::dot(hit.normal, -dir) < 0.25f) continue;
        ASSERT_EQ(ours, theirs.hasHit()) << "ray " << i;
        if (!ours) continue;
        ++compared;
        // Bullet's cast is good to about a centimetre near edges; the closed form is exact:
        // the hit lies on the surface, and a little before it is outside.
        EXPECT_NEAR(hit.distance, theirs.m_closestHitFraction * 30, 0.015f) << "ray " << i;
        // The normal points straight out of the surface (Bullet's own rounds box edges off).
        Vec3 out = hit.point + hit.normal * 0.01f;
        EXPECT_NEAR(glm::length(hit.collider->closestPoint(out) - out), 0.01f, 1e-3f) << "ray " << i;
        EXPECT_LT(glm::length(hit.collider->closestPoint(hit.point) - hit.point), 1e-3f) << "ray " << i;
        Vec3 before = hit.point - dir * 0.01f;
        EXPECT_GT(glm::length(hit.collider->closestPoint(before) - before), 2e-3f) << "ray " << i;
    }
    EXPECT_GT(compared, 100);
}

// Casts `count` long rays every way from points in the cube of half side `half` and checks that
// each collider Bullet's own all-hits ray reports is reported, and nothing that is not on the
// ray. Returns the hits reported.
int expectRaysAgreeWithBullet(std::mt19937& random, float half, int count) {
    std::uniform_real_distribution<float> across(-half, half), up(0, 8);
    btCollisionWorld& bullet = PhysicsWorld::get().impl().world;
    std::vector<RaycastHit> hits;
    int reported = 0;
    for (int i = 0; i < count; ++i) {
        Vec3 from(across(random), up(random), across(random));
        Vec3 dir = glm::normalize(Vec3(across(random), across(random) * 0.1f, across(random)));
        Physics::raycastAll(from, dir, hits, 1.5f * half, kAllLayers);
        btVector3 a = physics_detail::toBt(from), b = physics_detail::toBt(from + dir * 1.5f * half);
        btCollisionWorld::AllHitsRayResultCallback theirs(a, b);
        bullet.rayTest(a, b, theirs);
        for (int k = 0; k < theirs.m_collisionObjects.size(); ++k) {
            // Bodies here have one collider each.
            const physics_detail::ColliderState* s = PhysicsWorld::get().impl().resolve(theirs.m_collisionObjects[k], 0);
            bool found = std::any_of(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == s->collider; });
            // Bullet's cast reports rays that pass within a few centimetres of a box's edge;
            // the engine is exact, so only Bullet hits on the true surface must be found.
            Vec3 at = physics_detail::toVec(theirs.m_hitPointWorld[k]);
            if (glm::length(s->collider->closestPoint(at) - at) > 1e-3f) continue;
            EXPECT_TRUE(found) << "ray " << i;
        }
        for (const RaycastHit& h : hits) {
            EXPECT_LT(glm::length(h.collider->closestPoint(h.point) - h.point), 1e-3f) << "ray " << i;
            EXPECT_LT(glm::length(from + dir * h.distance - h.point), 1e-3f) << "ray " << i;
        }
        reported += int(hits.size());
    }
    return reported;
}

TEST_F(QueryTest, RaycastAllFindsEverythingBulletFindsAcrossABigLevel) {
    // 300 turned boxes over 80 m, partly stacked.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-40, 40), up(0, 8), size(0.2f, 5), angle(0, 360);
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = object("Box", {across(random), up(random), across(random)});
        o.transform().setLocalEulerAngles({angle(random), angle(random), angle(random)});
        addBoxCollider(o, {.size = {size(random), size(random), size(random)}});
    }
    Physics::syncTransforms();
    EXPECT_GT(expectRaysAgreeWithBullet(random, 40, 300), 300);
}

TEST_F(QueryTest, RaysKeepFindingCollidersThatJoinMoveAndLeave) {
    // A level that keeps changing between volleys of rays: boxes join inside it and far beyond
    // its edge, static boxes are moved by code and taken away, characters walk, bodies fall.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> near(-20, 20), far(-60, 60), size(0.3f, 3);
    std::vector<BoxCollider*> boxes;
    auto addBox = [&](std::uniform_real_distribution<float>& where) {
        boxes.push_back(&box("Box", {where(random), 1, where(random)}, {size(random), size(random), size(random)}));
    };
    for (int i = 0; i < 100; ++i) addBox(near);
    std::vector<CharacterController*> walkers;
    for (int i = 0; i < 20; ++i) {
        walkers.push_back(&addCharacterController(object("Walker", {near(random), 1, near(random)})));
    }
    for (int i = 0; i < 10; ++i) addRigidbody(box("Crate", {near(random), 3, near(random)}).gameObject());
    Physics::syncTransforms();
    for (int round = 0; round < 6; ++round) {
        EXPECT_GT(expectRaysAgreeWithBullet(random, 60, 60), 0) << "round " << round;
        for (int i = 0; i < 15; ++i) addBox(round % 2 ? far : near);
        for (int i = 0; i < 10; ++i) boxes[random() % boxes.size()]->transform().setPosition({far(random), 1, far(random)});
        for (int i = 0; i < 5; ++i) {
            std::size_t k = random() % boxes.size();
            destroy(&boxes[k]->gameObject());
            boxes.erase(boxes.begin() + std::ptrdiff_t(k));
        }
        for (CharacterController* w : walkers) w->move({near(random) * 0.2f, 0, near(random) * 0.2f});
        engine.frame();
    }
}

TEST_F(QueryTest, CollidersFollowParentPlacementRotationAndScale) {
    // A parent at x = 10 turned a quarter to the right and scaled 2: its child's box,
    // offset 1 m along the child's own +x, lands 2 m behind the parent in world z.
    SceneObject& parent = object("Parent", {10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& child = object("Child");
    child.transform().setParent(&parent.transform(), false);
    addBoxCollider(child, {.size = {0.5f, 0.5f, 0.5f}, .center = {1, 0, 0}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({10, 0, 5}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.gameObject(), &child);
    // Centre at (10, 0, -2), half size 0.5 after scaling: the near face is at z = -1.5.
    expectNear(hit.point, {10, 0, -1.5f});
    expectNear(hit.normal, {0, 0, 1});
    // The parent, which has no collider of its own, moves and grows: the child follows at the
    // next step, and a scale of 3 makes the box 1.5 m wide.
    parent.transform().setPosition({20, 0, 0});
    parent.transform().setLocalScale({3, 3, 3});
    engine.frame();
    ASSERT_TRUE(Physics::raycast({20, 0, 5}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.gameObject(), &child);
    expectNear(hit.point, {20, 0, -2.25f});
}

TEST_F(QueryTest, AColliderBelowABodyNamesThatBody) {
    SceneObject& body = object("Body", {0, 0, 5});
    Rigidbody& rb = addRigidbody(body, {.useGravity = false});
    SceneObject& limb = object("Limb");
    limb.transform().setParent(&body.transform(), false);
    limb.transform().setLocalPosition({0, 2, 0});
    SphereCollider& sphere = addSphereCollider(limb, {.radius = 0.5f});
    EXPECT_EQ(sphere.attachedRigidbody(), &rb);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &sphere);
    EXPECT_EQ(hit.rigidbody(), &rb);
    EXPECT_EQ(hit.transform(), &limb.transform());
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);
}

TEST_F(QueryTest, DegenerateQueriesFindNothing) {
    box("Wall", {0, 0, 3});
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 0));
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 0}, hits), 0);
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits, -1), 0);
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, -1, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, hit));
    EXPECT_EQ(Physics::overlapSphere({0, 0, 3}, -1, found), 0);
    EXPECT_FALSE(Physics::checkSphere({0, 0, 3}, -1));
}

TEST_F(QueryTest, RaysAndSphereCastsSkipCollidersThatHoldTheirStart) {
    box("Around", {0, 0, 0}, {2, 2, 2});
    box("Ahead", {0, 0, 6});
    std::vector<RaycastHit> hits;
    Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits);
    EXPECT_THAT(names(hits), ElementsAre("Ahead"));
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Ahead");
    // The sphere's front reaches the face at z = 5.5 after moving 5 m.
    EXPECT_NEAR(hit.distance, 5, kTolerance);
    expectNear(hit.point, {0, 0, 5.5f});
    expectNear(hit.normal, {0, 0, -1});
}

TEST_F(QueryTest, SphereCastCatchesWhatARayMisses) {
    box("Post", {0.6f, 0, 5}, {0.2f, 4, 0.2f});
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.6f, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.gameObject()->name(), "Post");
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.4f, {0, 0, 1}, hit, 10));
}

TEST_F(QueryTest, OverlapSphereUsesShapesNotCentres) {
    // The long wall's centre is 6 m away but its end reaches within 1 m.
    BoxCollider& wall = box("LongWall", {6, 0, 0}, {10, 1, 1});
    box("FarCube", {0, 0, 3});
    SphereCollider& ball = addSphereCollider(object("Ball", {0, 2.2f, 0}), {.radius = 0.5f});
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 1.8f, found), 2);
    // In ascending instance id.
    if (wall.instanceId() < ball.instanceId()) {
        EXPECT_THAT(names(found), ElementsAre("LongWall", "Ball"));
    } else {
        EXPECT_THAT(names(found), ElementsAre("Ball", "LongWall"));
    }
    EXPECT_TRUE(Physics::checkSphere({0, 0, 0}, 1.8f));
    EXPECT_FALSE(Physics::checkSphere({0, 0, 0}, 0.9f));
    EXPECT_TRUE(Physics::checkSphere({0, 0, 0}, 1.8f, layerBit(0)));
    EXPECT_FALSE(Physics::checkSphere({0, 0, 0}, 1.8f, layerBit(3)));
}

TEST_F(QueryTest, MeshCollidersAreHitFromTheFrontOnly) {
    // A 10 m floor quad at height 1 facing up (counter-clockwise seen from above).
    SceneObject& floor = object("Floor", {0, 1, 0});
    addMeshCollider(floor, {.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, .triangles = {0, 1, 2, 0, 2, 3}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({1, 5, 1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 4, kTolerance);
    expectNear(hit.normal, {0, 1, 0});
    EXPECT_FALSE(Physics::raycast({1, -5, 1}, {0, 1, 0}, hit));
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::overlapSphere({1, 1.2f, 1}, 0.5f, found), 1);
}

TEST_F(QueryTest, MeshWithABadIndexIsLeftOutWithAMessageNamingTheObject) {
    LogCapture log;
    MeshCollider& mesh = object("Broken").addComponent<MeshCollider>();
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.triangles = {0, 1, 7};
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit));
    EXPECT_TRUE(log.contains("MeshCollider on 'Broken': triangles: index 7"));
}

TEST_F(QueryTest, DisabledCollidersAndInactiveObjectsLeaveTheWorld) {
    BoxCollider& wall = box("Wall", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    wall.setEnabled(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    wall.setEnabled(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    wall.gameObject().setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    wall.gameObject().setActive(true);
    destroy(&wall.gameObject());
    engine.frame();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(QueryTest, MovesAndEditsReachQueriesAtTheNextStep) {
    BoxCollider& wall = box("Wall", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    wall.transform().setPosition({0, 0, 8});
    wall.size = {1, 1, 3};
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);  // as of the last sync
    engine.frame();
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, kTolerance);
    wall.transform().setPosition({0, 0, 10});
    Physics::syncTransforms();
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, kTolerance);
}

TEST_F(QueryTest, HitsKeptAcrossFramesReadAsAbsentOnceTheirColliderIsGone) {
    box("Wall", {0, 0, 5});
    std::vector<RaycastHit> hits;
    ASSERT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits), 1);
    destroy(hits[0].gameObject());
    engine.frame();
    EXPECT_FALSE(hits[0].collider);
    EXPECT_EQ(hits[0].gameObject(), nullptr);
    EXPECT_EQ(hits[0].rigidbody(), nullptr);
}

}  // namespace
}  // namespace eng::physics_test
