/*
 * Builds small scenes, runs frames and compares the names that ContactRecorder components noted on
 * each side of a contact. The tests cover what a collision reports, how often enter messages come,
 * which pairs count as triggers, and how ignored pairs and layers are kept and forgotten.
 * Recorders are added before the frames in which contact is expected, or they would miss it.
 * Expected heights follow from the shapes: a body rests with its centre half its height above the
 * surface. The last test sets up components from JSON by type and field name.
 */
#include <gmock/gmock.h>

#include "engine/physics/physics_test_fixture.h"

namespace eng::physics_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using ContactTest = PhysicsTest;

TEST_F(ContactTest, AFallingBodyLandsOnABoxAndBothHearOfItOnce) {
    BoxCollider& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    ContactRecorder& floorEar = floor.gameObject().addComponent<ContactRecorder>();
    // The crate's underside starts 2.5 m above the floor's top. At 9.81 m/s² that fall ends near 7
    // m/s, so the bound of 5 on the relative velocity leaves room.
    SceneObject& crate = object("Crate", {0, 3, 0});
    addBoxCollider(crate);
    Rigidbody& rb = addRigidbody(crate, {.mass = 2});
    ContactRecorder& crateEar = crate.addComponent<ContactRecorder>();

    engine.runFor(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0, 0.05f);
    // ElementsAre wants exactly this one name, so a second enter message while the crate settles
    // would fail the test.
    EXPECT_THAT(crateEar.collisions, ElementsAre("Floor"));
    EXPECT_THAT(floorEar.collisions, ElementsAre("Crate"));
    EXPECT_THAT(crateEar.triggers, IsEmpty());

    const Collision& hitCrate = crateEar.collisionInfo[0];
    EXPECT_EQ(hitCrate.collider, &floor);
    EXPECT_FALSE(hitCrate.rigidbody);
    // This has to be an ASSERT, because the following lines read contacts[0].
    ASSERT_GT(hitCrate.contactCount, 0);
    EXPECT_NEAR(hitCrate.contacts[0].normal.y, 1, 1e-3f);  // from the floor toward the crate
    EXPECT_NEAR(hitCrate.contacts[0].point.y, 0, 0.1f);  // it lands at speed: a little deep
    // Other minus self: the floor rises toward the crate at about the speed it fell.
    EXPECT_GT(hitCrate.relativeVelocity.y, 5);
    EXPECT_GT(hitCrate.impulse.y, 0);
    // The floor's report describes the same contact from the other side, so the normal and the
    // relative velocity change sign.
    const Collision& hitFloor = floorEar.collisionInfo[0];
    EXPECT_EQ(hitFloor.rigidbody, &rb);
    EXPECT_NEAR(hitFloor.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_LT(hitFloor.relativeVelocity.y, -5);
}

// The shelf has no body: code moves it, as a level moves a lift or a soldier's capsule.
TEST_F(ContactTest, ABoxMovedByCodeCatchesAFallingBodyAndLetsItGoWhenMovedAway) {
    // With the ground at -5 the crate's final centre is at -4.5, well clear of the 1 it has while
    // on the shelf, whose top is at 0.5.
    ground(-5);
    BoxCollider& shelf = box("Shelf", {10, 0, 0}, {2, 1, 2});
    engine.runFor(0.2f);  // long enough standing still to count among the still colliders
    SceneObject& crate = object("Crate", {0, 6, 0});
    addBoxCollider(crate);
    addRigidbody(crate);
    ContactRecorder& crateEar = crate.addComponent<ContactRecorder>();
    auto slideShelf = [&](float fromX, float toX) {
        for (int i = 1; i <= 20; ++i) {
            // Each frame moves the shelf 0.5 m, and the last one, i = 20, puts it exactly at toX.
            shelf.transform().setPosition({fromX + (toX - fromX) * float(i) / 20, 0, 0});
            engine.frame();
        }
    };

    // The shelf has to arrive first. The crate falls 5 m before touching it, about a second at
    // 9.81 m/s², while the slide takes 20 frames.
    slideShelf(10, 0);
    engine.runFor(1);
    EXPECT_NEAR(crate.transform().position().y, 1, 0.02f);
    EXPECT_THAT(crateEar.collisions, ElementsAre("Shelf"));

    // The crate loses its support once the shelf has moved 1.5 m, the sum of their half widths,
    // which is about three frames into the slide.
    slideShelf(0, 10);
    engine.runFor(1);
    EXPECT_NEAR(crate.transform().position().y, -4.5f, 0.02f);
    EXPECT_THAT(crateEar.collisions, ElementsAre("Shelf", "Ground"));
}

TEST_F(ContactTest, TriggerEnterComesOncePerVisitToBothSidesWithTheOtherCollider) {
    BoxCollider& zone = box("Zone", {0, 0, 5}, {2, 2, 2}, 0, true);
    ContactRecorder& zoneEar = zone.gameObject().addComponent<ContactRecorder>();
    SceneObject& visitor = object("Visitor");
    addSphereCollider(visitor, {.radius = 0.3f});
    // A trigger needs a body on one side, and the zone has none. Being kinematic, the visitor goes
    // just where the loop puts it.
    addRigidbody(visitor, {.isKinematic = true});
    ContactRecorder& visitorEar = visitor.addComponent<ContactRecorder>();

    // Through the zone at 0.1 m a step: about twenty steps inside it.
    for (int i = 0; i < 100; ++i) {
        visitor.transform().setPosition({0, 0, 0.1f * float(i)});
        engine.frame();
    }
    EXPECT_THAT(zoneEar.triggers, ElementsAre("Visitor"));
    EXPECT_THAT(visitorEar.triggers, ElementsAre("Zone"));
    EXPECT_THAT(zoneEar.collisions, IsEmpty());
    // Back in again: a second visit.
    visitor.transform().setPosition({0, 0, 5});
    engine.frame();
    // Another frame spent inside must not add a third name.
    engine.frame();
    EXPECT_THAT(zoneEar.triggers, ElementsAre("Visitor", "Visitor"));
}

// One row of the table: what the mover carries, whether the zone is a trigger, and whether an
// enter message is due. moverKinematic is read only when moverHasBody is set.
struct PairCase {
    const char* name;
    bool moverHasBody;
    bool moverKinematic;
    bool zoneIsTrigger;
    bool expectTrigger;
};

class TriggerPairTest : public PhysicsTest, public testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, TriggersNeedABodyOnOneSide) {
    const PairCase& c = GetParam();
    BoxCollider& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, 0, c.zoneIsTrigger);
    ContactRecorder& ear = zone.gameObject().addComponent<ContactRecorder>();
    SceneObject& mover = object("Mover", {0, 5, 0});
    addSphereCollider(mover, {.radius = 0.5f});
    // Without gravity a dynamic mover does not fall away from where the test puts it.
    if (c.moverHasBody) addRigidbody(mover, {.useGravity = false, .isKinematic = c.moverKinematic});
    // The first frame runs with the mover clear of the zone, at y = 5 against a top at 1, so the
    // overlap begins with a move.
    engine.frame();
    mover.transform().setPosition({0, 0.5f, 0});
    engine.runFrames(3);
    // Three frames of overlap still have to give a single message, so the count is compared and
    // not just whether one came.
    EXPECT_EQ(ear.triggers.size(), c.expectTrigger ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerPairTest,
                         testing::Values(PairCase{"StaticIntoTrigger", false, false, true, false},
                                         PairCase{"KinematicIntoTrigger", true, true, true, true},
                                         PairCase{"DynamicIntoTrigger", true, false, true, true},
                                         PairCase{"KinematicIntoSolid", true, true, false, false}),
                         [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// A ball dropped on the floor, with the floor's contact switched off one of three ways.
struct IgnoreCase {
    const char* name;
    // Runs once the ball and floor exist but before the first frame, so the rule is in force when
    // they would first touch.
    std::function<void(PhysicsWorld&, Collider& ball, Collider& floor)> setUp;
    bool fallsThrough;
};

class IgnoreTest : public PhysicsTest, public testing::WithParamInterface<IgnoreCase> {};

TEST_P(IgnoreTest, IgnoredPairsAndLayersDoNotTouch) {
    // The floor is on layer 9 and the ball on layer 8, the numbers the layer cases below refer to.
    BoxCollider& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
    SceneObject& ball = object("Ball", {0, 2, 0}, 8);
    SphereCollider& sphere = addSphereCollider(ball, {.radius = 0.5f});
    addRigidbody(ball);
    ContactRecorder& ear = ball.addComponent<ContactRecorder>();
    GetParam().setUp(world, sphere, floor);
    engine.runFor(1.5);
    if (GetParam().fallsThrough) {
        // The slab reaches from 0 down to -1, so a centre below -1 has gone right through and is
        // not merely sunk into it.
        EXPECT_LT(ball.transform().position().y, -1);
        EXPECT_THAT(ear.collisions, IsEmpty());
    } else {
        EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
        EXPECT_THAT(ear.collisions, ElementsAre("Floor"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoreTest,
    testing::Values(
        IgnoreCase{"Nothing", [](PhysicsWorld&, Collider&, Collider&) {}, false},
        IgnoreCase{"Pair", [](PhysicsWorld& w, Collider& a, Collider& b) { w.ignoreCollision(a, b); }, true},
        IgnoreCase{"PairRestored",
                   [](PhysicsWorld& w, Collider& a, Collider& b) {
                       // Ignoring is the default of the third argument; passing false takes it
                       // back. The check in between shows that the pair really was ignored before
                       // it was restored.
                       w.ignoreCollision(a, b);
                       EXPECT_TRUE(w.getIgnoreCollision(a, b));
                       w.ignoreCollision(a, b, false);
                   },
                   false},
        IgnoreCase{"Layers", [](PhysicsWorld& w, Collider&, Collider&) { w.ignoreLayerCollision(8, 9); }, true},
        IgnoreCase{"OtherLayers", [](PhysicsWorld& w, Collider&, Collider&) { w.ignoreLayerCollision(8, 10); },
                   false}),
    [](const testing::TestParamInfo<IgnoreCase>& info) { return std::string(info.param.name); });

TEST_F(ContactTest, IgnoringARestingPairLetsItFallAndForgetsOnDisable) {
    BoxCollider& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& ball = object("Ball", {0, 0.6f, 0});
    SphereCollider& sphere = addSphereCollider(ball, {.radius = 0.5f});
    addRigidbody(ball);
    engine.runFor(1);
    // The ball must already be resting on the floor, because the point is that ignoring also ends
    // a contact that exists.
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    Physics::ignoreCollision(sphere, floor);
    engine.runFor(0.5);
    // Half a second of free fall is about 1.2 m, which takes the centre from 0.5 to well below 0.
    EXPECT_LT(ball.transform().position().y, 0);
    // Turning the floor off and on again is enough to drop the pair; neither object is destroyed.
    floor.setEnabled(false);
    floor.setEnabled(true);
    EXPECT_FALSE(world.getIgnoreCollision(sphere, floor));
}

TEST_F(ContactTest, APairIsForgottenWithEitherColliderAndOnlyThatPair) {
    // A player's capsule ignored by each soldier's collider, soldiers leaving one by one.
    BoxCollider& player = box("Player", {0, 0, 0});
    std::vector<BoxCollider*> soldiers;
    for (int i = 0; i < 4; ++i) {
        soldiers.push_back(&box("Soldier", {float(i) * 3, 0, 5}));
        Physics::ignoreCollision(*soldiers.back(), player);
    }
    // A pair without the player, so that the soldier destroyed next appears in two pairs with
    // different partners.
    Physics::ignoreCollision(*soldiers[0], *soldiers[1]);
    // soldiers[1] must not be used after this. Its two pairs go, while those of soldiers 0 and 2
    // with the player have to stay.
    destroy(&soldiers[1]->gameObject());
    engine.frame();
    EXPECT_TRUE(world.getIgnoreCollision(*soldiers[0], player));
    EXPECT_TRUE(world.getIgnoreCollision(*soldiers[2], player));
    soldiers[0]->setEnabled(false);
    soldiers[0]->setEnabled(true);
    EXPECT_FALSE(world.getIgnoreCollision(*soldiers[0], player));
    EXPECT_TRUE(world.getIgnoreCollision(*soldiers[3], player));
    // Disabling the shared side drops all the pairs it still has, here those with soldiers 2 and
    // 3.
    player.setEnabled(false);
    player.setEnabled(true);
    EXPECT_FALSE(world.getIgnoreCollision(*soldiers[2], player));
    EXPECT_FALSE(world.getIgnoreCollision(*soldiers[3], player));
}

TEST_F(ContactTest, ContactsReachTheBodysObjectWhenTheColliderIsOnAChild) {
    ground();
    SceneObject& body = object("Body", {0, 2, 0});
    addRigidbody(body);
    ContactRecorder& bodyEar = body.addComponent<ContactRecorder>();
    SceneObject& foot = object("Foot");
    foot.transform().setParent(&body.transform(), false);
    foot.transform().setLocalPosition({0, -0.5f, 0});
    // The box is 0.2 m high and centred 0.5 m below the body, so its underside is 0.6 m below the
    // body's origin.
    addBoxCollider(foot, {.size = {0.4f, 0.2f, 0.4f}});
    ContactRecorder& footEar = foot.addComponent<ContactRecorder>();
    engine.runFor(2);
    EXPECT_THAT(bodyEar.collisions, ElementsAre("Ground"));
    EXPECT_THAT(footEar.collisions, ElementsAre("Ground"));
    // The foot's bottom rests on the ground: the body stands 0.6 m up.
    EXPECT_NEAR(body.transform().position().y, 0.6f, 0.02f);
}

TEST_F(ContactTest, AHandlerMayDestroyWhatItHit) {
    struct Breaker : Component {
        // Destroys the other object from inside the collision message, while the engine is still
        // in the middle of a frame.
        void onCollisionEnter(const Collision& c) override { destroy(c.gameObject()); }
    };
    ground();
    SceneObject& rock = object("Rock", {0, 1, 0});
    addSphereCollider(rock, {.radius = 0.25f});
    addRigidbody(rock);
    SceneObject::find("Ground")->addComponent<Breaker>();
    // A Ref turns false once its object is gone, so it can be tested after the rock is destroyed,
    // when the plain reference rock must not be used.
    Ref<SceneObject> rockRef = &rock;
    engine.runFor(1);
    EXPECT_FALSE(rockRef);
    engine.runFor(0.5);  // stepping on without it stays sound
}

}  // namespace
}  // namespace eng::physics_test

namespace eng::physics_test {
namespace {

// What a scene file does: components made by type name, fields set by their reflected names.
struct NoPaths : FieldContext {
    // The fields set in this test hold numbers, flags and lists, none of which names another
    // object, so there is nothing to resolve.
    SceneObject* resolveObject(const std::string&) const override { return nullptr; }
};

// Finds the type by name, adds it, then reads each JSON entry into the field of the same name.
// EXPECT is used because gtest's ASSERT macros need a function returning void.
Component& addByName(SceneObject& o, const char* type, const Json& fields) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    EXPECT_NE(info, nullptr) << type;
    Component& c = o.addComponent(*info);
    for (const auto& [name, value] : fields.items()) {
        const FieldInfo* field = info->findField(name);
        EXPECT_NE(field, nullptr) << type << "." << name;
        // An unknown field name fails the test but is then skipped, so the remaining fields are
        // still set.
        if (field) field->read(c, value, NoPaths{});
    }
    return c;
}

TEST_F(ContactTest, ScenesSetCollidersBodiesAndCharactersByTheirFieldNames) {
    SceneObject& floor = object("Floor");
    // The box is 1 m thick and centred 0.5 m below its object, which puts its top at y = 0.
    addByName(floor, "BoxCollider", Json::parse(R"({"size": [10, 1, 10], "center": [0, -0.5, 0]})"));
    SceneObject& zone = object("Zone", {3, 0.5f, 0});
    addByName(zone, "SphereCollider", Json::parse(R"({"radius": 0.75, "isTrigger": true})"));
    SceneObject& crate = object("Crate", {0, 2, 0});
    addByName(crate, "CapsuleCollider", Json::parse(R"({"radius": 0.25, "height": 1, "direction": 2})"));
    addByName(crate, "Rigidbody", Json::parse(R"({"mass": 3, "drag": 0.5, "useGravity": true, "isKinematic": false})"));
    SceneObject& player = object("Player", {-3, 1.05f, 0});
    addByName(player, "CharacterController", Json::parse(R"({"height": 1.8, "radius": 0.3, "stepOffset": 0.25})"));
    SceneObject& ramp = object("Ramp", {0, 0, 6});
    addByName(ramp, "MeshCollider",
              Json::parse(R"({"vertices": [[-1, 0, -1], [-1, 0, 1], [1, 0, 1]], "triangles": [0, 1, 2]})"));

    engine.runFor(1);
    // The capsule lies along z with its side down: it rests 0.25 m up.
    EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.02f);
    EXPECT_EQ(crate.getComponent<Rigidbody>()->mass, 3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), &zone);
    // The sphere's top is at 0.5 + 0.75 = 1.25, so the ray from y = 5 travels 3.75 m. The zone is
    // a trigger, and the ray still reports it.
    EXPECT_NEAR(hit.distance, 5 - 0.5f - 0.75f, 2e-3f);
    ASSERT_TRUE(Physics::raycast({-3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), &player);
    EXPECT_NEAR(hit.point.y, 1.05f + 0.9f, 2e-3f);
    // The floor ends at z = 5, so at z = 6.5 only the ramp lies below. In the ramp's frame the ray
    // comes down at (-0.5, 0.5), inside the triangle.
    ASSERT_TRUE(Physics::raycast({-0.5f, 1, 6.5f}, {0, -1, 0}, hit, 10, layerBit(0)));
    EXPECT_EQ(hit.gameObject(), &ramp);
}

}  // namespace
}  // namespace eng::physics_test
