// The mission controller's in-level menus: the panels, pause and resume, the objective panel
// that starts the clock, restart, home and next mission, the tutorial pages, the rate-us
// choice, the sensitivity slider and the canvas modes.
#include <string>

#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/services.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_calling_helper.h"
#include "game/mission/game_play_controller.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "game/profile/sound_manager.h"
#include "kits/loading_screen/loading_screen.h"

namespace game {
namespace {

constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kStorePagePrefix = "https://play.google.com/store/apps/details?id=";
constexpr float kCrossHairOverlayScale = 2;

void buttonSound() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayButtonSound();
}

void saveProfile() {
    if (SaveManager* store = SaveManager::Instance.get()) store->Save();
}

}  // namespace

// ---- Panels -------------------------------------------------------------------------------------

// The panel asked for stays up if it already is, so its show and hide hooks (and the
// analytics events bound to them) do not fire for a panel that never went.
void GamePlayController::EnablePanel(eng::SceneObject* activeMenu) {
    for (const eng::Ref<eng::SceneObject>* panel :
         {&objectivePanel, &pausePanel, &gameWinPanel, &gameOverPanel, &refillHealthPanel, &rateUsPanel}) {
        if (panel->get() != activeMenu) eng::setActive(*panel, false);
    }
    if (activeMenu) activeMenu->setActive(true);
}

void GamePlayController::DisableAllPanels() {
    EnablePanel(nullptr);
}

bool GamePlayController::anyOfTheSixPanelsShowing() const {
    for (const eng::Ref<eng::SceneObject>* panel :
         {&objectivePanel, &pausePanel, &gameWinPanel, &gameOverPanel, &refillHealthPanel, &rateUsPanel}) {
        if (*panel && (*panel)->activeSelf()) return true;
    }
    return false;
}

void GamePlayController::ShowObjectivePanel() {
    eng::Time::setTimeScale(0);
    if (!objectivePanel) return;
    showPanelAtAuthoredScale(objectivePanel, objectivePanelScale_);
    EnablePanel(objectivePanel.get());
}

// ---- Play, pause, resume ------------------------------------------------------------------------

void GamePlayController::OnOkayButton() {
    eng::Time::setTimeScale(1);
    buttonSound();
    EnablePanel(gamePlayPanel.get());
    startRoutine(approvedToFireDelay());
    startClock();
    if (objectivePanel) eng::Tween::scale(objectivePanel->transform(), eng::Vec3(0), kPanelTweenSeconds);
    Ads_Calling_Helper::ShowInterstitial();
}

void GamePlayController::startClock() {
    invokeRepeating("Timer", 1, 1);
}

eng::Routine GamePlayController::approvedToFireDelay() {
    co_await eng::realSeconds(kApprovedToFireRealDelay);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->ApprovedToFireSound();
}

// Only during play: over an end, objective or prompt panel a pause would lose that panel
// when resumed.
void GamePlayController::OnPauseButton() {
    if (leaving_ || anyOfTheSixPanelsShowing()) return;
    buttonSound();
    EnablePanel(pausePanel.get());
    eng::Time::setTimeScale(0);
    eng::AudioListener::setPause(true);
}

void GamePlayController::OnResumeButton() {
    buttonSound();
    EnablePanel(gamePlayPanel.get());
    eng::AudioListener::setPause(false);
    eng::Time::setTimeScale(1);
}

// ---- Leaving: restart, home, next -----------------------------------------------------------------

void GamePlayController::OnRestartButton() {
    if (leaveBehindLoadingPanel()) startRoutine(RestartBtnAdsDelay());
}

void GamePlayController::OnHomeButton() {
    if (leaveBehindLoadingPanel()) startRoutine(HomeBtnAdsDelay());
}

// Once: further presses while the load is on its way do nothing (false).
bool GamePlayController::leaveBehindLoadingPanel() {
    if (leaving_) return false;
    leaving_ = true;
    cancelInvoke();
    eng::Time::setTimeScale(1);
    buttonSound();
    DisableAllPanels();
    eng::setActive(loadingPanel, true);
    return true;
}

