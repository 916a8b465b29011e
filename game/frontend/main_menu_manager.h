// MainMenuManager: the main menu scene's controller. Switches the menu's exclusive panels,
// applies and stores the settings (quality, music, sound), shows the cash balance, offers
// the free-cash and mode-unlock videos, opens the daily rewards, shows the start
// interstitial once per launch and loads scenes. One per menu scene; nothing survives it
// except the two navigation statics.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"
#include "game/frontend/shown_number.h"
#include "kits/daily_rewards/daily_rewards.h"

namespace game {

class MainMenuManager : public eng::Component {
public:
    // The live menu controller; a second copy in the same scene destroys its object.
    static inline eng::Ref<MainMenuManager> Instance;
    // True while a level list was reached through Play: its back button returns to the
    // mode selection rather than the main panel. Kept for the whole run.
    static inline bool ModePanelOpen = false;
    // True when the weapon shop was opened for browsing from the Weapons button.
    static inline bool InventeryOpen = false;

    // What the free-cash video pays, and how long its toast stays (scaled seconds).
    static constexpr int kFreeCashReward = 500;
    static constexpr float kRewardToastSeconds = 1.5f;
    static constexpr const char* kFreeCashToast = "Congrats, You Got 500 Cash!";
    // The start interstitial comes this long (scaled seconds) after the first menu visit.
    static constexpr float kIntercallDelaySeconds = 2;
    // "Intercall" once the start interstitial of this launch has been asked for.
    static constexpr int kIntercallShown = 21;
    // The daily-reward units the game pays out, and the shop weapon the sniper unit grants.
    static constexpr const char* kCoinsUnit = "Coins";
    static constexpr const char* kSniperUnit = "MarksmanSniper";
    static constexpr int kSniperWeaponIndex = 10;
    // The store page of an app is this prefix followed by the application identifier.
    static constexpr const char* kStorePagePrefix = "https://play.google.com/store/apps/details?id=";

    // The menu music; fetched from this object on the first frame.
    eng::Ref<eng::AudioSource> _audio;
    eng::Ref<eng::Canvas> mainCanvas;
    eng::Ref<eng::SceneObject> mainMenuPanel;
    eng::Ref<eng::SceneObject> modeSelectionPanel;
    eng::Ref<eng::SceneObject> weaponSelectionPanel;
    eng::Ref<eng::SceneObject> Level_Selection_DeadZone;
    eng::Ref<eng::SceneObject> Level_Selection_CityofDeath;
    eng::Ref<eng::SceneObject> settingPanel;
    eng::Ref<eng::SceneObject> exitPanel;
    eng::Ref<eng::SceneObject> loadingPanel;
    // Shown by the profile store when the death match's fee cannot be paid.
    eng::Ref<eng::SceneObject> notEnoughCoins;
    eng::Ref<eng::Text> goldText;
    eng::Ref<eng::Text> adsRewardText;
    eng::Ref<eng::Slider> loadingSlider;
    eng::Ref<eng::Slider> qualitySlider;
    eng::Ref<eng::Slider> musicSlider;
    eng::Ref<eng::Slider> soundSlider;
    // 0, 1: story modes 0 and 1; 2, 3: the same with the profile's currentMode not 0.
    std::vector<eng::Ref<eng::SceneObject>> loadingSprites;
    // Badges of the mode that the unlock video opens.
    std::vector<eng::Ref<eng::SceneObject>> lockImage;
    eng::Ref<eng::SceneObject> soundBtnOn;
    eng::Ref<eng::SceneObject> soundBtnOff;
    eng::Ref<eng::SceneObject> musicBtnOn;
    eng::Ref<eng::SceneObject> musicBtnOff;

    // ---- Bound to the menu's controls.
    void OnPlayButton();
    void OnWeaponsButton();
    void On_Back_Mode_Selection_Button();
    void On_Back_Level_Selection_Button();
    void OnSettingButton();
    void OnSettingNoButton();
    void OnExitButton();
    void OnExitCloseButton();
    void OnNoButton();
    void OnYesButton();
    // A whole quality level held in a float; truncated for the engine.
    void OnSetQuality(float qualityIndex);
    // Volumes 0 to 1.
    void OnMusicButton(float volume);
    void OnSoundButton(float volume);
    // "MUSIC" or "Sound"; any other name only saves the profile.
    void OnBtn(const std::string& name);
    void OffBtn(const std::string& name);
    void OnFreeCoinsWatchVideoButton();
    void WatchVideotoUnlockMode();
    void DailyRewardClicked();
    void DailyRewardSound();
    void OnRateButton();
    void OnPrivacyPolicy_Button(const std::string& url);
    void OnMoreButton(const std::string& url);
    void OpenURL(const std::string& url);
    void ChangeCanvasToOverlay();
    void ChangeCanvasToCamera();
    void ChangeLoadingSprites();
    void LoadAsynchronously(const std::string& sceneName);

    // ---- Called by the selection screens, the shop and the loading screens.
    // Deactivates every exclusive panel, then activates `activeMenu` (null: none).
    void EnablePanel(eng::SceneObject* activeMenu);
    // Replaces the menu scene with `sceneName` at the end of this frame.
    void LoadScene(const std::string& sceneName);

    // ---- Rewards, run by the ad facade when a video pays.
    void AssignCoinReward();
    void ModeUnlockReward();
    // The start interstitial of this launch (invoked 2 s after the first visit).
    void Intercall();

    // What the game does with a claimed daily reward: "Coins" pays `amount` cash,
    // "MarksmanSniper" grants shop weapon 10; other units change nothing.
    static void ApplyDailyReward(int amount, const std::string& unit);

    static void reflect(eng::Reflection<MainMenuManager>& r);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    bool isInstance() const { return Instance.get() == this; }
    void setUpSliders();
    void listenToDailyRewards();
    void showLockBadges(bool locked);
    eng::Routine showRewardToast();
    eng::Routine loadInBackground(std::string sceneName);

    eng::RoutineHandle toast_{};
    // The calendar this menu pays the claims of, and its listener there.
    eng::Ref<dailyrewards::DailyRewards> dailyRewards_;
    int dailyRewardListener_ = 0;
    // The balance goldText shows, so the text is formatted only when it changes.
    ShownNumber shownGold_;
};

}  // namespace game
