// The agent's life: set-up again and again, the spawn chance, commands, the halt.
#include "game/npc/ai.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/npc/npc_test_support.h"

namespace game::npctest {
namespace {

class AgentTest : public NpcTest {
protected:
    void SetUp() override {
        floor();
        bake();
    }
    static int sourcesOn(const eng::SceneObject& o) {
        return static_cast<int>(o.getComponents<eng::AudioSource>().size());
    }
    static std::size_t routines() { return eng::Engine::current().routines().runningCount(); }
    // A soldier whose model is a child, so it runs the yaw routine as well.
    AI& modelled(SoldierDef def) {
        auto configure = def.configure;
        def.configure = [configure](AI& ai, CharacterDamage& d) {
            eng::SceneObject& model = object("Model");
            model.transform().setParent(&ai.transform(), false);
            ai.objectWithAnims = &model.transform();
            if (configure) configure(ai, d);
        };
        return soldier(def);
    }
};

TEST_F(AgentTest, EnablingAgainStartsNoSecondStepOrYawAndClearsWhatAStopLeft) {
    AI& ai = modelled({});
    runSeconds(1);
    const std::size_t settled = routines();  // steps, yaw and the watch
    EXPECT_EQ(sourcesOn(ai.gameObject()), 2);
    for (int i = 0; i < 3; ++i) {
        // Stopped in the middle of a shot and a turn.
        ai.attackFinished = false;
        ai.turning = true;
        ai.cancelRotate = true;
        ai.setEnabled(false);
        ai.setEnabled(true);
        EXPECT_TRUE(ai.attackFinished);
        EXPECT_FALSE(ai.turning);
        EXPECT_FALSE(ai.cancelRotate);
        runSeconds(0.5);
    }
    EXPECT_EQ(routines(), settled);
    EXPECT_EQ(sourcesOn(ai.gameObject()), 2);

    // A hunt starts the spawning routine again from a pass: still one of each.
    ai.huntPlayer = true;
    runSeconds(1);
    ai.huntPlayer = false;
    EXPECT_LE(routines(), settled);
}

TEST_F(AgentTest, ASpawnedAgentWaitsForItsSpawnerAndSpawningTwiceDoublesNothing) {
    AI& ai = modelled({.configure = [](AI& a, CharacterDamage&) { a.spawned = true; }});
    runSeconds(0.5);
    EXPECT_EQ(ai.spawnTime, 0) << "the spawner has not called yet";
    const std::size_t before = routines();
    ai.startRoutine(ai.SpawnNPC());
    runSeconds(0.5);
    const std::size_t once = routines();
    EXPECT_EQ(once, before + 3);  // steps, yaw and the watch
    ai.startRoutine(ai.SpawnNPC());
    runSeconds(0.5);
    EXPECT_EQ(routines(), once) << "the watch is replaced; the steps and the yaw stay single";
}

TEST_F(AgentTest, TheSpawnChanceRemovesAnEnemyAndItsPlaceInTheLevelBeforeAnyFirstFrame) {
    LevelModel& record = level(3);
    struct Case {
        const char* tag;
        float chance;
        bool stays;
        int total;  // the level's enemy total afterwards
    } cases[] = {
        {CharacterDamage::kEnemyTag, 1, true, 3},  // a draw of exactly 1 is not above 1
        {CharacterDamage::kEnemyTag, 0, false, 2},
        {"Flesh", 0, false, 2},  // a civilian is no enemy of the level
    };
    for (const Case& c : cases) {
        AI& ai = soldier(
            {.tag = c.tag, .configure = [&](AI& a, CharacterDamage&) { a.randomSpawnChance = c.chance; }});
        EXPECT_EQ(record.totalEmenies, c.total) << c.tag << " " << c.chance;
        eng::Ref<AI> kept = &ai;
        engine.frame();
        EXPECT_EQ(bool(kept), c.stays);
        EXPECT_EQ(registry.liveNpcs().size(), c.stays ? 1u : 0u);
        if (kept) eng::destroy(&ai.gameObject());
        engine.frame();
    }
}

TEST_F(AgentTest, CommandsToggleOncePerHalfSecondSpeakTheLineThatIsSetAndTellTheJoke) {
    const eng::AudioClip* follow = &eng::AudioClipTable::current().add("follow-me", 0.5f);
    const eng::AudioClip* stay = &eng::AudioClipTable::current().add("stay-here", 0.5f);
    const eng::AudioClip* joke = &eng::AudioClipTable::current().add("joke", 1);
    Player player = makePlayer({0, 0, 3});
    AI& ai = soldier({.tag = "Flesh", .faction = 1, .configure = [&](AI& a, CharacterDamage&) {
                          a.followOnUse = true;
                          a.followFx2 = follow;  // only the second of each pair is set
                          a.stayFx1 = stay;
                          a.jokeFx = joke;
                      }});
    runSeconds(1);
    auto& mixer = eng::AudioMixer::instance();
    ai.CommandNPC();
    ai.CommandNPC();
    EXPECT_TRUE(ai.followPlayer) << "two commands in one moment are one";
    EXPECT_EQ(mixer.playCount("follow-me"), 1);
    runSeconds(0.6);
    ai.CommandNPC();
    EXPECT_FALSE(ai.followPlayer);
    EXPECT_EQ(mixer.playCount("stay-here"), 1);

    // 33 rapid commands are tolerated; the 34th tells the joke.
    runSeconds(1);
    for (int i = 0; i < 33; ++i) {
        ai.CommandNPC();
        engine.frame();
    }
    EXPECT_EQ(mixer.playCount("joke"), 0);
    ai.CommandNPC();
    EXPECT_EQ(mixer.playCount("joke"), 1);
    EXPECT_EQ(ai.jokeCount, 0);
    (void)player;
}

TEST_F(AgentTest, ChangingFactionForgetsTheTargetAndItsAgent) {
    AI& a = soldier({.name = "A"});
    AI& b = soldier({.name = "B", .faction = 1});
    runSeconds(0.5);
    a.TargetAIComponent = &b;
    a.target = &b.transform();
    a.ChangeFaction(1);
    EXPECT_EQ(a.factionNum, 1);
    EXPECT_FALSE(a.target);
    EXPECT_FALSE(a.TargetAIComponent);
}

TEST_F(AgentTest, AHaltedAgentStopsFightingAndEnablingStartsItAgain) {
    Player player = makePlayer({0, 0, 8});
    AI& ai = soldier({});
    ASSERT_TRUE(runUntil([&] { return ai.attackTime > now(); }, 5)) << "it fights the player in the open";
    AI::HaltAll();
    EXPECT_FALSE(ai.enabled());
    EXPECT_FALSE(ai.NPCAttackComponent->enabled());
    EXPECT_TRUE(ai.agent->isStopped);
    EXPECT_EQ(ai.AnimatorComponent->getInteger(AI::kAnimStateParameter), kAnimIdle);
    const float lastShot = ai.NPCAttackComponent->lastFireTime;
    runSeconds(4);
    EXPECT_EQ(ai.NPCAttackComponent->lastFireTime, lastShot);
    ai.setEnabled(true);
    EXPECT_TRUE(runUntil([&] { return ai.NPCAttackComponent->lastFireTime > lastShot; }, 5));
    (void)player;
}

TEST_F(AgentTest, APassThatWaitsAFrameClearsTheFirstPassFlag) {
    AI& ai = soldier({.tag = "Flesh", .faction = 1});
    runSeconds(1);
    // At its post, a flag left set would make every pass come a frame after the last.
    ai.animInit = true;
    ai.animInitialized = true;
    runSeconds(0.4);
    EXPECT_FALSE(ai.animInit);
}

}  // namespace
}  // namespace game::npctest
