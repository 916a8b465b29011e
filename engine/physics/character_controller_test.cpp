#include <gmock/gmock.h>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_test_fixture.h"

namespace eng::physics_test {
namespace {

using testing::ElementsAre;

// Walks a character by a fixed motion every frame, with a little gravity as a player kit
// applies it, and keeps what each move reported.
class Walker : public Component {
public:
    Vec3 perFrame{0, 0, 0};
    float gravityPerFrame = -0.05f;
    std::vector<bool> grounded;
    std::uint8_t allFlags = 0;
    void update() override {
        auto* cc = getComponent<CharacterController>();
        CollisionFlags f = cc->move(perFrame + Vec3(0, gravityPerFrame, 0));
        grounded.push_back(cc->isGrounded());
        allFlags |= f;
    }
};

class CharacterTest : public PhysicsTest {
protected:
    // Feet at `feet`: the object stands at the capsule's centre, 1 m up.
    CharacterController& character(const Vec3& feet, Walker** walker = nullptr) {
        SceneObject& o = object("Player", feet + Vec3(0, 1.01f, 0));
        CharacterController& cc = addCharacterController(o, {.height = 2, .radius = 0.4f});
        Walker& w = o.addComponent<Walker>();
        if (walker) *walker = &w;
        return cc;
    }
    static float feet(const CharacterController& cc) { return cc.transform().position().y - 1; }
};

TEST_F(CharacterTest, FallsOntoTheGroundAndStandsOnIt) {
    ground();
    Walker* walker = nullptr;
    CharacterController& cc = character({0, 1.5f, 0}, &walker);
    engine.runFor(1);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(feet(cc), 0, 0.01f);
    EXPECT_TRUE(cc.collisionFlags() & kCollidedBelow);
    // Standing still is no move: small or not, it stays put.
    Vec3 at = cc.transform().position();
    engine.runFrames(10);
    EXPECT_NEAR(glm::length(cc.transform().position() - at), 0, 1e-4f);
}

TEST_F(CharacterTest, WalksAlongAWallItRunsInto) {
    ground();
    box("Wall", {0, 1, 2}, {20, 2, 0.2f});  // face at z = 1.9
    Walker* walker = nullptr;
    CharacterController& cc = character({0, 0, 0}, &walker);
    walker->perFrame = {0.05f, 0, 0.05f};  // diagonally into the wall
    engine.runFor(1);
    Vec3 p = cc.transform().position();
    EXPECT_NEAR(p.z, 1.9f - 0.4f, 0.02f);  // touching, not through
    EXPECT_GT(p.x, 2.3f);                  // slid on along it
    EXPECT_TRUE(walker->allFlags & kCollidedSides);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(feet(cc), 0, 0.01f);
}

struct StepCase {
    const char* name;
    float stepHeight;
    bool climbs;
};

class StepTest : public CharacterTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StepsOntoLedgesUpToStepOffset) {
    ground();
    const StepCase& c = GetParam();
    box("Step", {0, c.stepHeight / 2, 3}, {4, c.stepHeight, 2});  // from z = 2 to 4
    Walker* walker = nullptr;
    CharacterController& cc = character({0, 0, 0}, &walker);
    walker->perFrame = {0, 0, 0.05f};
    engine.runFor(1.2);  // 3 m: onto the middle of the step when it can
    if (c.climbs) {
        EXPECT_NEAR(feet(cc), c.stepHeight, 0.01f);
        EXPECT_GT(cc.transform().position().z, 2.5f);
    } else {
        EXPECT_NEAR(feet(cc), 0, 0.01f);
        // Against the face, or a few centimetres back where the raised capsule slid off its edge.
        EXPECT_NEAR(cc.transform().position().z, 2 - 0.4f, 0.05f);
    }
    EXPECT_TRUE(cc.isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Cases, StepTest,
                         testing::Values(StepCase{"Low", 0.2f, true}, StepCase{"AtTheLimit", 0.28f, true},
                                         StepCase{"TooHigh", 0.5f, false}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, StepsDownALedgeWithoutLeavingTheGround) {
    box("Upper", {0, -0.1f, 0}, {4, 0.2f, 4});   // top at 0, to z = 2
    box("Lower", {0, -0.25f, 5}, {4, 0.1f, 6});  // top at -0.2, from z = 2
    Walker* walker = nullptr;
    CharacterController& cc = character({0, 0, 0}, &walker);
    engine.runFrames(3);
    ASSERT_TRUE(cc.isGrounded());
    // No gravity from here: only stepping down keeps it on the ground.
    walker->gravityPerFrame = 0;
    walker->perFrame = {0, 0, 0.05f};
    walker->grounded.clear();
    engine.runFor(1.2);
    EXPECT_NEAR(feet(cc), -0.2f, 0.01f);
    EXPECT_GT(cc.transform().position().z, 2.8f);
    for (bool g : walker->grounded) EXPECT_TRUE(g);
}

TEST_F(CharacterTest, WalksDownAGentleSlopeStayingGroundedAndWillNotClimbASteepOne) {
    ground();
    // A 20 degree ramp down from a platform whose top is 1 m up, and a 60 degree wall-like slope.
    box("Platform", {0, 0.5f, -2}, {4, 1, 4});  // z from -4 to 0
    SceneObject& ramp = object("Ramp", {0, 0, 0});
    float angle = 20 * math::kDegToRad;
    float run = 1 / std::tan(angle);  // horizontal length of the ramp
    addMeshCollider(ramp, {.vertices = {{-2, 1, 0}, {2, 1, 0}, {2, 0, run}, {-2, 0, run}}, .triangles = {0, 2, 1, 0, 3, 2}});
    Walker* walker = nullptr;
    CharacterController& cc = character({0, 1, -2}, &walker);
    engine.runFrames(5);
    ASSERT_TRUE(cc.isGrounded());
    walker->gravityPerFrame = 0;
    walker->perFrame = {0, 0, 0.04f};
    walker->grounded.clear();
    engine.runFor(1.5);  // 3 m: from the platform onto the ramp
    for (bool g : walker->grounded) EXPECT_TRUE(g);
    EXPECT_LT(feet(cc), 0.9f);

    SceneObject& cliff = object("Cliff", {10, 0, 0});
    float steep = 60 * math::kDegToRad;
    float depth = 3 / std::tan(steep);
    addMeshCollider(cliff, {.vertices = {{-2, 0, 0}, {2, 0, 0}, {2, 3, depth}, {-2, 3, depth}}, .triangles = {0, 2, 1, 0, 3, 2}});
    cc.transform().setPosition({10, 1.01f, -1});
    walker->gravityPerFrame = -0.05f;
    walker->perFrame = {0, 0, 0.05f};
    engine.runFor(1.5);
    EXPECT_LT(feet(cc), 0.35f);  // no higher than a step onto its foot
}

TEST_F(CharacterTest, PassesThroughIgnoredCollidersAndTriggersButTouchesTriggers) {
    ground();
    BoxCollider& npc = box("Npc", {0, 1, 2}, {1, 2, 1});
    BoxCollider& pickup = box("Pickup", {0, 1, 4}, {1, 2, 1}, 0, true);
    ContactRecorder& pickupEar = pickup.gameObject().addComponent<ContactRecorder>();
    Walker* walker = nullptr;
    CharacterController& cc = character({0, 0, 0}, &walker);
    ContactRecorder& playerEar = cc.gameObject().addComponent<ContactRecorder>();
    Physics::ignoreCollision(npc, cc);
    walker->perFrame = {0, 0, 0.05f};
    engine.runFor(2);
    EXPECT_GT(cc.transform().position().z, 4.5f);
    EXPECT_THAT(pickupEar.triggers, ElementsAre("Player"));
    EXPECT_THAT(playerEar.triggers, ElementsAre("Pickup"));
}

TEST_F(CharacterTest, IsHitByQueriesAndPushesOutOfWhatItWasPlacedIn) {
    ground();
    CharacterController& cc = character({0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &cc);
    EXPECT_NEAR(hit.distance, 4.6f, 2e-3f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // Sunk half a metre into the ground, the next move lifts it out.
    cc.transform().setPosition({0, 0.5f, 0});
    cc.move({0, -0.01f, 0});
    EXPECT_NEAR(feet(cc), 0, 0.02f);
}


// ---- Every kind of shape, head-on ---------------------------------------------------------------

// What the character walks into: built about (0, 1, 0) and met head-on, walking toward its
// centre along `approachYaw` (degrees from +z).
struct ShapeCase {
    const char* name;
    void (*build)(SceneObject& at);
    float approachYaw = 0;
};

void yawedBox(SceneObject& o) {
    o.transform().setLocalEulerAngles({0, 30, 0});
    addBoxCollider(o, {.size = {2, 3, 1}});
}
void sphere(SceneObject& o) { addSphereCollider(o, {.radius = 0.7f}); }
void uprightCapsule(SceneObject& o) { addCapsuleCollider(o, {.radius = 0.3f, .height = 2}); }
void lyingCapsule(SceneObject& o) { addCapsuleCollider(o, {.radius = 0.3f, .height = 3, .direction = 0}); }
void tiltedBox(SceneObject& o) {
    o.transform().setLocalEulerAngles({20, 0, 0});
    addBoxCollider(o, {.size = {2, 3, 1}});
}
void otherCharacter(SceneObject& o) { addCharacterController(o, {.height = 1.6f, .radius = 0.35f}); }
void bodyOfTwoBoxes(SceneObject& o) {
    addRigidbody(o, {.isKinematic = true});
    SceneObject& left = SceneObject::create("Left");
    left.transform().setParent(&o.transform(), false);
    left.transform().setLocalPosition({-1.5f, 0, 0});
    addBoxCollider(left);
    SceneObject& middle = SceneObject::create("Middle");
    middle.transform().setParent(&o.transform(), false);
    addBoxCollider(middle, {.size = {1, 2, 0.5f}});
}
void meshWall(SceneObject& o) {
    addMeshCollider(o, {.vertices = {{-2, -1, 0}, {2, -1, 0}, {2, 2, 0}, {-2, 2, 0}}, .triangles = {0, 2, 1, 0, 3, 2}});
}

// Bullet's own sweep of the character's capsule, for the distance it can go.
struct SweepPast final : btCollisionWorld::ClosestConvexResultCallback {
    SweepPast(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestConvexResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

class ShapeTest : public CharacterTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, WalkingHeadOnStopsAGapShortOfWhereBulletsSweepMeetsTheShape) {
    GetParam().build(object("Shape", {0, 1, 0}));
    const Vec3 along = math::euler({0, GetParam().approachYaw, 0}) * math::kForward;
    const Vec3 start = Vec3(0, 1.05f, 0) - along * 4.0f;
    // No step and no ground: the move is one straight sweep into the shape.
    CharacterController& cc =
        addCharacterController(object("Player", start), {.height = 2, .radius = 0.4f, .stepOffset = 0});
    Physics::syncTransforms();
    btCapsuleShape capsule(0.4f, 1.2f);
    btVector3 from = physics_detail::toBt(start), to = physics_detail::toBt(start + along * 6.0f);
    SweepPast theirs(physics_detail::objectOf(*cc.state()), from, to);
    world.impl().world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                                       btTransform(btQuaternion::getIdentity(), to), theirs, 0);
    ASSERT_TRUE(theirs.hasHit());
    const float reach = theirs.m_closestHitFraction * 6;

    cc.move(along * 6.0f);
    const Vec3 moved = cc.transform().position() - start;
    EXPECT_NEAR(glm::dot(moved, along), reach - 0.005f, 2.5e-3f);
    EXPECT_NEAR(glm::length(moved - along * glm::dot(moved, along)), 0, 2e-3f);
    EXPECT_TRUE(cc.collisionFlags() & kCollidedSides);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest,
                         testing::Values(ShapeCase{"YawedBox", yawedBox, 30}, ShapeCase{"Sphere", sphere},
                                         ShapeCase{"UprightCapsule", uprightCapsule},
                                         ShapeCase{"LyingCapsule", lyingCapsule}, ShapeCase{"TiltedBox", tiltedBox},
                                         ShapeCase{"OtherCharacter", otherCharacter},
                                         ShapeCase{"BodyOfTwoBoxes", bodyOfTwoBoxes}, ShapeCase{"MeshWall", meshWall}),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng::physics_test
