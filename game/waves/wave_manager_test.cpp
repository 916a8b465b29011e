/*
 * Plays waves through real spawners in a small engine scene and reads the outcome from the HUD
 * texts, the panels and the manager's counters. The fixture builds the chain that start() follows,
 * from main camera to controller to player to texts, and a list of six small waves. Tests shorten
 * warmupTime or set waveNumber to reach a given wave quickly, call clearWave to finish the one
 * under way, then run a frame so that the next is prepared. Settings that the first wave should
 * use must be made before the first frame.
 */
#include "game/waves/wave_manager.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"
#include "game/camera/camera_control.h"
#include "game/player/first_person_player.h"
#include "game/player/player_test_support.h"

namespace game {
namespace {

TEST(WarmupCountdownTextTest, CountsInWholeSecondsHalvesToEvenUntilTheWaveBegins) {
    // 29.5 and 28.5 lie halfway between whole numbers and go to the even neighbour, 30 and 28. The
    // last two rows show that the flags override the number, and that complete wins over begins.
    const struct {
        float seconds;
        bool begins, complete;
        const char* text;
    } cases[] = {
        {30, false, false, "Warmup Time : 30"}, {29.5f, false, false, "Warmup Time : 30"},
        {28.5f, false, false, "Warmup Time : 28"}, {0.4f, false, false, "Warmup Time : 0"},
        {-2.75f, false, false, "Warmup Time : -3"}, {-1, true, false, "INCOMING WAVE"},
        {5, true, true, "WAVE COMPLETE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WarmupCountdownText::textFor(c.seconds, c.begins, c.complete), c.text) << c.seconds;
}

// Two spawners, six waves of growing size, the player's four HUD texts and both panels.
class WaveManagerTest : public player_test::KitTest {
protected:
    WaveManagerTest() {
        eng::SceneObject& playerObj = object("Player");
        player = &playerObj.addComponent<FirstPersonPlayer>();
        player->waveUiObj = &hudText<WaveNumberText>("WaveText");
        player->waveUiObjShadow = &hudText<WaveNumberText>("WaveTextShadow");
        player->warmupUiObj = &hudText<WarmupCountdownText>("WarmupText");
        player->warmupUiObjShadow = &hudText<WarmupCountdownText>("WarmupTextShadow");
        // The manager finds the player through the main camera's controller.
        eng::SceneObject& camera = object("Main Camera");
        camera.setTag(eng::kMainCameraTag);
        camera.addComponent<eng::Camera>();
        // The controller is needed just for its playerObj link, so it is disabled and does no
        // camera work in these tests.
        camera.addComponent<CameraControl>().setEnabled(false);
        camera.getComponent<CameraControl>()->playerObj = &playerObj;

        eng::SceneObject& managerObj = object("WaveManager");
        manager = &managerObj.addComponent<WaveManager>();
        for (int i = 0; i < 2; ++i) {
            auto& spawner = object("Spawner" + std::to_string(i), {float(i) * 5, 0, 0}).addComponent<WaveSpawner>();
            // The spawner reports its losses to this object, which is how kills reach
            // SpawnedNpcGone.
            spawner.waveManager = &managerObj;
            manager->NpcSpawners.emplace_back(&spawner);
        }
        // Wave w has w + 1 soldiers: w from the first spawner and one from the second. Wave 1
        // therefore has 2 and wave 2 has 3, the numbers expected on the HUD below.
        for (int w = 1; w <= 6; ++w)
            manager->waves.push_back({{w, 1}, {2, 1}, {0.1f, 0.1f}, {"PlayerRig", "PlayerRig"}});
        manager->WaitPanel = &object("WaitPanel");
        manager->WaitPanel->setActive(false);
        manager->tryGunPanel = &object("TryGun");
        // Four children match the four offers of waves 3, 5, 7 and 9.
        for (int i = 0; i < 4; ++i) object("Option" + std::to_string(i)).transform().setParent(&manager->tryGunPanel->transform());
        manager->tryGunPanel->setActive(false);
    }

    template <class T>
    eng::SceneObject& hudText(const std::string& name) {
        eng::SceneObject& o = object(name);
        o.addComponent<eng::Text>();
        // The starting height of 40 is what the fade test compares with to see that the text has
        // sunk.
        o.addComponent<eng::RectLayout>().anchoredPosition = {0, 40};
        o.addComponent<T>();
        return o;
    }
    std::string text(const eng::Ref<eng::SceneObject>& o) const { return o->getComponent<eng::Text>()->text; }
    WaveSpawner& spawner(int i) const { return *manager->NpcSpawners[i]; }
    // Every soldier of the current wave, spawned and then killed through its spawner.
    void clearWave() {
        const int cleared = manager->runWavesCompleted;
        // Waits out any countdown as well, removing at most one soldier per spawner in a frame.
        // The limit of 2000 frames keeps a wave that is not released from hanging the test, and a
        // short warmupTime keeps the wait well within it.
        for (int guard = 0; guard < 2000 && manager->runWavesCompleted == cleared; ++guard) {
            engine.frame();
            for (auto& s : manager->NpcSpawners)
                if (!s->SpawnedEnemies.empty()) s->UnregisterSpawnedNPC(s->SpawnedEnemies[0].get());
        }
        // A failed ASSERT leaves just this helper and the calling test goes on, so the message
        // prints the state that explains why the wave stuck.
        ASSERT_GT(manager->runWavesCompleted, cleared)
            << manager->countDown << " " << manager->killedNpcs << "/" << manager->NpcsToSpawn << " "
            << spawner(0).spawnedNpcAmt << " " << spawner(0).pauseSpawning << " " << eng::Time::timeScale();
    }
    bool optionShown(int i) const { return manager->tryGunPanel->transform().child(i).gameObject().activeSelf(); }

    FirstPersonPlayer* player = nullptr;
    WaveManager* manager = nullptr;
};

TEST_F(WaveManagerTest, FirstWaveCountsDownAtOnceThenReleasesAndFades) {
    engine.runFrames(2);  // the enemy count follows at the physics step
    EXPECT_EQ(text(player->waveUiObj), "Wave 1 - Enemies : 2");
    EXPECT_EQ(text(player->warmupUiObjShadow), "Warmup Time : 30");
    EXPECT_TRUE(spawner(0).pauseSpawning && spawner(1).pauseSpawning);
    EXPECT_FALSE(manager->WaitPanel->activeSelf());

    engine.runFor(10);
    EXPECT_NEAR(manager->countDown, 20, 0.05);
    EXPECT_EQ(text(player->warmupUiObj), "Warmup Time : 20");

    // About 30.1 seconds have now been counted, past the release at 30 but short of the fade at
    // 32.75, so the start message is still up.
    engine.runFor(20.1);  // no start sound is set: the wave is released all the same
    EXPECT_FALSE(spawner(0).pauseSpawning || spawner(1).pauseSpawning);
    EXPECT_EQ(text(player->warmupUiObj), "INCOMING WAVE");

    // The fade runs from about 32.75 to 33.75 seconds and this wait ends after 34, so it is
    // finished.
    engine.runFor(4);  // faded from -2.75: the texts are off and have sunk
    const auto* widget = player->warmupUiObj->getComponent<eng::Text>();
    EXPECT_FALSE(widget->enabled());
    EXPECT_LE(widget->color.a, 0);
    EXPECT_LT(player->warmupUiObj->getComponent<eng::RectLayout>()->anchoredPosition.y, 40);
}

TEST_F(WaveManagerTest, ClearedWaveAnnouncesTheNextWithWaitPanelAndBulletTime) {
    // prepareWave copies warmupTime into countDown, so the shorter time must be set before the
    // first frame.
    manager->warmupTime = 2;
    engine.frame();
    clearWave();
    engine.frame();
    EXPECT_EQ(manager->waveNumber, 2);
    EXPECT_EQ(text(player->waveUiObj), "Wave 2 - Enemies : 3");
    EXPECT_TRUE(manager->WaitPanel->activeSelf());
    EXPECT_TRUE(player->bulletTimeActive);  // without an announce sound too
    EXPECT_EQ(manager->runWavesCompleted, 1);
    EXPECT_EQ(manager->runKills, 2);

    engine.runFor(2.5);  // later waves hold the count for 3 s (of slowed time)
    // Equality is expected because the hold leaves countDown untouched; a hold that ended early
    // would already have taken time off the 2 seconds.
    EXPECT_FLOAT_EQ(manager->countDown, 2);
    engine.runFor(3);
    EXPECT_LT(manager->countDown, 2);
}

// A wave cleared just after the fade began: the new wave stops the old fade, so its own
// countdown stays shown; kills reported after the clear start no second routine.
TEST_F(WaveManagerTest, AWaveClearedDuringTheFadeKeepsItsCountdownShown) {
    manager->warmupTime = 0.5f;
    // With a warm-up of 0.5 the fade starts at 0.5 + 2.75 = 3.25 seconds and takes about one more,
    // so 3.4 falls inside it.
    engine.runFor(3.4);  // released, and the fade is under way
    const auto* widget = player->warmupUiObj->getComponent<eng::Text>();
    ASSERT_LT(widget->color.a, 1);
    clearWave();
    manager->SpawnedNpcGone(spawner(0));  // a late report of the cleared wave
    EXPECT_EQ(manager->runWavesCompleted, 1);
    engine.runFor(1.5);
    EXPECT_EQ(manager->waveNumber, 2);
    EXPECT_TRUE(widget->enabled());
    // prepareWave sets alpha to 1 and the countdown does not change it, so a lower value would
    // mean that the old fade is still running.
    EXPECT_EQ(widget->color.a, 1);
}

TEST_F(WaveManagerTest, TheFadeHidesAnOfferStillShowing) {
    manager->warmupTime = 0.5f;
    // prepareWave moves on by one, so the first wave prepared is 3, which has an offer.
    manager->waveNumber = 2;
    engine.frame();
    ASSERT_TRUE(manager->tryGunPanel->activeSelf());
    ASSERT_TRUE(engine.runUntil([&] { return manager->countDown <= -2.75f; }, 20));  // the fade begins
    EXPECT_TRUE(manager->tryGunPanel->activeSelf());
    // The fade closes the panel in the same step in which alpha reaches 0, so no further frame is
    // needed before the check.
    ASSERT_TRUE(engine.runUntil([&] { return manager->tempColor.a <= 0; }, 10));
    EXPECT_FALSE(manager->tryGunPanel->activeSelf());
}

TEST_F(WaveManagerTest, WithoutTheCameraControllerItLogsOnceAndStops) {
    // With the camera object inactive, findHud gets no controller and start disables the manager.
    eng::SceneObject::find("Main Camera")->setActive(false);
    eng::LogCapture log;
    engine.runFrames(5);
    EXPECT_EQ(log.count("finds no camera controller on the main camera; the waves do not run."), 1);
    EXPECT_FALSE(manager->enabled());
}

TEST_F(WaveManagerTest, TryGunOfferPicksItsOptionOncePerWave) {
    const struct {
        int previous, wave, option;
        bool wrapped;
    } cases[] = {{2, 3, 0, false}, {4, 5, 1, false}, {6, 5, 1, true}};
    manager->warmupTime = 0.5f;
    engine.frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        // Changes just the number that prepareWave steps on from; the soldiers being cleared still
        // belong to the wave already under way. Starting from 6, the last wave, the number wraps
        // to 5, whose option is (5 - 3) / 2 = 1.
        manager->waveNumber = c.previous;
        clearWave();
        engine.frame();
        EXPECT_EQ(manager->waveNumber, c.wave);
        EXPECT_TRUE(manager->WaitPanel->activeSelf());
        ASSERT_TRUE(manager->tryGunPanel->activeSelf());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(optionShown(i), i == c.option) << i;

        manager->tryGunPanel->setActive(false);  // the player closes the offer
        // The countdown loop keeps running in these frames. An offer chosen there instead of in
        // prepareWave would open again.
        engine.runFrames(5);
        EXPECT_FALSE(manager->tryGunPanel->activeSelf());
    }
}

// Past wave 9 the offer still shows in odd waves, with whatever options the player last saw.
TEST_F(WaveManagerTest, AnOddWavePastNineShowsTheOfferWithTheOptionsLeftAsTheyWere) {
    const WaveComposition last = manager->waves.back();
    // Twelve waves let the numbers 8 and 10 step on to 9 and 11; with six they would lie past the
    // end and restart at wave 1.
    manager->waves.resize(12, last);
    manager->warmupTime = 0.5f;
    engine.frame();
    manager->waveNumber = 8;
    clearWave();
    engine.frame();
    ASSERT_EQ(manager->waveNumber, 9);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(optionShown(i), i == 3) << i;

    manager->tryGunPanel->setActive(false);
    // Option 3 is still on from wave 9, so two options are now shown. The selection code leaves no
    // more than one on, so finding both again at wave 11 proves that it did not run.
    manager->tryGunPanel->transform().child(1).gameObject().setActive(true);
    manager->waveNumber = 10;
    clearWave();
    engine.frame();
    ASSERT_EQ(manager->waveNumber, 11);
    EXPECT_TRUE(manager->tryGunPanel->activeSelf());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(optionShown(i), i == 1 || i == 3) << i;
}

TEST_F(WaveManagerTest, GameOverStopsTheRun) {
    manager->warmupTime = 2;
    // Starting at wave 3 puts up both the wait panel and the offer, giving stopRun something to
    // hide.
    manager->waveNumber = 2;
    engine.frame();
    ASSERT_TRUE(manager->tryGunPanel->activeSelf());
    manager->stopRun();
    const float left = manager->countDown;
    // Ten seconds exceed the 3-second hold plus the 2-second warm-up, so a routine still alive
    // would have released the spawners. They also exceed textDelay's two seconds, so the warm-up
    // texts found hidden below show that it respected runOver.
    engine.runFor(10);
    EXPECT_FLOAT_EQ(manager->countDown, left);
    EXPECT_TRUE(spawner(0).pauseSpawning && spawner(1).pauseSpawning);
    EXPECT_TRUE(spawner(0).SpawnedEnemies.empty());
    EXPECT_FALSE(manager->tryGunPanel->activeSelf() || manager->WaitPanel->activeSelf());
    EXPECT_FALSE(manager->WarmupText->gameObject().activeSelf() ||
                 manager->WarmupTextShadow->gameObject().activeSelf());
    manager->SpawnedNpcGone(spawner(0));
    EXPECT_EQ(manager->runKills, 0);
}

TEST_F(WaveManagerTest, RefusesWavesItWouldReadPastOrNeverClear) {
    // Each entry damages one thing in a valid list: four waves where five are needed, one delay
    // for two spawners, a wave with both counts at 0, and an empty template for a spawner that has
    // a soldier.
    const struct {
        const char* why;
        void (*spoil)(WaveManager&);
    } cases[] = {
        {"at least 5 waves", [](WaveManager& m) { m.waves.resize(4); }},
        {"fewer spawners", [](WaveManager& m) { m.waves[2].NpcDelay.pop_back(); }},
        {"no soldiers", [](WaveManager& m) { m.waves[1].NpcCounts = {0, 0}; }},
        {"no load or template", [](WaveManager& m) { m.waves[3].NpcTypes[1].clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WaveManager& fresh = object("Refused").addComponent<WaveManager>();
        fresh.NpcSpawners = manager->NpcSpawners;
        // The waves are copied, so the damage stays with this manager and the next case starts
        // from a valid list. start runs in the frame below, after the damage is done.
        fresh.waves = manager->waves;
        c.spoil(fresh);
        eng::LogCapture log;
        engine.frame();
        EXPECT_FALSE(fresh.enabled());
        EXPECT_TRUE(log.contains(c.why));
    }
}

}  // namespace
}  // namespace game
