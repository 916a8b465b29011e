// "DeadZone" as the wave mode plays it: the shipped scene, its recipe's wave section, the
// soldiers' deaths reaching their spawners, and the video offers.
#include "game/waves/wave_scene.h"

#include <gtest/gtest.h>

#include "engine/nav/nav.h"
#include "engine/ui/widgets.h"
#include "game/mission/mission_test_support.h"
#include "game/npc/ai.h"
#include "game/player/weapon_handler.h"
#include "game/npc/character_damage.h"
#include "game/mission/pickups_and_triggers.h"
#include "game/waves/game_manager.h"
#include "game/waves/wave_manager.h"

namespace game::mission_test {
namespace {

class WaveSceneTest : public MissionTest {
protected:
    void load(GameMode mode) {
        // The mode must be chosen before the scene loads, because ModeContentSwitch reads it while
        // waking.
        selectMode(mode);
        missionNumberOf(mode) = 1;
        // Catches what is logged during the load, so a failed load can show its first line. The
        // failed ASSERT then leaves only this helper; the calling test runs on.
        eng::LogCapture refusals;
        ASSERT_TRUE(engine.scenes().loadSceneNow("DeadZone"))
            << (refusals.lines().empty() ? "" : refusals.lines()[0].text);
        engine.frame();
        waves = eng::SceneObject::find("WaveMode") ? eng::SceneObject::find("WaveMode")->getComponent<WaveManager>()
                                                   : nullptr;
    }
    eng::SceneObject* find(const char* path) { return engine.scenes().activeScene().findByPath(path); }
    // Kills every soldier of the current wave as it appears, until the next wave is announced.
    void clearWave() {
        // Remembered up front, since a change from this number is what ends the wait.
        const int wave = waves->waveNumber;
        ASSERT_TRUE(engine.runUntil(
            [&] {
                // The condition does the killing itself: each check hits the soldiers alive at
                // that moment, so later spawns are caught by later checks. Empty references and
                // soldiers already dead are passed over, which keeps a falling soldier from being
                // hit twice.
                for (const auto& spawner : waves->NpcSpawners)
                    for (const auto& npc : spawner->SpawnedEnemies)
                        if (auto* health = npc ? npc->getComponent<CharacterDamage>() : nullptr; health && !health->isDead())
                            health->TakeDamage({.damage = 10000, .isPlayer = true});
                return waves->waveNumber != wave;
            },
            120));
    }
    WaveManager* waves = nullptr;
};

TEST_F(WaveSceneTest, TheWaveModeWakesTheWaveContentAloneWithTheShopWeaponInHand) {
    // Set before the load so the run starts with this shop choice. The shop and the arsenal number
    // weapons differently: shop weapon 1 is expected below as currentWeapon 3.
    store->state.weaponOwned = 0b11;
    store->state.currentWeapon = 1;
    load(GameMode::Waves);
    EXPECT_FALSE(find("/GamePlay")->activeInHierarchy());
    EXPECT_FALSE(find("/Levels")->activeInHierarchy());
    EXPECT_FALSE(GameModels::Instance) << "the story controller never woke";
    ASSERT_NE(waves, nullptr);
    EXPECT_TRUE(waves->isActiveAndEnabled());
    EXPECT_TRUE(GameManager::Instance);
    ASSERT_EQ(waves->NpcSpawners.size(), 4u);
    EXPECT_GE(waves->waves.size(), 10u);
    // Starts at 1 to compare each wave with the one before it; the totals must rise strictly, so
    // two equal waves fail.
    for (std::size_t w = 1; w < waves->waves.size(); ++w) {
        const auto total = [&](std::size_t i) {
            int sum = 0;
            for (int count : waves->waves[i].NpcCounts) sum += count;
            return sum;
        };
        EXPECT_GT(total(w), total(w - 1)) << "wave " << w + 1;
    }
    // Shows that the rig was moved to the recipe's spawn, with half a unit of slack for settling.
    EXPECT_NEAR(FirstPersonPlayer::instance->transform().position().z, -28, 0.5);
    EXPECT_TRUE(engine.system<eng::NavWorld>().hasMesh());

    // Long enough for the weapon to be in hand, yet still within the warm-up, when every spawner
    // must be paused.
    engine.runFor(2.5);
    EXPECT_EQ(PlayerArsenal::instance->currentWeapon, 3);
    EXPECT_TRUE(PlayerArsenal::instance->handlerOf(2)->haveWeapon);
    EXPECT_TRUE(find("/WaveMode/Canvas/WaveText")->activeSelf());
    EXPECT_EQ(find("/WaveMode/Canvas/WaveText")->getComponent<eng::Text>()->text, "Wave 1 - Enemies : 5");
    for (const auto& spawner : waves->NpcSpawners) EXPECT_TRUE(spawner->pauseSpawning);
}

TEST_F(WaveSceneTest, AStoryModeFindsTheSceneAsItsRecipeMadeIt) {
    load(GameMode::DeadZone);
    EXPECT_TRUE(GameModels::Instance);
    EXPECT_TRUE(find("/Levels/Level1")->activeInHierarchy());
    // Uses activeSelf, so the object's own flag is checked and a sleeping parent cannot make this
    // pass.
    EXPECT_FALSE(find("/DeathMatch")->activeSelf()) << "a later phase stays asleep";
    EXPECT_FALSE(find("/WaveMode")->activeInHierarchy());
    EXPECT_FALSE(find("/WaveArena")->activeInHierarchy());
    EXPECT_FALSE(GameManager::Instance);
}

// Each death reaches its spawner once, after the ragdoll has fallen and dropped its pickup;
// the soldier goes at the end of that frame. So the second wave comes.
TEST_F(WaveSceneTest, EverySoldiersDeathReachesItsSpawnerOnceAndTheNextWaveComes) {
    load(GameMode::Waves);
    ASSERT_NE(waves, nullptr);
    // Keeps the soldiers from ending the run while the test waits.
    FirstPersonPlayer::instance->invulnerable = true;
    // Cuts the warm-up to a tenth of a second so that spawning starts almost at once.
    waves->countDown = 0.1f;
    WaveSpawner* spawner = nullptr;
    ASSERT_TRUE(engine.runUntil(
        [&] {
            // There is no break, so the last spawner holding a soldier is the one used.
            for (const auto& s : waves->NpcSpawners)
                if (!s->SpawnedEnemies.empty()) spawner = s.get();
            return spawner != nullptr;
        },
        10));
    // A Ref, because it turns empty when the soldier is destroyed, which is checked below.
    eng::Ref<eng::SceneObject> npc = spawner->SpawnedEnemies[0];
    // A plain reference: it must not be used once the frame after the kill has removed the
    // soldier.
    CharacterDamage& health = *npc->getComponent<CharacterDamage>();
    engine.runFor(1);
    EXPECT_GT(npc->getComponent<AI>()->spawnTime, 0) << "the spawner started its spawning";

    // Copied before the kill, while the component still exists.
    const std::string pickup = health.ItemToPick + "(Clone)";
    health.TakeDamage({.damage = 10000, .isPlayer = true});
    EXPECT_TRUE(npc && !npc->destroyPending()) << "not in the middle of its death";
    EXPECT_EQ(waves->killedNpcs, 0);
    engine.frame();
    EXPECT_FALSE(npc);
    EXPECT_EQ(waves->killedNpcs, 1);
    EXPECT_NE(eng::SceneObject::find(pickup), nullptr) << "it fell and dropped first";
    // Ten more frames would reveal a death reported a second time.
    engine.runFrames(10);
    EXPECT_EQ(waves->killedNpcs, 1);

    clearWave();
    EXPECT_EQ(waves->waveNumber, 2);
    // The first wave has 5 soldiers: the one killed by hand and the four that clearWave finishes.
    EXPECT_EQ(waves->runKills, 5);
    EXPECT_TRUE(find("/WaveMode/Canvas/WaitPanel")->activeSelf());
}

// A video offer gives its reward only to a run that lives: after Home the reward is dropped
// with one line.
TEST_F(WaveSceneTest, TheVideoOffersRefillHealthOrGiveGrenadesWhileTheRunLives) {
    startAds();
    load(GameMode::Waves);
    GameManager& manager = *GameManager::Instance;
    FirstPersonPlayer& player = *FirstPersonPlayer::instance;
    // Waits for the rewarded ad to appear, then to close, and runs one more frame so the reward
    // can be delivered. Waiting for the close alone would pass at once, before the ad had opened.
    const auto watch = [&] {
        ASSERT_TRUE(engine.runUntil([&] { return network.showingFullScreen() == ads::Format::Rewarded; }, 15));
        ASSERT_TRUE(engine.runUntil([&] { return !network.showingFullScreen(); }, 15));
        engine.frame();
    };
    // Below the maximum, so a refill makes a visible difference.
    player.hitPoints = 120;
    manager.OnRefillHealthButton();
    manager.WatchHealthVideo();
    watch();
    EXPECT_EQ(player.hitPoints, player.maximumHitPoints);

    // Read beforehand, so the check measures the gain and not a fixed total.
    const int grenades = PlayerArsenal::instance->GetGrenadeAmount();
    manager.OnPlusButton();
    EXPECT_TRUE(manager.watchGrenadeVideoDialogue->activeSelf());
    manager.WatchGrenadeVideo();
    EXPECT_FALSE(manager.watchGrenadeVideoDialogue->activeSelf());
    watch();
    EXPECT_EQ(PlayerArsenal::instance->GetGrenadeAmount(), grenades + GameManager::kVideoGrenades);

    // A try-gun option: the weapon comes with the video's reward, in hand at once.
    eng::SceneObject& offer = *find("/WaveMode/Canvas/TryGunPanel");
    ASSERT_EQ(offer.transform().childCount(), 4);
    // The panel is opened by hand, so its closing by the option can be observed.
    offer.setActive(true);
    TryGunOption& option = *offer.transform().child(0).gameObject().getComponent<TryGunOption>();
    option.OnTryGunButton();
    EXPECT_FALSE(offer.activeSelf());
    watch();
    // Gives the weapon switch time to finish, as currentWeapon is checked afterwards.
    engine.runFor(1);
    EXPECT_EQ(PlayerArsenal::instance->currentWeapon, option.weaponSlot);

    // The ad has to last longer than the way back to the menu, so that the reward arrives when the
    // run's scene is already gone.
    network.config().adSeconds = 8;
    manager.WatchHealthVideo();
    ASSERT_TRUE(engine.runUntil([&] { return network.showingFullScreen() == ads::Format::Rewarded; }, 15));
    // `manager`, `player` and `option` belong to the scene being left and must not be used after
    // this.
    manager.OnHomeButton();
    ASSERT_TRUE(engine.runUntil([&] { return engine.scenes().activeScene().name() == "MainMenu"; }, 10));
    ASSERT_TRUE(engine.runUntil([&] { return !network.showingFullScreen(); }, 15));
    engine.frame();
    EXPECT_EQ(log.count("The health refill reward came after its wave run was gone; nothing to give"), 1);
}

// A soldier's grenade drop works where no mission controller runs.
TEST_F(WaveSceneTest, AGrenadeDropGivesItsGrenades) {
    load(GameMode::Waves);
    FirstPersonPlayer& player = *FirstPersonPlayer::instance;
    const int grenades = PlayerArsenal::instance->GetGrenadeAmount();
    // Dropped right where the player stands, so it is picked up without any movement.
    eng::SceneObject* drop = source->instantiate("PickupGrenade", player.transform().position(), eng::math::kIdentity);
    ASSERT_NE(drop, nullptr);
    engine.runFor(0.2);
    EXPECT_EQ(PlayerArsenal::instance->GetGrenadeAmount(), grenades + PickUpGun::kGrenades);
    // A used drop is switched off, not destroyed, so the pointer can still be read here.
    EXPECT_FALSE(drop->activeSelf());
}

// A full-screen ad covers the run as it covers a mission: the warm-up stands still under it.
TEST_F(WaveSceneTest, TheRunStandsStillUnderAFullScreenAd) {
    startAds();
    load(GameMode::Waves);
    engine.runFor(1);
    Ads_Calling_Helper::ShowInterstitialStart();
    ASSERT_TRUE(engine.runUntil([&] { return network.showingFullScreen().has_value(); }, 5));
    engine.frame();
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // Taken once time has stopped. It can then be compared exactly, since a halted countdown does
    // not drift even by rounding.
    const float countDown = waves->countDown;
    engine.runFor(3);
    EXPECT_EQ(waves->countDown, countDown);
    ASSERT_TRUE(engine.runUntil([&] { return !network.showingFullScreen().has_value(); }, 10));
    engine.frame();
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

}  // namespace
}  // namespace game::mission_test
