/*
 * Controls the menu scene from one live component: awake claims Instance and shows the main panel,
 * start brings the stored settings and the daily rewards in, update refreshes the cash text, and
 * onDestroy withdraws what was registered outside. Button handlers switch panels, or write a
 * setting into the shared profile state, save it and pass it to the engine or an audio source. The
 * profile is looked up on each use and may be absent. Video rewards and background loads finish
 * later, so their callbacks and routines do not count on the menu's objects still being there.
 */
#include "game/frontend/main_menu_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/services.h"
#include "engine/ui/loading_bar.h"
#include "game/ads/ads_calling_helper.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "game/profile/sound_manager.h"

namespace game {
namespace {

// Callers change the state first and then call this; until then a change exists only in memory.
// Without a store it does nothing.
void saveProfile() {
    if (SaveManager::Instance) SaveManager::Instance->Save();
}

// Points into the live store, so writing through it changes the profile itself. It is fetched anew
// by each caller instead of being kept, and is null when there is no store.
SaveState* profile() {
    return SaveManager::Instance ? &SaveManager::Instance->state : nullptr;
}

// Both checks are needed: the manager may be absent, or present without an audio source.
void setSoundManagerVolume(float volume) {
    if (SoundManager::Instance && SoundManager::Instance->_audio)
        SoundManager::Instance->_audio->volume = volume;
}

// A free function, so that a video can pay after the menu is gone. A balance of 20 becomes 520 and
// is saved at once; without a store nothing is paid.
void payFreeCash() {
    if (SaveState* state = profile()) {
        state->gold = addCash(state->gold, MainMenuManager::kFreeCashReward);
        saveProfile();
    }
}

}  // namespace

// ---- Moments ------------------------------------------------------------------------------

void MainMenuManager::awake() {
    // A second copy leaves before it touches the panels or the callback. Its object is destroyed
    // later, not here, so start, update and onDestroy each test isInstance() to keep the losing
    // copy idle. Once the old menu is destroyed its Ref tests false, and the next scene's menu can
    // claim the place.
    if (Instance && !isInstance()) {
        eng::destroy(&gameObject());
        return;
    }
    Instance = this;
    // A mission paused the listener when it paused itself; the menu must be heard.
    eng::AudioListener::setPause(false);
    EnablePanel(mainMenuPanel.get());
    // The callback captures nothing and goes through Instance, so it holds no pointer to a
    // particular menu.
    SaveManager::showNotEnoughCash = [] {
        if (Instance) eng::setActive(Instance->notEnoughCoins, true);
    };
}

void MainMenuManager::start() {
    if (!isInstance()) return;
    Ads_Calling_Helper::ShowBanner();
    // The preference stays 0 until Intercall() runs and stores a nonzero value; later visits then
    // schedule nothing.
    if (Prefs::get(Prefs::Intercall) == 0) invoke("Intercall", kIntercallDelaySeconds);
    // The delay above and the reward toast count scaled seconds, so a scale of 0 left by a paused
    // mission would hold them up.
    eng::Time::setTimeScale(1);
    // Any stored value other than 1 counts as locked.
    showLockBadges(Prefs::get(Prefs::ModeIsUnlocked) != 1);
    // Must come before setUpSliders: moving the music slider calls OnMusicButton, which would
    // otherwise find no source and leave the stored volume unapplied.
    _audio = getComponent<eng::AudioSource>();
    setUpSliders();
    listenToDailyRewards();
}

// Start, not creation: the calendar of this scene may be created after the menu.
void MainMenuManager::listenToDailyRewards() {
    // The calendar is remembered so that onDestroy removes the listener from the same one it was
    // added to.
    dailyRewards_ = dailyrewards::DailyRewards::Instance;
    if (!dailyRewards_) return;
    dailyRewardListener_ = dailyRewards_->addClaimListener(&MainMenuManager::ApplyDailyReward);
    // Reads the profile at each call and captures nothing, so it does not depend on this menu.
    // With no store the balance is 0.
    dailyRewards_->setBalanceSource([] {
        const SaveState* state = profile();
        return state ? state->gold : 0;
    });
}

void MainMenuManager::update() {
    if (!isInstance()) return;
    // The balance is read each frame, so code that changes the gold need not touch the text; the
    // new amount appears on the next update.
    if (const SaveState* state = profile(); state && goldText) shownGold_.show(*goldText, state->gold);
    if (eng::Input::getKeyDown("L")) {
        eng::Cursor::setLockState(eng::CursorLockMode::Locked);
        eng::Cursor::setVisible(false);
    }
    // A separate test, not an else: if both keys go down in one frame, the release wins.
    if (eng::Input::getKeyDown("U")) {
        eng::Cursor::setLockState(eng::CursorLockMode::None);
        eng::Cursor::setVisible(true);
    }
}

void MainMenuManager::onDestroy() {
    // Without this test a rejected second copy would clear the live menu's callback on its way
    // out.
    if (!isInstance()) return;
    SaveManager::showNotEnoughCash = nullptr;
    // The Ref tests false if the calendar was destroyed first, as can happen when the whole scene
    // goes.
    if (dailyRewards_) dailyRewards_->removeClaimListener(dailyRewardListener_);
}

// Each slider notifies its listeners (the scene binds OnSetQuality, OnMusicButton and
// OnSoundButton) only when the stored value differs from its scene value: that is how the
// stored settings reach the engine and the audio sources at start.
void MainMenuManager::setUpSliders() {
    const SaveState* state = profile();
    if (!state) return;
    // The stored numbers are copied before the loop because setValue runs handlers that write to
    // the same state. The sliders are held by pointer to the member references.
    const std::pair<eng::Ref<eng::Slider>*, float> sliders[] = {
        {&qualitySlider, state->quality}, {&musicSlider, state->music}, {&soundSlider, state->sound}};
    for (const auto& [slider, stored] : sliders) {
        // With 1 stored and 3 in the scene, setValue(1) leads to OnSetQuality(1). With 3 stored
        // nothing is called, and the engine keeps the level it had.
        if (*slider && (*slider)->value() != stored) (*slider)->setValue(stored);
    }
}

void MainMenuManager::showLockBadges(bool locked) {
    for (const eng::Ref<eng::SceneObject>& badge : lockImage) eng::setActive(badge, locked);
}

// ---- Panels -------------------------------------------------------------------------------

void MainMenuManager::EnablePanel(eng::SceneObject* activeMenu) {
    // Everything goes off before one goes on, so a chosen panel that was already showing is closed
    // and opened again. Panels the scene left unset are passed along too, hence the free setActive
    // and not a member call. The cash notice is not in the list and keeps its state.
    for (const eng::Ref<eng::SceneObject>* panel :
         {&mainMenuPanel, &modeSelectionPanel, &weaponSelectionPanel, &Level_Selection_DeadZone,
          &Level_Selection_CityofDeath, &settingPanel, &exitPanel, &loadingPanel}) {
        eng::setActive(*panel, false);
    }
    if (activeMenu) activeMenu->setActive(true);
}

void MainMenuManager::OnPlayButton() {
    SoundManager::PlayClick();
    // Read by On_Back_Level_Selection_Button to decide where a level list returns to.
    ModePanelOpen = true;
    EnablePanel(modeSelectionPanel.get());
}

void MainMenuManager::OnWeaponsButton() {
    SoundManager::PlayClick();
    // Set before the panel is activated, so code that runs as the shop opens already sees it.
    InventeryOpen = true;
    EnablePanel(weaponSelectionPanel.get());
}

void MainMenuManager::On_Back_Mode_Selection_Button() {
    SoundManager::PlayClick();
    // Cleared on the way out, so a level list opened later by another route goes back to the main
    // panel.
    ModePanelOpen = false;
    EnablePanel(mainMenuPanel.get());
}

void MainMenuManager::On_Back_Level_Selection_Button() {
    SoundManager::PlayClick();
    EnablePanel(ModePanelOpen ? modeSelectionPanel.get() : mainMenuPanel.get());
}

void MainMenuManager::OnSettingButton() {
    SoundManager::PlayClick();
    // Opens on top of the current panel, which stays active, so closing only has to hide this one.
    // The exit panel works the same way.
    eng::setActive(settingPanel, true);
}

void MainMenuManager::OnSettingNoButton() {
    SoundManager::PlayClick();
    eng::setActive(settingPanel, false);
}

void MainMenuManager::OnExitButton() {
    SoundManager::PlayClick();
    eng::setActive(exitPanel, true);
}

void MainMenuManager::OnExitCloseButton() {
    SoundManager::PlayClick();
    eng::setActive(exitPanel, false);
}

void MainMenuManager::OnNoButton() {
    SoundManager::PlayClick();
    // Unlike OnExitCloseButton, this resets the whole menu to the main panel and so closes the
    // exit panel with the rest.
    EnablePanel(mainMenuPanel.get());
}

void MainMenuManager::OnYesButton() {
    eng::Services::current().application().quit();
}

// ---- Settings -----------------------------------------------------------------------------

void MainMenuManager::OnSetQuality(float qualityIndex) {
    // The profile keeps the float as the slider gave it, which lets setUpSliders compare the two
    // exactly; the engine gets it truncated, so 2.7 is stored and level 2 applied.
    if (SaveState* state = profile()) {
        state->quality = qualityIndex;
        saveProfile();
    }
    eng::Services::current().quality().setQualityLevel(static_cast<int>(qualityIndex));
}

// Also reached from setUpSliders at start, when it saves the same value again. Before start has
// fetched the source, the volume is only stored.
void MainMenuManager::OnMusicButton(float volume) {
    if (SaveState* state = profile()) {
        state->music = volume;
        saveProfile();
    }
    if (_audio) _audio->volume = volume;
}

void MainMenuManager::OnSoundButton(float volume) {
    if (SaveState* state = profile()) {
        state->sound = volume;
        saveProfile();
    }
    setSoundManagerVolume(volume);
}

// Names are matched with their exact case, so "music" changes nothing. Switching on means full
// volume, whatever level the slider had set before. The state and the audio are handled
// separately, so the sound still changes when there is no profile.
void MainMenuManager::OnBtn(const std::string& name) {
    SaveState* state = profile();
    if (name == "MUSIC") {
        if (state) state->music = 1;
        if (_audio) _audio->volume = 1;
        eng::setActive(musicBtnOn, true);
        eng::setActive(musicBtnOff, false);
    } else if (name == "Sound") {
        if (state) state->sound = 1;
        setSoundManagerVolume(1);
        eng::setActive(soundBtnOn, true);
        eng::setActive(soundBtnOff, false);
    }
    saveProfile();
}

// The earlier level is not remembered: a volume of 0.6 goes to 0 here, and OnBtn then brings it to
// 1.
void MainMenuManager::OffBtn(const std::string& name) {
    SaveState* state = profile();
    if (name == "MUSIC") {
        if (state) state->music = 0;
        if (_audio) _audio->volume = 0;
        eng::setActive(musicBtnOff, true);
        eng::setActive(musicBtnOn, false);
    } else if (name == "Sound") {
        if (state) state->sound = 0;
        setSoundManagerVolume(0);
        eng::setActive(soundBtnOff, true);
        eng::setActive(soundBtnOn, false);
    }
    saveProfile();
}

// ---- Rewards ------------------------------------------------------------------------------

// A reward comes later, maybe once the menu has gone (a scene was loaded meanwhile): a
// watched video still pays; only the menu's toast and badges need the menu.
void MainMenuManager::OnFreeCoinsWatchVideoButton() {
    // The capture is a Ref, which tests false once the menu is destroyed, where a plain pointer
    // would dangle. Both branches pay through payFreeCash, so the amount is the same and paid
    // once.
    Ads_Calling_Helper::ShowRewardedVideo([menu = eng::Ref<MainMenuManager>(this)] {
        if (menu)
            menu->AssignCoinReward();
        else
            payFreeCash();
    });
}

void MainMenuManager::WatchVideotoUnlockMode() {
    // Without the menu only the preference is written; the next menu reads it in start and hides
    // the badges.
    Ads_Calling_Helper::ShowRewardedVideo([menu = eng::Ref<MainMenuManager>(this)] {
        if (menu)
            menu->ModeUnlockReward();
        else
            Prefs::set(Prefs::ModeIsUnlocked, 1);
    });
}

void MainMenuManager::AssignCoinReward() {
    // The toast waits in scaled seconds, so with time stopped it would never go away.
    eng::Time::setTimeScale(1);
    payFreeCash();
    // A toast still running would hide the new one early: with rewards at 0 s and 1 s, the first
    // would clear the text at 1.5 s, half a second into the second.
    stopRoutine(toast_);
    toast_ = startRoutine(showRewardToast());
}

// Runs up to its wait at once, so the text shows as soon as the reward is paid. The text is tested
// again after the wait because it may have been destroyed meanwhile.
eng::Routine MainMenuManager::showRewardToast() {
    if (!adsRewardText) co_return;
    adsRewardText->gameObject().setActive(true);
    adsRewardText->text = kFreeCashToast;
    co_await eng::seconds(kRewardToastSeconds);
    if (!adsRewardText) co_return;
    adsRewardText->text.clear();
    adsRewardText->gameObject().setActive(false);
}

void MainMenuManager::ModeUnlockReward() {
    Prefs::set(Prefs::ModeIsUnlocked, 1);
    showLockBadges(false);
}

// The value stored is nonzero, which is what start tests before it schedules this again.
void MainMenuManager::Intercall() {
    Ads_Calling_Helper::ShowInterstitialStart();
    Prefs::set(Prefs::Intercall, kIntercallShown);
}

void MainMenuManager::DailyRewardClicked() {
    if (dailyrewards::DailyRewards::Instance) dailyrewards::DailyRewards::Instance->Open();
    SoundManager::PlayClick();
}

void MainMenuManager::DailyRewardSound() {
    if (SoundManager::Instance) SoundManager::Instance->DailyrewardClaimSound();
}

// Static, so paying a claim needs the store but no menu. Units are matched with exact case:
// "coins" pays nothing. The amount is ignored for the sniper, which is simply unlocked.
void MainMenuManager::ApplyDailyReward(int amount, const std::string& unit) {
    if (!SaveManager::Instance) return;
    if (unit == kCoinsUnit) {
        SaveManager::Instance->state.gold = addCash(SaveManager::Instance->state.gold, amount);
        SaveManager::Instance->Save();
    } else if (unit == kSniperUnit) {
        SaveManager::Instance->UnlockWeapon(kSniperWeaponIndex);
        SaveManager::Instance->Save();
    }
}

// ---- Addresses and the canvas -------------------------------------------------------------

void MainMenuManager::OnRateButton() {
    eng::Application& app = eng::Services::current().application();
    // The identifier is appended directly, so the prefix has to end where it belongs.
    app.openUrl(std::string(kStorePagePrefix) + app.identifier());
}

void MainMenuManager::OnPrivacyPolicy_Button(const std::string& url) {
    OpenURL(url);
}

void MainMenuManager::OnMoreButton(const std::string& url) {
    OpenURL(url);
}

void MainMenuManager::OpenURL(const std::string& url) {
    eng::Services::current().application().openUrl(url);
}

void MainMenuManager::ChangeCanvasToOverlay() {
    if (mainCanvas) mainCanvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
}

void MainMenuManager::ChangeCanvasToCamera() {
    if (mainCanvas) mainCanvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
}

void MainMenuManager::ChangeLoadingSprites() {
    const SaveState* state = profile();
    if (!state) return;
    // The story modes' pictures, then their variants; the other modes have none.
    const std::optional<GameMode> mode = gameModeOf(state->currentMission);
    if (!mode || !isStoryMode(*mode)) return;
    // The mode gives 0 or 1 and any nonzero variant adds 2: mode 1 with variant 5 gives picture 3.
    const int index = modeNumber(*mode) + (state->currentMode == 0 ? 0 : 2);
    // A scene with fewer than four pictures is accepted; the missing ones are just not shown.
    if (index < static_cast<int>(loadingSprites.size())) eng::setActive(loadingSprites[index], true);
}

// ---- Scenes -------------------------------------------------------------------------------

void MainMenuManager::LoadScene(const std::string& sceneName) {
    eng::Engine::current().scenes().loadScene(sceneName);
}

void MainMenuManager::LoadAsynchronously(const std::string& sceneName) {
    startRoutine(loadInBackground(sceneName));
}

// The name is taken by value because the routine goes on after LoadAsynchronously has returned,
// when a reference to the caller's string could be dead.
eng::Routine MainMenuManager::loadInBackground(std::string sceneName) {
    std::shared_ptr<eng::AsyncLoad> load = eng::Engine::current().scenes().loadSceneAsync(sceneName);
    // Activated directly and not through EnablePanel, so the panel underneath stays active while
    // the load runs.
    eng::setActive(loadingPanel, true);
    co_await eng::followOnLoadingBar(std::move(load), loadingSlider);
}

// The strings are the names that scene data and by-name calls use, so renaming a member must not
// change its string. Intercall has to be listed since start schedules it by name. EnablePanel and
// ApplyDailyReward are called from code and are not registered.
void MainMenuManager::reflect(eng::Reflection<MainMenuManager>& r) {
    r.field("_audio", &MainMenuManager::_audio)
        .field("mainCanvas", &MainMenuManager::mainCanvas)
        .field("mainMenuPanel", &MainMenuManager::mainMenuPanel)
        .field("modeSelectionPanel", &MainMenuManager::modeSelectionPanel)
        .field("weaponSelectionPanel", &MainMenuManager::weaponSelectionPanel)
        .field("Level_Selection_DeadZone", &MainMenuManager::Level_Selection_DeadZone)
        .field("Level_Selection_CityofDeath", &MainMenuManager::Level_Selection_CityofDeath)
        .field("settingPanel", &MainMenuManager::settingPanel)
        .field("exitPanel", &MainMenuManager::exitPanel)
        .field("loadingPanel", &MainMenuManager::loadingPanel)
        .field("notEnoughCoins", &MainMenuManager::notEnoughCoins)
        .field("goldText", &MainMenuManager::goldText)
        .field("adsRewardText", &MainMenuManager::adsRewardText)
        .field("loadingSlider", &MainMenuManager::loadingSlider)
        .field("qualitySlider", &MainMenuManager::qualitySlider)
        .field("musicSlider", &MainMenuManager::musicSlider)
        .field("soundSlider", &MainMenuManager::soundSlider)
        .field("loadingSprites", &MainMenuManager::loadingSprites)
        .field("lockImage", &MainMenuManager::lockImage)
        .field("soundBtnOn", &MainMenuManager::soundBtnOn)
        .field("soundBtnOff", &MainMenuManager::soundBtnOff)
        .field("musicBtnOn", &MainMenuManager::musicBtnOn)
        .field("musicBtnOff", &MainMenuManager::musicBtnOff)
        .method("OnPlayButton", &MainMenuManager::OnPlayButton)
        .method("OnWeaponsButton", &MainMenuManager::OnWeaponsButton)
        .method("On_Back_Mode_Selection_Button", &MainMenuManager::On_Back_Mode_Selection_Button)
        .method("On_Back_Level_Selection_Button", &MainMenuManager::On_Back_Level_Selection_Button)
        .method("OnSettingButton", &MainMenuManager::OnSettingButton)
        .method("OnSettingNoButton", &MainMenuManager::OnSettingNoButton)
        .method("OnExitButton", &MainMenuManager::OnExitButton)
        .method("OnExitCloseButton", &MainMenuManager::OnExitCloseButton)
        .method("OnNoButton", &MainMenuManager::OnNoButton)
        .method("OnYesButton", &MainMenuManager::OnYesButton)
        .method("OnSetQuality", &MainMenuManager::OnSetQuality)
        .method("OnMusicButton", &MainMenuManager::OnMusicButton)
        .method("OnSoundButton", &MainMenuManager::OnSoundButton)
        .method("OnBtn", &MainMenuManager::OnBtn)
        .method("OffBtn", &MainMenuManager::OffBtn)
        .method("OnFreeCoinsWatchVideoButton", &MainMenuManager::OnFreeCoinsWatchVideoButton)
        .method("WatchVideotoUnlockMode", &MainMenuManager::WatchVideotoUnlockMode)
        .method("DailyRewardClicked", &MainMenuManager::DailyRewardClicked)
        .method("DailyRewardSound", &MainMenuManager::DailyRewardSound)
        .method("OnRateButton", &MainMenuManager::OnRateButton)
        .method("OnPrivacyPolicy_Button", &MainMenuManager::OnPrivacyPolicy_Button)
        .method("OnMoreButton", &MainMenuManager::OnMoreButton)
        .method("OpenURL", &MainMenuManager::OpenURL)
        .method("ChangeCanvasToOverlay", &MainMenuManager::ChangeCanvasToOverlay)
        .method("ChangeCanvasToCamera", &MainMenuManager::ChangeCanvasToCamera)
        .method("ChangeLoadingSprites", &MainMenuManager::ChangeLoadingSprites)
        .method("LoadAsynchronously", &MainMenuManager::LoadAsynchronously)
        .method("LoadScene", &MainMenuManager::LoadScene)
        .method("AssignCoinReward", &MainMenuManager::AssignCoinReward)
        .method("ModeUnlockReward", &MainMenuManager::ModeUnlockReward)
        .method("Intercall", &MainMenuManager::Intercall);
}

ENGINE_COMPONENT(MainMenuManager);

}  // namespace game
