/*
 * Each test bakes a small level, sets an autopilot to play in it and runs the engine until the
 * expected behaviour shows in the autopilot's state, the input it drives or the player's weapons.
 * level() has to come before pilot() and target(), because it creates the player and the registry
 * they use. Time moves only through the engine's run calls, so the number handed to runUntil is
 * the longest a behaviour may take. The two panel tests stop scaled time and count real seconds
 * instead, and the last test reaches its autopilots through AutopilotSeat.
 */
#include "game/player/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/nav/nav.h"
#include "engine/ui/widgets.h"
#include "game/player/agent_registry.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_test_support.h"
#include "game/player/weapon_drop.h"
#include "game/player/weapon_handler.h"

namespace game {
namespace {

// Something to fight: a body on the hostile side that never moves.
class Target : public RegisteredAgent {
public:
    int agentFaction() const override { return 2; }
    float agentEyeHeight() const override { return 1.6f; }
};

// The view the rig's camera controller would keep at the player's head.
class HeadFollower : public eng::Component {
public:
    eng::Ref<eng::Transform> player;
    void lateUpdate() override {
        // Done in lateUpdate so that the view is placed after the frame's updates have moved the
        // player. The reference is tested because the player can be destroyed while the view still
        // exists.
        if (player) transform().setPosition(player->position() + eng::Vec3(0, 1.62f, 0));
    }
};

// A 40 m floor (with an optional wall across z = 0, 10 m wide), the player rig at the
// south end facing north with the autopilot at its controls, and the agent registry.
class AutopilotTest : public player_test::KitTest {
protected:
    // Builds the level in dependency order: floor, navigation, registry, then the rig. The floor
    // box is centred half a metre down, so its top lies at y = 0, where the objects stand.
    void level(bool wall) {
        ground();
        eng::NavBuildInput nav;
        nav.addBox({0, -0.5f, 0}, {40, 1, 40}, 0);
        if (wall) {
            // The wall goes in twice: as a physics box that blocks sight and movement, and as a
            // non-walkable navigation box that makes paths bend round it. It covers x from -5 to
            // 5.
            box("Wall", {0, 1.5f, 0}, {10, 3, 1});
            nav.addBox({0, 1.5f, 0}, {10, 3, 1}, eng::kNavNotWalkable);
        }
        ASSERT_TRUE(engine.system<eng::NavWorld>().bake(nav));
        registry = &object("NPC Manager").addComponent<AgentRegistry>();
        spawnRig({0, 0, -12});
        // The instance is set in the player's awake, so it can be read only once the rig has been
        // spawned.
        player = FirstPersonPlayer::instance.get();
        ASSERT_NE(player, nullptr);
        // Damage is ignored by default, so no test ends early through the player's death.
        player->invulnerable = true;
        player->viewObj->addComponent<HeadFollower>().player = &player->transform();
    }

    // Puts an autopilot on the player's own object and gives it the fixture's input to drive. The
    // reference kept in pilot_ is what TearDown uses to take that input away again.
    Autopilot& pilot(AutopilotSkill skill) {
        Autopilot& a = player->gameObject().addComponent<Autopilot>();
        a.skill = skill;
        a.setHands(&input);
        pilot_ = &a;
        return a;
    }
    // The input source goes before the engine: the autopilot must not reach for it then.
    void TearDown() override {
        // pilot_ is null when a test made no autopilot here, and a reference also turns null once
        // its object is destroyed with its scene.
        if (pilot_) pilot_->setHands(nullptr);
    }

    // Places a target with its feet at the given point: the capsule is 1.8 m high and centred at
    // 0.9 m, so it starts at the ground. It is registered by hand so that the registry knows of
    // it.
    Target& target(const eng::Vec3& at) {
        eng::SceneObject& o = object("Target", at);
        eng::addCapsuleCollider(o, {.radius = 0.4f, .height = 1.8f, .center = {0, 0.9f, 0}});
        Target& t = o.addComponent<Target>();
        registry->RegisterNPC(t);
        return t;
    }

    eng::Vec3 eye() const { return player->cameraTransform->position(); }
    // Angle between the view direction and a point 1.2 m above the target's feet, which is inside
    // the capsule. Zero means the view is dead on that point.
    float degreesOffTarget(const Target& t) const {
        return eng::math::angle(player->cameraTransform->forward(),
                                t.transform().position() + eng::Vec3(0, 1.2f, 0) - eye());
    }
    // Height is left out, so a pickup or a player standing slightly above the floor does not add
    // to the distance.
    float flatDistance(const eng::Vec3& a, const eng::Vec3& b) const {
        return glm::distance(eng::Vec2(a.x, a.z), eng::Vec2(b.x, b.z));
    }

