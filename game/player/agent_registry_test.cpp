/*
 * Checks the registry's choice of target by placing agents and a player along the z axis and
 * changing one condition between queries. The last two tests follow a hit onward: from an agent's
 * weapon to its victim, and from a hit zone to the component on the parent object.
 */
#include "game/player/agent_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/player/agent_weapon.h"
#include "game/player/hit_zone.h"
#include "game/player/player_test_support.h"
#include "game/player/player_walker.h"

namespace game {
namespace {

using player_test::DamageRecorder;

// Answers the query from plain fields, so a test can flip one condition at a time. The sneak
// modifier keeps its default of 0.4, on which the detection distances below depend.
class TestAgent : public RegisteredAgent {
public:
    int faction = 2;
    bool heard = false, hunts = false, lost = false;
    eng::Vec3 aim{0, 0, 0};
    int agentFaction() const override { return faction; }
    float agentEyeHeight() const override { return 1.5f; }
    bool agentHeardPlayer() const override { return heard; }
    bool agentHuntsPlayer() const override { return hunts; }
    bool agentLostAgentTarget() const override { return lost; }
    eng::Vec3 agentAimPoint() const override { return aim; }
};

class RegistryTest : public player_test::KitTest {
protected:
    // The registry comes first because agent() registers with it. The caller is listed as well, so
    // every query also has to pass over the caller itself.
    RegistryTest() {
        registry = &object(AgentRegistry::kObjectName).addComponent<AgentRegistry>();
        me = &agent("Me", 2, {0, 0, 0});
    }
    TestAgent& agent(const std::string& name, int faction, const eng::Vec3& at) {
        TestAgent& a = object(name, at).addComponent<TestAgent>();
        a.faction = faction;
        registry->RegisterNPC(a);
        return a;
    }
    // The registry is not told about this object; its next query finds it by the tag.
    void placePlayer(const eng::Vec3& at) {
        eng::SceneObject& p = object("Player", at);
        p.setTag("Player");
        walker = &p.addComponent<PlayerWalker>();
    }
    ClosestTarget query(float range = 30) {
        return registry->FindClosestTarget(me->gameObject(), *me, me->transform().position(), range,
                                           me->faction);
    }
    AgentRegistry* registry = nullptr;
    TestAgent* me = nullptr;
    PlayerWalker* walker = nullptr;
};

TEST(AgentFactions, EachFactionFightsTheOtherTwo) {
    // Character b of row a is 1 when a fights b. The zeros on the diagonal say that no faction
    // fights itself.
    const std::string expected[] = {"011", "101", "110"};  // rows: faction 1, 2, 3
    for (int a = 1; a <= 3; ++a) {
        std::string row;
        for (int b = 1; b <= 3; ++b) row += AgentRegistry::hostile(a, b) ? '1' : '0';
        EXPECT_EQ(row, expected[a - 1]) << "faction " << a;
    }
}

TEST_F(RegistryTest, TheNearestHostileAgentInRangeIsChosen) {
    // Only the caller is listed so far, so nothing is chosen and the distance keeps its infinite
    // start value.
    EXPECT_EQ(query().kind, ClosestTarget::Kind::None);
    EXPECT_TRUE(std::isinf(query().agentDistance));
    agent("Ally", 2, {0, 0, 3});  // same faction
    TestAgent& far = agent("Far", 1, {0, 0, 20});
    // Listed after Far and still chosen, 12 m against 20 m, so the order of registration does not
    // decide.
    TestAgent& near = agent("Near", 3, {0, 0, 12});
    agent("Beyond", 1, {0, 0, 40});  // out of range
    ClosestTarget t = query();
    ASSERT_EQ(t.kind, ClosestTarget::Kind::Agent);
    EXPECT_EQ(t.agent.get(), &near);
    EXPECT_FLOAT_EQ(t.agentDistance, 12);
    registry->UnregisterNPC(near);
    EXPECT_EQ(query().agent.get(), &far);
    // Far is destroyed without being unregistered, so its empty entry stays in the list and the
    // query has to skip it. The others left are an ally and an agent at 40 m, beyond the range of
    // 30.
    eng::destroy(&far.gameObject());
    engine.frame();
    EXPECT_EQ(query().kind, ClosestTarget::Kind::None);  // a destroyed agent is never handed out
}

TEST_F(RegistryTest, ThePlayerIsTakenWhenNearerThanAgentsAndWithinDetection) {
    placePlayer({0, 0, 10});
    agent("Enemy", 1, {0, 0, 15});
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Player);

