/*
 * Plays the bonuses through the fixture's ad network: a button handler asks for a video, the
 * network shows it, and the reward action changes gold, health, weapon or panels. The ads are
 * started before the mission opens, and openAndPlay() also lets the first interstitial pass so
 * that it does not mix with the ad under test. Tests steer the network through its config, which
 * decides whether an ad is available, whether it is watched to the end and how long it lasts. Two
 * tests call AssignReward() directly, because the win flag it reads is cleared within a frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/audio/audio.h"
#include "game/mission/mission_test_support.h"
#include "game/player/weapon_handler.h"

namespace game::mission_test {
namespace {

class BonusTest : public MissionTest {
protected:
    // Starts the ads, opens a mission and plays it, past Okay's interstitial.
    void openAndPlay() {
        startAds();
        openCityOfDeath();
        play();
        // Both waits have a limit, so an interstitial that never comes or never closes is reported
        // here and not as a puzzling failure later on.
        ASSERT_TRUE(engine.runUntil([&] { return network.showingFullScreen() == ads::Format::Interstitial; }, 5));
        ASSERT_TRUE(engine.runUntil([&] { return !network.showingFullScreen(); }, 15));
        engine.frame();
    }
    // False during an interstitial as well as when nothing is on screen.
    bool rewardedShowing() { return network.showingFullScreen() == ads::Format::Rewarded; }
    // Until the rewarded ad has come and gone (Okay's interstitial may come first).
    void watchTheVideo() {
        ASSERT_TRUE(engine.runUntil([&] { return rewardedShowing(); }, 15));
        ASSERT_TRUE(engine.runUntil([&] { return !rewardedShowing(); }, 15));
        // One more frame after the video closes, before the caller looks at what the reward did.
        engine.frame();
    }
    // Leaves the network without a rewarded ad to offer, so a request fails before anything is
    // shown.
    void noFill() { network.config().of(ads::Format::Rewarded).fill = false; }
};

TEST_F(BonusTest, TheCashBonusIsTwoHundredWhileNoWinIsArmed) {
    openAndPlay();
    mission->OnWatchVideoButton();
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_TRUE(eng::AudioListener::paused());
    watchTheVideo();
    EXPECT_EQ(gold(), GamePlayController::kCashBonus);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    // Without an armed win, AssignReward() pays and returns before it reaches the end panel's
    // texts and button, so the button stays.
    EXPECT_TRUE(mission->doubleRewardButton->gameObject().activeSelf());
}

TEST_F(BonusTest, TheCashBonusOnTheLargestBalanceKeepsIt) {
    openAndPlay();
    // Adding 200 to 2147483647 would wrap to a negative balance; addCash() has to hold it at the
    // limit.
    store->state.gold = std::numeric_limits<std::int32_t>::max();
    mission->OnWatchVideoButton();
    watchTheVideo();
    EXPECT_EQ(gold(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(BonusTest, TheCashBonusPaysTheRewardAgainWhileALaterDeathHasArmedTheFlag) {
    openAndPlay();
    // The two calls add up to a reward of 300. The win check pays it once within 1.1 s, and
    // AssignReward() pays the same 300 again, which makes 600.
    mission->CalculateReward(150);
    mission->CalculateReward(150);
    mission->isGameWin = true;
    engine.runFor(1.1);
    ASSERT_EQ(gold(), 300);
    // The win check clears the flag in the frame after any arming, so the reward lands in
    // that same frame here.
    mission->isGameWin = true;
    mission->AssignReward();
    EXPECT_EQ(gold(), 600);
    EXPECT_EQ(mission->rewardText->text, "$300");
    EXPECT_EQ(mission->totalCoinsText->text, "$600");
    EXPECT_FALSE(mission->doubleRewardButton->gameObject().activeSelf());
    // bonusText() runs up to its first wait as soon as it is started, so the text shows without
    // another frame.
    EXPECT_TRUE(mission->doubleRewardText->gameObject().activeSelf());
}

// The doubled reward near the top of a 32-bit purse stops at the limit instead of wrapping.
TEST_F(BonusTest, TheDoubledRewardOnALargeBalanceStopsAtTheLimit) {
    openAndPlay();
    mission->CalculateReward(300);
    // Leaves room for 100 while the reward is 300, so a plain sum would pass the limit by 200.
    store->state.gold = std::numeric_limits<std::int32_t>::max() - 100;
    mission->isGameWin = true;
    mission->AssignReward();
    EXPECT_EQ(gold(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(BonusTest, ARefusedOrFailedVideoGivesNothingAndLeavesTheGamePaused) {
    // The first round shows a video that is not watched to its end; the second has no video to
    // show. Both must end alike.
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        openAndPlay();
        network.config().watchToEnd = false;
        if (!fill) noFill();
        // Low enough for the refill prompt to open in the next frame.
        player->hitPoints = 150;
        engine.frame();
        ASSERT_TRUE(shows(mission->refillHealthPanel));
        mission->OnRefillHealthWatchVideoButton();
        mission->OnWatchVideoButton();
        // Real time, because OnWatchVideoButton() has set the scale to 0. It also paused the
        // listener, and with no reward action run, nothing has brought either back.
        engine.runForRealTimeOnly(8);
        EXPECT_EQ(gold(), 0);
        EXPECT_EQ(player->hitPoints, 150);
        EXPECT_TRUE(shows(mission->refillHealthPanel));
        EXPECT_EQ(eng::Time::timeScale(), 0);
        EXPECT_TRUE(eng::AudioListener::paused());
        // Back to the default config, so that the next round's interstitial and video start from
        // the same settings.
        network.config() = ads::NetworkConfig{};
    }
}

TEST_F(BonusTest, TheHealthRefillFillsThePlayerAndClosesThePrompt) {
    openAndPlay();
    player->hitPoints = 150;
    engine.frame();
    mission->OnRefillHealthWatchVideoButton();
    watchTheVideo();
    EXPECT_EQ(player->hitPoints, player->maximumHitPoints);
    EXPECT_FALSE(shows(mission->refillHealthPanel));
    EXPECT_EQ(mission->adsRewardText->text, "Congrats, Your Health is Refilled!");
    EXPECT_EQ(eng::Time::timeScale(), 1);
    // The message waits in game time, so it goes away only because the reward set the scale back
    // to 1 first.
    engine.runFor(1.6);
    EXPECT_FALSE(mission->adsRewardText->gameObject().activeSelf());
}

TEST_F(BonusTest, TheWeaponTrialPutsTheTrialGunInHandAndStartsTheClock) {
    // openAndPlay() is not used here: its play() would close the objective panel and start the
    // clock, which the trial has to do by itself.
    startAds();
    openCityOfDeath(2);
    ASSERT_TRUE(shows(mission->objectivePanel));
    mission->On_tryGun_Button();
    watchTheVideo();
    EXPECT_EQ(mission->adsRewardText->text, "Congrats, Let's Play with this Gun!");
    EXPECT_FALSE(shows(mission->objectivePanel));
    // Just over one second of play, enough for a single tick, which leaves 89 on the clock.
    engine.runFor(1.05);
    EXPECT_EQ(PlayerArsenal::instance->currentWeapon, GamePlayController::kTrialWeaponSlot);
    EXPECT_EQ(mission->time, 89);
}

TEST_F(BonusTest, TheCountdownRestoresTheScaleItFoundAndNeedsTheNetwork) {
    openAndPlay();
    eng::Time::setTimeScale(0);
    mission->ShowAdWithCountdown();
    EXPECT_TRUE(shows(mission->blackScreen));
    // The first number appears at once, before any time passes. Each number stays for one real
    // second, so 2 shows at 1.05 s and the screen is gone at 3.05 s, even with the time scale at
    // 0.
    EXPECT_EQ(mission->countdownText->text, "3");
    engine.runForRealTimeOnly(1.05);
    EXPECT_EQ(mission->countdownText->text, "2");
    engine.runForRealTimeOnly(2);
    EXPECT_FALSE(shows(mission->blackScreen));
    EXPECT_EQ(eng::Time::timeScale(), 0);

    eng::Time::setTimeScale(1);
    services.application().setInternetReachability(eng::NetworkReachability::NotReachable);
    // Without a network the countdown ends before it touches the time scale or the black screen.
    mission->ShowAdWithCountdown();
    EXPECT_TRUE(log.contains("No internet connection. Cannot show ad."));
    EXPECT_FALSE(shows(mission->blackScreen));
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

// A video watched across Home: the cash bonus still pays into the profile, the refill has
// nothing left to fill.
TEST_F(BonusTest, ARewardThatArrivesAfterItsMissionIsGoneStillPaysTheCashOnly) {
    openAndPlay();
    // Longer than the 6.1 s waited below, so the main menu is up while the video is still on
    // screen and the reward finds no controller.
    network.config().adSeconds = 8;
    mission->OnWatchVideoButton();
    ASSERT_TRUE(engine.runUntil([&] { return rewardedShowing(); }, 15));
    mission->OnHomeButton();
    engine.runForRealTimeOnly(6.1);
    ASSERT_EQ(engine.scenes().activeScene().name(), "MainMenu");
    ASSERT_TRUE(engine.runUntil([&] { return !rewardedShowing(); }, 10));
    engine.frame();
    EXPECT_EQ(gold(), GamePlayController::kCashBonus);

    // The in-scene bonuses have nothing left to act on.
    struct Case {
        // Asks for one bonus. The level is passed too, because the cutscene skip belongs to it and
        // not to the mission controller.
        void (*ask)(GamePlayController&, LevelController&);
        const char* line;
    } cases[] = {
        {[](GamePlayController& m, LevelController&) { m.OnRefillHealthWatchVideoButton(); },
         "The health refill reward came after its mission was gone"},
        {[](GamePlayController& m, LevelController&) { m.On_tryGun_Button(); },
         "The weapon trial reward came after its mission was gone"},
        {[](GamePlayController&, LevelController& l) { l.SkipCutseenVideo(); },
         "The cutscene skip reward came after its level was gone"},
    };
    // The intro must still be running when the skip is asked for, since SkipCutseenVideo()
    // requests no video after it.
    levelSetups = {LevelSetup{.cutscene = true, .cutSceneTime = 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        startAds();
        openCityOfDeath();
        c.ask(*mission, *levels[0]);
        ASSERT_TRUE(engine.runUntil([&] { return rewardedShowing(); }, 15));
        mission->OnHomeButton();
        engine.runForRealTimeOnly(6.1);
        ASSERT_TRUE(engine.runUntil([&] { return !rewardedShowing(); }, 10));
        engine.frame();
        EXPECT_TRUE(log.contains(c.line));
    }
}

TEST_F(BonusTest, AGrantedRewardedSkipEndsTheIntro) {
    // A 30 s intro, so that the granted skip ends it and not its own timer.
    levelSetups = {LevelSetup{.cutscene = true, .cutSceneTime = 30}};
    startAds();
    openCityOfDeath();
    levels[0]->SkipCutseenVideo();
    watchTheVideo();
    EXPECT_FALSE(levels[0]->introRunning());
    EXPECT_TRUE(shows(mission->objectivePanel));
}

}  // namespace
}  // namespace game::mission_test