// The waits run in real time, so the load goes ahead while the game stands still.
eng::Routine GamePlayController::RestartBtnAdsDelay() {
    co_await eng::realSeconds(kLeaveFirstWait);
    co_await eng::realSeconds(kRestartRealWait);
    eng::Engine::current().scenes().loadScene(gameObject().scene().name());
}

eng::Routine GamePlayController::HomeBtnAdsDelay() {
    co_await eng::realSeconds(kLeaveFirstWait);
    co_await eng::realSeconds(kHomeRealWait);
    eng::Engine::current().scenes().loadScene(kMenuScene);
}

void GamePlayController::ON_Level_next_Button() {
    if (leaving_) return;
    leaving_ = true;
    cancelInvoke();
    eng::Time::setTimeScale(1);
    buttonSound();
    if (const std::optional<GameMode> mode = selectedMode(); mode && isStoryMode(*mode)) {
        missionNumberOf(*mode) += 1;
    }
    DisableAllPanels();
    eng::Time::setTimeScale(1);
    loading_screen::LoadingScreen::LoadScene(gameObject().scene().name());
}

// ---- Tutorial -------------------------------------------------------------------------------------

void GamePlayController::OnNextButton() {
    buttonSound();
    const int last = static_cast<int>(tutorialImages.size()) - 1;
    if (tutorialIndex >= last) return;
    for (const auto& page : tutorialImages) eng::setActive(page, false);
    tutorialIndex += 1;
    eng::setActive(tutorialImages[static_cast<std::size_t>(tutorialIndex)], true);
    if (tutorialIndex == last && startButton) startButton->gameObject().setActive(true);
}

void GamePlayController::OnStartButton() {
    buttonSound();
    if (SaveManager* store = SaveManager::Instance.get()) {
        store->state.isTutorialWatched = true;
        store->Save();
    }
    eng::setActive(tutorialPanel, false);
    ShowObjectivePanel();
}

// ---- Rate us --------------------------------------------------------------------------------------

void GamePlayController::OnRateButton() {
    if (SaveManager* store = SaveManager::Instance.get()) {
        store->state.isRated = true;
        store->Save();
    }
    eng::Application& app = eng::Services::current().application();
    app.openUrl(std::string(kStorePagePrefix) + app.identifier());
    OnLaterButton();
}

// The win panel comes only after a credited win; before one, Later returns to play and
// leaves the clock running.
void GamePlayController::OnLaterButton() {
    eng::Time::setTimeScale(1);
    buttonSound();
    if (!winCredited_) {
        EnablePanel(gamePlayPanel.get());
        return;
    }
    cancelInvoke();
    invoke("ShowGameWin", kLaterWinDelay);
}

// ---- Settings and canvases --------------------------------------------------------------------------

void GamePlayController::OnMouseSensitivitySlider(float value) {
    if (SaveManager* store = SaveManager::Instance.get()) {
        store->state.mouseSensitivity = value;
        saveProfile();
    }
}

void GamePlayController::ChangeCanvasToOverlay() {
    if (mainCanvas) mainCanvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    if (fpsCanvas) fpsCanvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    if (MinimapCanvas) {
        if (eng::Canvas* canvas = MinimapCanvas->getComponent<eng::Canvas>()) canvas->setEnabled(true);
    }
    if (crossHair) crossHair->transform().setLocalScale(eng::Vec3(kCrossHairOverlayScale));
}

void GamePlayController::ChangeCanvasToCamera() {
    if (mainCanvas) mainCanvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
    if (fpsCanvas) fpsCanvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
    if (crossHair) crossHair->transform().setLocalScale(eng::Vec3(0));
    if (MinimapCanvas) {
        if (eng::Canvas* canvas = MinimapCanvas->getComponent<eng::Canvas>()) canvas->setEnabled(false);
    }
}

void GamePlayController::StopAudio() {
    if (SoundManager* sound = SoundManager::Instance.get(); sound && sound->_audio) sound->_audio->stop();
}

}  // namespace game
