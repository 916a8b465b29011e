// The mission controller's rewarded bonuses: more cash on the end panel, a health refill
// when health runs low, a weapon to try at the start, and the countdown before an
// interstitial.
//
// A reward can arrive after the mission that asked for it is gone (a video watched across
// Home or Restart, a slow load): each reward action holds a weak handle to this controller.
// Without it, the cash bonus still pays its 200 into the profile, as the menu's rewards do;
// the bonuses that only mean something inside the mission are dropped with a log line.
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/services/application.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_calling_helper.h"
#include "game/mission/game_play_controller.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

void payCashBonus() {
    if (SaveManager* store = SaveManager::Instance.get()) {
        store->state.gold = addCash(store->state.gold, GamePlayController::kCashBonus);
        store->Save();
    }
}

void dropped(const char* bonus) {
    eng::Log::info(std::string("The ") + bonus + " reward came after its mission was gone; nothing to give");
}

// The reward action of a request: `reward` on the controller while it lives, else `orphan`.
template <class Reward, class Orphan>
std::function<void()> forController(GamePlayController& controller, Reward reward, Orphan orphan) {
    return [self = eng::Ref<GamePlayController>(&controller), reward, orphan] {
        if (GamePlayController* live = self.get())
            (live->*reward)();
        else
            orphan();
    };
}

}  // namespace

void GamePlayController::OnWatchVideoButton() {
    eng::Time::setTimeScale(0);
    eng::AudioListener::setPause(true);
    Ads_Calling_Helper::ShowRewardedVideo(forController(*this, &GamePlayController::AssignReward, payCashBonus));
}

// While a later death report has armed the flag, the end panel's bonus is the reward once
// more; otherwise it is a flat 200.
void GamePlayController::AssignReward() {
    eng::Time::setTimeScale(1);
    SaveManager* store = SaveManager::Instance.get();
    if (!isGameWin) {
        payCashBonus();
        return;
    }
    if (store) {
        store->state.gold = addCash(store->state.gold, reward);
        store->Save();
    }
    eng::showText(rewardText.get(), "$" + std::to_string(reward));
    if (store) eng::showText(totalCoinsText.get(), "$" + std::to_string(store->state.gold));
    if (doubleRewardButton) doubleRewardButton->gameObject().setActive(false);
    startRoutine(bonusText());
}

eng::Routine GamePlayController::bonusText() {
    eng::AudioListener::setPause(false);
    if (doubleRewardText) doubleRewardText->gameObject().setActive(true);
    co_await eng::seconds(kRewardTextSeconds);
    if (doubleRewardText) doubleRewardText->gameObject().setActive(false);
}

void GamePlayController::OnRefillHealthWatchVideoButton() {
    Ads_Calling_Helper::ShowRewardedVideo(
        forController(*this, &GamePlayController::AssignHealthReward, [] { dropped("health refill"); }));
}

void GamePlayController::AssignHealthReward() {
    EnablePanel(gamePlayPanel.get());
    if (FirstPersonPlayer* p = player.get()) p->hitPoints = p->maximumHitPoints;
    eng::Time::setTimeScale(1);
    startRoutine(showRewardMessage(kHealthRefilledText));
}

void GamePlayController::On_tryGun_Button() {
    Ads_Calling_Helper::ShowRewardedVideo(
        forController(*this, &GamePlayController::TryGunReward, [] { dropped("weapon trial"); }));
}

void GamePlayController::TryGunReward() {
    eng::Time::setTimeScale(1);
    if (PlayerArsenal* arsenal = PlayerArsenal::instance.get()) {
        arsenal->GiveParticularWeapon(kTrialWeaponSlot);
        startRoutine(arsenal->SelectWeapon(kTrialWeaponSlot, false, false));
    }
    EnablePanel(gamePlayPanel.get());
    startRoutine(showRewardMessage(kTrialGunText));
    startRoutine(approvedToFireDelay());
    startClock();
}

eng::Routine GamePlayController::showRewardMessage(std::string text) {
    if (adsRewardText) {
        adsRewardText->gameObject().setActive(true);
        adsRewardText->text = std::move(text);
    }
    co_await eng::seconds(kRewardTextSeconds);
    if (adsRewardText) {
        adsRewardText->text.clear();
        adsRewardText->gameObject().setActive(false);
    }
    eng::AudioListener::setPause(false);
}

void GamePlayController::ShowAdWithCountdown() {
    startRoutine(countdownAndInterstitial());
}

// Ends at the time scale it found, so a countdown started from a paused panel leaves the
// game paused.
eng::Routine GamePlayController::countdownAndInterstitial() {
    if (eng::Services::current().application().internetReachability() == eng::NetworkReachability::NotReachable) {
        eng::Log::info(kNoInternetLine);
        co_return;
    }
    const float scaleFound = eng::Time::timeScale();
    eng::Time::setTimeScale(0);
    eng::setActive(blackScreen, true);
    for (int i = kCountdownFrom; i >= 1; --i) {
        eng::showNumber(countdownText.get(), i);
        co_await eng::realSeconds(1);
    }
    eng::setActive(blackScreen, false);
    eng::Time::setTimeScale(scaleFound);
    Ads_Calling_Helper::ShowInterstitial();
    eng::Time::setTimeScale(scaleFound);
}

}  // namespace game
