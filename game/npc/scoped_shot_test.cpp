// The scoped shot, breakables and the range report.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/pointer_events.h"
#include "game/npc/breakables.h"
#include "game/npc/enemy_distance_checker.h"
#include "game/npc/npc_test_support.h"
#include "game/npc/scoped_shot.h"

namespace game::npctest {
namespace {

// Every test here starts with the same world: a floor, a desktop device and a tagged main camera
// 1.6 m above the origin. Targets are mostly placed along +z, where the unturned camera looks.
class ShotsTest : public NpcTest {
public:
    // The device type is set explicitly because a default DeviceInfo counts as a handheld, which
    // the handheld test below relies on. Without this the mouse clicks of the other tests would be
    // ignored.
    void SetUp() override {
        floor();
        bake();
        eng::DeviceInfo desk;
        desk.deviceType = eng::DeviceType::Desktop;
        services.setDevice(desk);
        eng::SceneObject& eye = object("Main Camera", {0, 1.6f, 0});
        eye.setTag("MainCamera");
        camera = &eye.addComponent<eng::Camera>();
    }
    // Objects already marked for destruction are left out, so a count taken before the frame that
    // removes them is still right.
    static int named(const std::string& name) {
        int count = 0;
        for (const auto& o : eng::Engine::current().scenes().activeScene().objects()) {
            if (o->name() == name && !o->destroyPending()) ++count;
        }
        return count;
    }
    // The centre of the screen, in pixels.
    eng::Vec2 centre() {
        // Dividing by 2.0f keeps the half pixel of an odd width or height.
        const eng::Screen& s = services.screen();
        return {s.width() / 2.0f, s.height() / 2.0f};
    }
    eng::Camera* camera = nullptr;
};

TEST_F(ShotsTest, AScopedShotSendsABulletOnlyToABodyPartFarEnough) {
    eng::SceneObject& shooterObj = object("Scope");
    LastBulletShoot& shot = shooterObj.addComponent<LastBulletShoot>();
    shot.bulletTemplate = "ScopedBullet";
    shot.bulletSpawnTransform = &camera->transform();
    shot.shootingForce = 430;  // 8.6 m a frame: no frame ends within 0.1 m of the point
    shot.minDistanceToPlayAnimation = 10;
    // The 10 m minimum lies between the 5 m and 20 m cases. The scenery stands at the distance
    // that does launch, so only its not being a body part can stop the bullet.
    struct Case {
        const char* what;
        float distance;
        bool bodyPart;
        bool launched;
    } cases[] = {{"a body part 20 m off", 20, true, true},
                 {"a body part 5 m off", 5, true, false},
                 {"scenery 20 m off", 20, false, false}};
    // The press toggles the scope and the release must not toggle it back, hence the assertion
    // after both. It then stays on for all three cases.
    input.pointerDown(1);  // the scope on
    engine.frame();
    input.pointerUp(1);
    engine.frame();
    ASSERT_TRUE(shot.isScopeEnabled);
    for (const Case& c : cases) {
        eng::SceneObject* thing = nullptr;
        if (c.bodyPart) {
            thing = &soldier({.position = {0, 0, c.distance},
                              .configure = [](AI& a, CharacterDamage&) { a.spawned = true; }})
                         .gameObject();
        } else {
            // Centred at the camera's own height and 3 m across, so the ray through the middle of
            // the screen meets it.
            thing = &wall("Scenery", {0, 1.6f, c.distance}, {3, 3, 0.5f});
        }
        engine.frame();
        input.click(0);
        engine.frame();
        EXPECT_EQ(named("ScopedBullet(Clone)"), c.launched ? 1 : 0) << c.what;
        if (c.launched) {
            eng::SceneObject* made = eng::SceneObject::find("ScopedBullet(Clone)");
            Bullet& b = *made->getComponent<Bullet>();
            // Three frames at 8.6 m cover 25.8 m, past a point just under 20 m away. No position
            // on the way need be within kArrivalMetres of it, so arrival has to be noticed by the
            // crossing.
            engine.frame();
            engine.frame();
            engine.frame();
            EXPECT_TRUE(b.isEnemyShot) << "a bullet passing its point within a frame still arrives";
            // The default lifeSeconds is 2, so 2.1 s outlasts it by a small margin.
            runSeconds(2.1);
            EXPECT_EQ(named("ScopedBullet(Clone)"), 0) << "removed two seconds after its launch";
        }
        // The target has to be gone before the next case: the soldier at 5 m would otherwise stand
        // in the ray to the scenery at 20 m.
        eng::destroy(thing);
        engine.frame();
        engine.frame();
    }
}

TEST_F(ShotsTest, OnAHandheldTheScopeIsThePlayersOwnAim) {
    services.setDevice(eng::DeviceInfo{});
    Player player = makePlayer({0, 0, -3});
    LastBulletShoot& shot = object("Scope").addComponent<LastBulletShoot>();
    engine.frame();
    EXPECT_FALSE(shot.isScopeEnabled);
    player.fpp->zoomed = true;
    input.pointerDown(1);  // no such button on a phone: ignored
    engine.frame();
    EXPECT_TRUE(shot.isScopeEnabled);
    // The button is still held here. Following `zoomed` back to false shows that the player's aim
    // alone decides, not a toggle left over from the press.
    player.fpp->zoomed = false;
    engine.frame();
    EXPECT_FALSE(shot.isScopeEnabled);
}

TEST_F(ShotsTest, ABarrelBreaksOnceFromDamageOrAMovingBodyButNotFromAKinematicOne) {
    // `strike` is a plain function pointer, so its lambdas cannot capture; the fixture is handed
    // to them as an argument instead.
    struct Case {
        const char* what;
        void (*strike)(ShotsTest&, eng::SceneObject& barrel);
        bool breaks;
    } cases[] = {
        {"two shots in one frame",
         [](ShotsTest&, eng::SceneObject& barrel) {
             // No frame runs between the two hits, so the second reaches a barrel that has already
             // broken. It must not leave a second broken copy.
             Damageable* d = findDamageable(barrel);
             d->TakeDamage({.damage = 20, .isPlayer = true});
             d->TakeDamage({.damage = 20, .isPlayer = true});
         },
         true},
        {"a falling body",
         [](ShotsTest& t, eng::SceneObject& barrel) {
             // A fall of 2 m takes about 0.64 s under Earth gravity, so one second is enough for
             // the rock to strike.
             eng::SceneObject& rock = t.object("Rock", barrel.transform().position() + eng::Vec3(0, 2, 0));
             eng::addSphereCollider(rock, {.radius = 0.3f});
             eng::addRigidbody(rock);
             t.runSeconds(1);
         },
         true},
        {"a kinematic limb pushed through it",
         [](ShotsTest& t, eng::SceneObject& barrel) {
             // Forty steps of 0.1 m carry the limb 4 m, from 2 m on one side of the barrel to 2 m
             // on the other, so it surely passes through.
             eng::SceneObject& limb = t.object("Limb", barrel.transform().position() + eng::Vec3(2, 0.5f, 0));
             eng::addBoxCollider(limb, {.size = {0.3f, 0.3f, 0.3f}});
             eng::Rigidbody& body = eng::addRigidbody(limb, {.isKinematic = true});
             for (int i = 0; i < 40; ++i) {
                 body.movePosition(limb.transform().position() - eng::Vec3(0.1f, 0, 0));
                 t.engine.frame();
             }
         },
         false},
    };
    for (const Case& c : cases) {
        eng::SceneObject* barrel = source->instantiate("Barrel", {5, 0, 5}, eng::math::kIdentity);
        ASSERT_NE(barrel, nullptr);
        // A weak handle: it reads as null once the barrel is destroyed, where the raw pointer
        // would dangle.
        eng::Ref<eng::SceneObject> kept = barrel;
        engine.frame();
        c.strike(*this, *barrel);
        engine.frame();
        EXPECT_EQ(named("BarrelBroken(Clone)"), c.breaks ? 1 : 0) << c.what;
        EXPECT_EQ(bool(kept), !c.breaks) << c.what;
        // Destroying only marks the objects, and the frame at the end of the loop removes them, so
        // the list can be walked meanwhile. Leftovers would spoil the count of the next case.
        for (const auto& o : engine.scenes().activeScene().objects()) {
            if (o->name() == "BarrelBroken(Clone)" || o->name() == "Rock" || o->name() == "Limb")
                eng::destroy(o.get());
        }
        if (kept) eng::destroy(kept.get());
        engine.frame();
    }
}

TEST_F(ShotsTest, BrokenPiecesFlyApartThoseWithoutABodyStayAndAllGoAfterTheirTime) {
    eng::SceneObject* barrel = source->instantiate("Barrel", {0, 0, 5}, eng::math::kIdentity);
    eng::SceneObject* broken = nullptr;
    // The broken copy is looked up with no frame in between, so TakeDamage has to create it, and
    // set its pieces moving, before it returns.
    findDamageable(*barrel)->TakeDamage({.damage = 1});
    broken = eng::SceneObject::find("BarrelBroken(Clone)");
    ASSERT_NE(broken, nullptr);
    eng::Ref<eng::SceneObject> kept = broken;
    int flying = 0;
    for (eng::Transform* piece : broken->transform().children()) {
        if (auto* body = piece->gameObject().getComponent<eng::Rigidbody>();
            body && glm::length(body->velocity()) > 0.1f) {
            ++flying;
        }
    }
    // Every piece of the template must have a body and move faster than 0.1 m/s; a single resting
    // piece makes the counts differ.
    EXPECT_EQ(flying, broken->transform().childCount());
    runSeconds(5.1);
    EXPECT_FALSE(kept) << "autoDestroy after lifeTime";

    // A piece without a body is left where it is; the others still fly.
    eng::SceneObject& pieces = object("Pieces", {0, 0, -5});
    eng::SceneObject& loose = object("Loose", {0, 0.5f, -5});
    // Passing true keeps the world position. Otherwise the parent's own offset would be added and
    // Loose would sit at z = -10 instead of the -5 compared at the end.
    loose.transform().setParent(&pieces.transform(), true);
    eng::SceneObject& solid = object("Solid", {0.4f, 0.5f, -5});
    solid.transform().setParent(&pieces.transform(), true);
    eng::addBoxCollider(solid, {.size = {0.3f, 0.3f, 0.3f}});
    eng::Rigidbody& body = eng::addRigidbody(solid);
    ExplodeBarrel& blast = pieces.addComponent<ExplodeBarrel>();
    // No frame runs before the velocity is read, so gravity has not acted and the speed can only
    // come from the blast.
    blast.Explode();
    EXPECT_GT(glm::length(body.velocity()), 0.1f);
    EXPECT_EQ(loose.transform().position(), eng::Vec3(0, 0.5f, -5));
}

TEST_F(ShotsTest, ACrateBreaksUnderATapOrClickUnlessThePressBeganOnTheHud) {
    // Lowered to half a metre and set 4 m back, so the ray through the screen's centre meets the
    // crate at the origin.
    camera->transform().setPosition({0, 0.5f, -4});
    struct Case {
        const char* what;
        bool touch;
        bool onHud;
        bool breaks;
    } cases[] = {{"a click", false, false, true},
                 {"a tap", true, false, true},
                 {"a click on the HUD", false, true, false}};
    for (const Case& c : cases) {
        eng::SceneObject* crate = source->instantiate("Crate", {0, 0, 0}, eng::math::kIdentity);
        eng::Ref<eng::SceneObject> kept = crate;
        engine.frame();
        eng::PointerEvents* button = nullptr;
        if (c.onHud) {
            // The HUD control takes pointer 0 before the same press reaches the input, so the
            // press counts as begun on the HUD when the frame reads it.
            button = &object("FireButton").addComponent<eng::PointerEvents>();
            button->pointerDown(0);
        }
        if (c.touch) {
            input.touchBegin(3, centre());
        } else {
            input.setPointerPosition(centre());
            input.pointerDown(0);
        }
        engine.frame();
        engine.frame();
        EXPECT_EQ(!kept, c.breaks) << c.what;
        // Released before the next case, which needs a fresh press and not one still held.
        if (c.touch) {
            input.touchEnd(3);
        } else {
            input.pointerUp(0);
        }
        if (button) eng::destroy(&button->gameObject());
        if (kept) eng::destroy(kept.get());
        engine.frame();
    }
}

TEST_F(ShotsTest, TheRangeReportSaysWhatStandsTenMetresOrMoreAway) {
    Player player = makePlayer({0, 0, 0});
    EnemyDistanceChecker& checker = object("Checker").addComponent<EnemyDistanceChecker>();
    checker.enemyLayerMask = eng::layerBit(kBodyPartLayer);
    eng::LogCapture log;
    engine.frame();
    EXPECT_TRUE(log.contains("EnemyDistanceChecker: No enemies found within the detection radius."));
    AI& near = soldier({.name = "Near", .position = {0, 0, 5}, .configure = [](AI& a, CharacterDamage&) {
                            a.spawned = true;
                        }});
    // With its agent off the soldier stays where the test puts it, at 5 m and then at 12 m.
    near.getComponent<eng::NavMeshAgent>()->setEnabled(false);
    // The checker looks on its first frame and then about once a second, so 1.1 s is sure to
    // include another check.
    runSeconds(1.1);
    EXPECT_TRUE(log.contains("No enemies within the 10+ unit range."));
    EXPECT_FALSE(checker.isEnemyInRange);
    near.transform().setPosition({0, 0, 12});
    runSeconds(1.1);
    EXPECT_TRUE(checker.isEnemyInRange);
    // The report names the object found on the body-part layer, 'Body', and not the soldier 'Near'
    // that it belongs to.
    EXPECT_TRUE(log.contains("Enemy 'Body' is within range (10+ units): 12."));
    (void)player;
}

TEST_F(ShotsTest, TheRangeReportWithoutAPlayerWarnsAtEachCheck) {
    eng::LogCapture log;
    object("Checker").addComponent<EnemyDistanceChecker>();
    runSeconds(1.1);
    // Two warnings in 1.1 s: one from the check on the first frame and one from the check about a
    // second later.
    EXPECT_EQ(log.count("EnemyDistanceChecker: Player Transform is not assigned."), 2);
}

}  // namespace
}  // namespace game::npctest