    AgentRegistry* registry = nullptr;
    FirstPersonPlayer* player = nullptr;
    eng::Ref<Autopilot> pilot_;
};

// Plays the same encounter once per skill and compares the rounds with each other, so that few
// absolute timings are fixed here.
TEST_F(AutopilotTest, ReactsAfterAHumanMomentThenAimsAndFiresTheBetterTheMoreSkilled) {
    struct Result {
        double firstShot = -1;
        float errorAfterASecond = 0;
    };
    std::vector<Result> results;
    // Loading this scene at the start of each round clears away the level, player and target of
    // the round before.
    engine.scenes().registerScene("Empty", [](eng::Scene&) {});
    for (AutopilotSkill skill : {AutopilotSkill::LOW, AutopilotSkill::MID, AutopilotSkill::HIGH}) {
        // Each round starts from the same seed, so a difference in the results comes from the
        // skill and not from luck.
        eng::Random::seed(3);
        engine.scenes().loadSceneNow("Empty");
        level(false);
        Target& enemy = target({5, 0, 2});  // 15 m off, 20 degrees to the right
        Autopilot& a = pilot(skill);
        // Without this frame a Fire1 still held from the round before could end the wait below at
        // once and give a first shot at 0 s.
        engine.frame();  // the last round's autopilot let go of the trigger
        const double start = eng::Time::time();
        Result r;
        ASSERT_TRUE(engine.runUntil([&] { return eng::Input::getKey("Fire1"); }, 5))
            << autopilotSkillName(skill);
        r.firstShot = eng::Time::time() - start;
        EXPECT_EQ(a.target(), &enemy);
        EXPECT_EQ(a.state(), Autopilot::State::Fight);
        // The second is counted from the first shot, not from the start of the round, so a slow
        // reaction does not also count as poor aim.
        engine.runFor(1);
        r.errorAfterASecond = degreesOffTarget(enemy);
        results.push_back(r);
    }
    // The results are in the order of the loop: 0 is LOW, 1 is MID and 2 is HIGH.
    EXPECT_GT(results[0].firstShot, results[1].firstShot);
    EXPECT_GT(results[1].firstShot, results[2].firstShot);
    EXPECT_GT(results[2].firstShot, 0.15) << "even the sharpest takes a moment";
    // At 15 m, 2.5 degrees is about 0.65 m to the side.
    EXPECT_LT(results[1].errorAfterASecond, 2.5f) << "a regular player holds the body at 15 m";
    EXPECT_LT(results[2].errorAfterASecond, results[0].errorAfterASecond);
}

// The player starts at z = -12 and the enemy stands at z = 10, with the wall across the straight
// line between them.
TEST_F(AutopilotTest, WalksThePathAroundAWallToAnEnemyItCannotSee) {
    level(true);
    Target& enemy = target({0, 0, 10});
    Autopilot& a = pilot(AutopilotSkill::MID);
    engine.runFor(0.5);
    EXPECT_EQ(a.state(), Autopilot::State::Roam) << "the minimap shows where to go, the wall hides it";
    ASSERT_TRUE(engine.runUntil([&] { return a.targetInSight(); }, 20));
    // The wall ends at x = 5 and x = -5. The absolute value accepts a way round either end.
    EXPECT_GT(std::abs(player->transform().position().x), 4.5f) << "it came round the wall's end";
    // They began 22 m apart, so being under 16 m shows that it also came closer.
    EXPECT_LT(flatDistance(player->transform().position(), enemy.transform().position()), 16);
}

TEST_F(AutopilotTest, ReloadsAnEmptyMagazineAndPutsTheStrongestLoadedGunInHand) {
    level(false);
    PlayerArsenal& arsenal = *player->arsenal();
    arsenal.GiveParticularWeapon(3);  // the pistol
    arsenal.GiveParticularWeapon(4);  // the assault rifle, the stronger
    Autopilot& a = pilot(AutopilotSkill::MID);
    // Waiting for the switch to finish as well means the steps below start with the rifle ready in
    // hand.
    ASSERT_TRUE(engine.runUntil([&] { return arsenal.currentWeapon == 4 && !arsenal.switching; }, 3))
        << "from the knife to the rifle";

    WeaponHandler& rifle = *arsenal.handlerOf(4);
    // Only the magazine is emptied. The spare rounds stay, so a reload is possible.
    rifle.bulletsLeft = 0;
    // The start of the reload is awaited first. Without it the next wait would succeed at once, as
    // reloading is still false before the autopilot acts.
    ASSERT_TRUE(engine.runUntil([&] { return rifle.reloading; }, 1));
    ASSERT_TRUE(engine.runUntil([&] { return !rifle.reloading; }, 5));
    EXPECT_EQ(rifle.bulletsLeft, rifle.bulletsPerClip);

    // With the spare rounds gone too there is nothing to reload from, which leaves only a change
    // of weapon.
    rifle.bulletsLeft = 0;
    rifle.ammo = 0;
    EXPECT_TRUE(engine.runUntil([&] { return arsenal.currentWeapon == 3 && !arsenal.switching; }, 3))
        << "a dry rifle is put away for the pistol";
    // No target was placed in this level, so there is nobody to fight or to look for.
    EXPECT_EQ(a.state(), Autopilot::State::Idle);
}

// An enemy stands on the same open floor, so healing has to win over going after it.
TEST_F(AutopilotTest, LowOnHealthItWalksToAHealthPickup) {
    level(false);
    target({15, 0, 15});
    // The pickup is 6 m to the side and 8 m ahead of the start, 10 m in a straight line.
    eng::SceneObject& pickup = object("Health", {-6, 0, -4});
    pickup.addComponent<HealthPickupMarker>();
    player->invulnerable = false;
    player->hitPoints = 30;
    Autopilot& a = pilot(AutopilotSkill::MID);
    engine.runFor(0.3);
    EXPECT_EQ(a.state(), Autopilot::State::Heal);
    EXPECT_TRUE(engine.runUntil(
        [&] { return flatDistance(player->transform().position(), pickup.transform().position()) < 0.8f; },
        10));
    // The test does the healing itself: it raises the health and takes the pickup out of the
    // level, then expects the autopilot to turn to something else.
    player->hitPoints = 90;
    pickup.setActive(false);
    engine.runFor(0.3);
    EXPECT_NE(a.state(), Autopilot::State::Heal);
}

TEST_F(AutopilotTest, OutOfRoundsItWalksPastTheEnemyToADroppedGunAndFightsAgainOnceItHasThem) {
    level(false);
    Target& enemy = target({0, 0, 6});
    PlayerArsenal& arsenal = *player->arsenal();
    arsenal.GiveParticularWeapon(3);  // the pistol, its only gun
    Autopilot& a = pilot(AutopilotSkill::MID);
    ASSERT_TRUE(engine.runUntil([&] { return arsenal.currentWeapon == 3 && !arsenal.switching; }, 3));
    WeaponHandler& pistol = *arsenal.handlerOf(3);
    // Magazine and spare rounds both go to zero, and with no second gun neither a reload nor a
    // switch can help.
    pistol.bulletsLeft = 0;
    pistol.ammo = 0;
    eng::SceneObject& drop = object("Dropped Gun", {-8, 0.3f, -6});
    // A trigger lets the player walk into the box instead of being stopped by it.
    eng::addBoxCollider(drop, {.size = {0.6f, 0.4f, 0.6f}, .isTrigger = true});
    drop.addComponent<WeaponDrop>().ammoAmount = 30;
    engine.runFor(0.3);
    EXPECT_EQ(a.state(), Autopilot::State::Resupply) << "an empty gun wins no fight";

    // The sum is tested because the rounds may sit in the spare ammo or already be in the
    // magazine.
    ASSERT_TRUE(engine.runUntil([&] { return pistol.ammo + pistol.bulletsLeft > 0; }, 10)) << "it walked in";
    EXPECT_TRUE(engine.runUntil([&] { return pistol.bulletsLeft > 0; }, 3)) << "and reloaded";
    EXPECT_TRUE(engine.runUntil([&] { return a.state() == Autopilot::State::Fight; }, 3));
    EXPECT_EQ(a.target(), &enemy);
}

TEST_F(AutopilotTest, PressesAPanelsOkayAMomentAfterItShowsEvenWhileTheGameIsPaused) {
    level(false);
    eng::SceneObject& canvas = object("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::SceneObject& okay = object("OkayButton");
    okay.transform().setParent(&canvas.transform());
    eng::Button& button = okay.addComponent<eng::Button>();
    object("Label").transform().setParent(&okay.transform());
    // The caption is a text on a child of the button, not on the button itself.
    okay.transform().child(0).gameObject().addComponent<eng::Text>().text = "Okay";
    int clicks = 0;
    button.onClick.addListener([&] {
        ++clicks;
        // Hiding the button after the click leaves nothing to press again, so the count can stay
        // at 1.
        okay.setActive(false);
    });
    button.interactable = false;
    Autopilot& a = pilot(AutopilotSkill::MID);
    // Scaled time stands still from here on, so the delay before the press has to run on real
    // time.
    eng::Time::setTimeScale(0);
    engine.runForRealTimeOnly(2);
    EXPECT_EQ(clicks, 0) << "a button it cannot press is left alone";

    button.interactable = true;
    // The press must fall between 0.5 and 1.5 real seconds after the button becomes usable. The
    // two seconds it spent disabled do not count towards that delay.
    engine.runForRealTimeOnly(0.5);
    EXPECT_EQ(clicks, 0) << "it reads the panel first";
    engine.runForRealTimeOnly(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(a.buttonsPressed(), 1);
}

// A video that never comes must not hold the game for good: the panel's other way out is
// taken once the first press has left the panel up.
TEST_F(AutopilotTest, APressThatLeavesItsPanelUpGivesWayToThePanelsOtherButton) {
    level(false);
    eng::SceneObject& panel = object("RefillPanel");
    panel.addComponent<eng::Canvas>();
    std::vector<std::string> pressed;
    // Adds a captioned button to the panel. The label and the flag are captured by value because
    // the click comes long after this call has returned.
    const auto button = [&](const char* label, bool closes) {
        eng::SceneObject& o = object(label);
        o.transform().setParent(&panel.transform());
        object("Label").transform().setParent(&o.transform());
        o.transform().child(0).gameObject().addComponent<eng::Text>().text = label;
        o.addComponent<eng::Button>().onClick.addListener([&pressed, &panel, label, closes] {
            pressed.emplace_back(label);
            if (closes) panel.setActive(false);
        });
    };
    // The button that closes the panel is added first, yet it is expected to be pressed second, so
    // the order of creation does not decide the choice.
    button("No Thanks", true);
    button("Refill Health (Video)", false);
    pilot(AutopilotSkill::MID);
    eng::Time::setTimeScale(0);
    engine.runForRealTimeOnly(5);
    // The whole list is compared, so a repeated press or one after the panel has closed would fail
    // too.
    EXPECT_EQ(pressed, (std::vector<std::string>{"Refill Health (Video)", "No Thanks"}));
}

// The seat makes the autopilots here, so pilot_ stays null and TearDown has nothing to release.
TEST_F(AutopilotTest, OnceSwitchedOnItSitsAtEveryNewPlayerUntilSwitchedOff) {
    level(false);
    AutopilotSeat& seat = AutopilotSeat::instance();
    seat.setSkill(AutopilotSkill::HIGH);
    seat.switchOn(input);
    Autopilot* first = seat.pilot();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->skill, AutopilotSkill::HIGH);

    // The next scene brings its own player rig, which makes it the new
    // FirstPersonPlayer::instance.
    engine.scenes().registerScene("Next", [this](eng::Scene& next) {
        source->instantiate("PlayerRig", &next.createObject("Level").transform());
    });
    ASSERT_TRUE(engine.scenes().loadSceneNow("Next"));
    // The seat gets two frames to notice the new player and put an autopilot on it.
    engine.runFrames(2);
    Autopilot* second = seat.pilot();
    ASSERT_NE(second, nullptr);
    // The first autopilot went with its scene, so its pointer is only compared and not followed.
    EXPECT_NE(second, first);
    EXPECT_EQ(&second->gameObject(), &FirstPersonPlayer::instance->gameObject());
    EXPECT_TRUE(second->enabled());

    // Switching off disables the autopilot but leaves the component in place, which is why it can
    // still be asked below.
    seat.switchOff();
    EXPECT_FALSE(second->enabled());
    engine.runFrames(2);
    EXPECT_FALSE(second->enabled()) << "switched off, it stays off";
}

}  // namespace
}  // namespace game