    walker->crouched = true;  // 30 × 0.4 = 12 m: still seen at 10
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Player);
    walker->crouched = false;
    walker->prone = true;  // 30 × 0.4 × 0.75 = 9 m: not at 10
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Agent);
    me->heard = true;  // a player heard is detected at the full range
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Player);
    me->heard = false;
    walker->prone = false;

    // At 5 m this agent beats the player at 10 m, although the player is well within detection.
    TestAgent& closer = agent("Closer", 1, {0, 0, 5});
    EXPECT_EQ(query().agent.get(), &closer);
    me->lost = true;  // the agent it cannot see gives way to the player in range
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Player);
    me->lost = false;

    me->faction = 1;  // a friendly never picks the player by itself
    // With the caller in faction 1, Enemy and Closer are now allies, so a faction 2 agent is
    // needed as a target. It is chosen at 25 m although the player stands at 10 m.
    agent("Hostile", 2, {0, 0, 25});
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Agent);
    me->hunts = true;
    EXPECT_EQ(query().kind, ClosestTarget::Kind::Player);
}

TEST_F(RegistryTest, AnAgentsShotHitsWhatItAimsAtAsTheAgentsNotThePlayers) {
    ground();
    AgentWeapon& gun = me->gameObject().addComponent<AgentWeapon>();
    // Without scatter the ray goes exactly to the aim point, so the hit does not depend on random
    // numbers.
    gun.inaccuracy = 0;
    box("OwnArm", {0.3f, 1.5f, 0.3f}, {0.2f, 0.2f, 0.6f}).transform().setParent(&me->transform());
    // Placed at the agent's eye height of 1.5 m. The weapon has no muzzle set, so its ray starts
    // at the eye point and runs level for 8 m.
    DamageRecorder& victim = target("Victim", {0, 1.5f, 8});
    me->aim = {0, 1.5f, 8};
    gun.Fire();
    ASSERT_EQ(victim.hits.size(), 1u);
    EXPECT_FALSE(victim.hits[0].isPlayer);
    EXPECT_FLOAT_EQ(victim.hits[0].damage, gun.damage);
    EXPECT_EQ(victim.hits[0].attacker.get(), &me->transform());
    // A disabled weapon returns before casting a ray, so the count of hits stays at one.
    gun.setEnabled(false);
    gun.Fire();
    EXPECT_EQ(victim.hits.size(), 1u);
}

TEST_F(RegistryTest, AHitZonePassesTheScaledHitOnWithTheFlagItReceived) {
    eng::SceneObject& soldier = object("Soldier");
    // The recorder sits on the parent while the zone sits on the head, so a recorded hit proves
    // that the zone passed it up.
    DamageRecorder& health = soldier.addComponent<DamageRecorder>();
    eng::SceneObject& head = box("Head", {0, 1.7f, 0}, {0.3f, 0.3f, 0.3f}).gameObject();
    head.transform().setParent(&soldier.transform());
    HitZone& zone = head.addComponent<HitZone>();
    zone.damageMultiplier = 3;
    zone.isHead = true;
    zone.headshotSlowMotion = 0;

    // With the multiplier of 3, 10 becomes 30 and 5 becomes 15. The two hits differ in isPlayer to
    // show that neither value is forced.
    zone.TakeDamage({.damage = 10, .isPlayer = false});
    zone.TakeDamage({.damage = 5, .isPlayer = true});
    ASSERT_EQ(health.hits.size(), 2u);
    EXPECT_FLOAT_EQ(health.hits[0].damage, 30);
    EXPECT_FALSE(health.hits[0].isPlayer);
    EXPECT_FLOAT_EQ(health.hits[1].damage, 15);
    EXPECT_TRUE(health.hits[1].isPlayer);
    // The hit sent in sets no body force, so the recorded value has to come from the zone.
    EXPECT_FLOAT_EQ(health.hits[1].bodyForce, zone.bodyForce);
}

}  // namespace
}  // namespace game
