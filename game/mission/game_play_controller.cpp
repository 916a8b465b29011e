#include "game/mission/game_play_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_calling_helper.h"
#include "game/level/level_model.h"
#include "game/mission/pickups_and_triggers.h"
#include "game/npc/ai.h"
#include "game/player/agent_registry.h"
#include "game/player/damage.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"
#include "game/profile/selection.h"
#include "game/profile/sound_manager.h"
#include "game/props/map_path_creator.h"
#include "game/squad/squad_spawner.h"
#include "kits/minimap/minimap.h"

namespace game {
namespace {

constexpr const char* kEnemyTag = "Flesh/BadNPC";
constexpr const char* kCityOfDeathScene = "CityOfDeath";
constexpr float kLowHealthAbove = 100;
constexpr float kLowHealthBelow = 200;
constexpr float kDownAtOrBelow = 1;
constexpr float kDamagedAtOrBelow = 5;
constexpr float kTimeUpAtOrBelow = 1;
// The death-match phase: banner after 2 s for 3 s, then the spawner 0.5 s after it goes.
constexpr float kTdmBannerDelay = 2;
constexpr float kTdmBannerSeconds = 3;
constexpr float kTdmSpawnerDelay = 0.5f;

// The squad is down: none alive and none still to come, so a lull between squads never
// reads as all dead.
bool squadClear(const SquadSpawner& spawner) {
    return spawner.activeEnemies == 0 && spawner.spawnedSoldiers() >= spawner.totalSoldiers;
}

void playCue(void (SoundManager::*cue)()) {
    if (SoundManager* sound = SoundManager::Instance.get()) (sound->*cue)();
}

std::string twoDigits(int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%s%02d", value < 0 ? "-" : "", std::abs(value));
    return digits;
}

}  // namespace

std::string formatMissionTime(float seconds) {
    const int minutes = static_cast<int>(std::floor(seconds / 60));
    const int rest = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
    return twoDigits(minutes) + ":" + twoDigits(rest);
}

// ---- Creation and the first frame ------------------------------------------------------

void GamePlayController::awake() {
    eng::setActive(_environment, true);
    cityOfDeath_ = gameObject().scene().name() == kCityOfDeathScene;
    if (TDMCanvas) tdmCanvasScale_ = TDMCanvas->transform().localScale();
    if (objectivePanel) objectivePanelScale_ = objectivePanel->transform().localScale();
    if (!showLevelOfMission()) return;
    MakeSingleton();
    eng::AudioListener::setPause(false);
}

// Only a story mode names a level. A story scene opened in another mode (the wave mode
// plays in "DeadZone") leaves its levels alone and keeps its controller out of the way; a
// mission number the scene has no level for is refused, back to the menu.
bool GamePlayController::showLevelOfMission() {
    const std::optional<GameMode> mode = selectedMode();
    storyMode_ = mode && isStoryMode(*mode);
    if (!storyMode_) {
        if (!Levels.empty()) {
            setEnabled(false);
            return false;
        }
        return true;
    }
    missionNumber_ = missionNumberOf(*mode);
    const int count = static_cast<int>(Levels.size());
    for (const auto& level : Levels) eng::setActive(level, false);
    if (missionNumber_ < 1 || missionNumber_ > count) {
        eng::Log::error("GamePlayController '" + gameObject().path() + "': mission " +
                        std::to_string(missionNumber_) + " has no level (the scene holds missions 1 to " +
                        std::to_string(count) + "); back to the menu");
        setEnabled(false);
        eng::Engine::current().scenes().loadScene("MainMenu");
        return false;
    }
    eng::setActive(Levels[static_cast<std::size_t>(missionNumber_ - 1)], true);
    return true;
}

void GamePlayController::start() {
    Ads_Calling_Helper::ShowBanner();
    eng::setActive(blackScreen, false);
    eng::setActive(FireBtn, true);
    if (!player) player = FirstPersonPlayer::instance;
    if (!playerWeapons) playerWeapons = PlayerArsenal::instance;
    const LevelModel* level = LevelModel::instance.get();
    if (level) {
        TotalEnemy = level->totalEmenies;
    } else {
        eng::Log::error("GamePlayController '" + gameObject().path() + "': no level record in the scene");
    }
    equipPlayer();
    // The flag is the one state of auto-fire; the tick the scene authored says where the
    // first frame's toggle starts from.
    if (SaveManager* store = SaveManager::Instance.get()) store->AutoShootEnabled = tickImage && tickImage->activeSelf();
    AutoShoot();
    SetMouseSensitivitySlider();
    eng::setActive(MinimapSystem, true);
    followOnTheMinimap();
    if (level) eng::showNumber(totalEnemiesCounter.get(), level->totalEmenies);
    // The clock's first tick is a second after Okay; until then it shows this scene's time,
    // not whatever the HUD was authored with (the death match runs 3 minutes, not 1:30).
    eng::showText(timeText.get(), formatMissionTime(time));
}

// The HUD's map is made with the HUD, before the player and the route exist in the scene, so
// the mission hands them over once both are there.
void GamePlayController::followOnTheMinimap() {
    auto* view = MinimapSystem ? MinimapSystem->getComponent<minimap::MinimapView>() : nullptr;
    if (!view) return;
    if (!view->centre && player) view->centre = &player->gameObject();
    // A fallen enemy lies tagged until its body is removed (a squad soldier's body is untagged
    // at once); the map shows the living.
    if (!view->markerShown) {
        view->markerShown = [](const eng::SceneObject& object) {
            const Damageable* health = findDamageable(object);
            return !health || health->damageableAlive();
        };
    }
    if (mapPathCreator* path = mapPathCreator::instance.get(); path && !view->routeLine)
        view->routeLine = path->minimapLineRenderer;
}

// The mission's arsenal starts empty-handed, so the shop's choice goes in hand; a later
// selection (the boss weapon) replaces one still running.
void GamePlayController::equipPlayer() {
    PlayerArsenal* arsenal = PlayerArsenal::instance.get();
    if (!arsenal) {
        eng::Log::error("GamePlayController '" + gameObject().path() + "': no player arsenal to equip");
        return;
    }
    if (missionNumber_ == 1) {
        arsenal->GiveAllWeaponsAndAmmo();
        selectWeapon(kFirstMissionSlot);
    } else {
        arsenal->GiveAllPurcahsedWeapons();
        const SaveManager* store = SaveManager::Instance.get();
        const int shopWeapon = store ? store->state.currentWeapon : 0;
        selectWeapon(arsenal->currentWeapon != 0 ? 2 : shopWeapon + 2);
    }
    const LevelModel* level = LevelModel::instance.get();
    if (level && level->isBossLevel) {
        arsenal->GiveParticularWeapon(kBossWeaponSlot);
        selectWeapon(kBossWeaponSlot);
    }
}

void GamePlayController::selectWeapon(int slot) {
    if (PlayerArsenal* arsenal = PlayerArsenal::instance.get()) startRoutine(arsenal->SelectWeapon(slot, false, false));
}

// ---- Every frame ---------------------------------------------------------------------------

void GamePlayController::update() {
    adHold_.update();
    if (winCredited_ && reward != rewardPaid_) payLateReports();
    if (leaving_) return;
    checkLoss();
    if (TDM_Count == 0) TDM_WIN = true;
    countEnemies();
    if (const SquadSpawner* spawner = SquadSpawner::instance.get()) KillEnemy = spawner->KilledEnemies;
    UpdatePlayerHealthSlider();
    showCounters();
    if (playerWeapons) eng::showNumber(grenadeAmountText.get(), playerWeapons->GetGrenadeAmount());
    checkWin();
    checkEndCutscene();
    hideKillLabelsAfterTheirMoment();
}

void GamePlayController::checkLoss() {
    if (missionOver()) return;
    const FirstPersonPlayer* p = player.get();
    if (p && p->hitPoints <= kDownAtOrBelow && !isGameOver) {
        eng::setActive(gameOverPanel2, true);
        isGameOver = true;
        startLoss(kDamagedReason);
    }
    if (time <= kTimeUpAtOrBelow && !isGameOver) {
        eng::setActive(gameOverPanel2, true);
        isGameOver = true;
        startLoss(kTimeOutReason);
    }
}

// What CheckGameOver's tail does, once however the loss came about: the reason, the clock
// stopped, the settlement 0.3 s later (a win that comes first cancels it).
void GamePlayController::startLoss(const char* reason) {
    if (lossStarted_) return;
    lossStarted_ = true;
    eng::showText(gameOverReasonText.get(), reason);
    cancelInvoke();
    invoke("ShowGameOver", kShowLossDelay);
}

// An enemy is an active "Flesh/BadNPC" object still alive: a corpse keeps its tag and its
// object for a while, and the switched-off levels hold enemies that do not count.
void GamePlayController::countEnemies() {
    eng::SceneObject::findAllWithTag(kEnemyTag, tagged_);
    const bool same = tagged_.size() == tracked_.size() &&
                      std::equal(tagged_.begin(), tagged_.end(), tracked_.begin(),
                                 [](const eng::SceneObject* o, const Tracked& t) { return o == t.object; });
    if (!same) trackTagged();
    enemies.clear();
    for (const Tracked& t : tracked_) {
        if (!t.healthOwner || t.health->damageableAlive()) enemies.emplace_back(t.object);
    }
}

// Each tagged object's health, found once: a death or a new soldier changes the list.
void GamePlayController::trackTagged() {
    std::swap(previous_, tracked_);
    tracked_.clear();
    for (eng::SceneObject* object : tagged_) {
        auto known = std::find_if(previous_.begin(), previous_.end(),
                                  [object](const Tracked& t) { return t.object == object; });
        if (known != previous_.end() && (!known->health || known->healthOwner)) {
            tracked_.push_back(*known);
            continue;
        }
        Damageable* health = findDamageable(*object);
        tracked_.push_back({object, dynamic_cast<eng::Component*>(health), health});
    }
}

void GamePlayController::showCounters() {
    if (winDue()) return;
    eng::showNumber(enemyCounterText.get(), cityOfDeath_ ? enemyDead / 2 : KillEnemy);
}

bool GamePlayController::winDue() const {
    if (!isGameWin) return false;
    if (cityOfDeath_) return enemies.empty();
    const SquadSpawner* spawner = SquadSpawner::instance.get();
    return spawner && squadClear(*spawner);
}

void GamePlayController::checkWin() {
    if (cityOfDeath_)
        checkWinCityOfDeath();
    else
        checkWinSquad();
}

// The check's line is said once a mission: every frame it would flood the log and cost a
// write to it each frame.
void GamePlayController::checkWinCityOfDeath() {
    if (!cityOfDeathLogged_) {
        eng::Log::info(".....CityOfDeath......");
        cityOfDeathLogged_ = true;
    }
    const FirstPersonPlayer* p = player.get();
    if (enemies.empty() && p && p->hitPoints >= 1 && isGameWin) {
        eng::Log::info(".....CityOfDeath...WIN......");
        CheckGameWin();
        isGameWin = false;
    }
}

// One death-match phase at a time: the next may start once the last has ended, the squad
// is still clear and the last brought no enemy who still stands (else its banner would come
// back over the fight every few seconds).
void GamePlayController::checkWinSquad() {
    const SquadSpawner* spawner = SquadSpawner::instance.get();
    const FirstPersonPlayer* p = player.get();
    if (!spawner || !squadClear(*spawner) || !p || p->hitPoints < 1 || !isGameWin) return;
    // Dead Zone's missions 2 and 5 end with the squad. Only a Dead Zone mission reads that
    // number: in the death match it is whatever Dead Zone mission was played last, which says
    // nothing about this fight.
    const std::int32_t deadZoneMission = MapManager::Mission_number_DeadZone;
    const bool deadZone = selectedMode() == GameMode::DeadZone;
    if (deadZone && (deadZoneMission == 2 || deadZoneMission == 5)) {
        CheckGameWin();
        isGameWin = false;
    } else if (!tdmRunning_ && !TDM_WIN && !missionOver() && !deathMatchEnemiesStanding()) {
        startRoutine(TDMSTART());
    }
    if (TDM_WIN) {
        CheckGameWin();
        isGameWin = false;
    }
}

// Asked every frame of the phase: the spawner's soldiers are its children, read in place.
bool GamePlayController::deathMatchEnemiesStanding() const {
    if (!TDMSpawner || !TDMSpawner->activeInHierarchy()) return false;
    for (const eng::Transform* child : TDMSpawner->transform().children()) {
        const Enemy* enemy = child->gameObject().getComponent<Enemy>();
        if (enemy && !enemy->counted()) return true;
    }
    return false;
}

void GamePlayController::checkEndCutscene() {
    if (!isCutScene || !enemies.empty()) return;
    isCutScene = false;
    eng::setActive(CutSceneTimeline, true);
    if (FirstPersonPlayer* p = player.get()) p->invulnerable = true;
    disableEveryAgent();
}

// The soldiers stop where they stand (routines, path, animation and weapon, not only their
// update); the squad's soldiers and any other registered agent are switched off.
void disableEveryAgent() {
    AI::HaltAll();
    AgentRegistry* registry = AgentRegistry::find();
    if (!registry) return;
    // A copy: switching an agent off may change the registry's list.
    const std::vector<eng::Ref<RegisteredAgent>> agents = registry->liveNpcs();
    for (const eng::Ref<RegisteredAgent>& agent : agents) {
        if (agent) agent->setEnabled(false);
    }
}

// An end panel stops time, so nothing timed would take these away: the short loss panel,
// the death-match banner and the kill labels go with the panel's coming.
void GamePlayController::clearTheViewForAnEndPanel() {
    eng::setActive(gameOverPanel2, false);
    eng::setActive(TDMCanvas, false);
    for (const eng::Ref<eng::SceneObject>* label : {&onekillText, &doublekillText, &tripplekillText, &killStreakText})
        eng::setActive(*label, false);
}

// Enemy damage and the squad spawner show the labels and leave them up; each goes again
// after its moment.
void GamePlayController::hideKillLabelsAfterTheirMoment() {
    const eng::Ref<eng::SceneObject>* labels[] = {&onekillText, &doublekillText, &tripplekillText, &killStreakText};
    const double now = eng::Time::time();
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        const eng::Ref<eng::SceneObject>& label = *labels[i];
        double& shownAt = killLabelShownAt_[i];
        if (!label || !label->activeSelf()) {
            shownAt = -1;
        } else if (shownAt < 0) {
            shownAt = now;
        } else if (now - shownAt >= kKillLabelSeconds) {
            label->setActive(false);
            shownAt = -1;
        }
    }
}

// ---- The death-match phase -------------------------------------------------------------------

eng::Routine GamePlayController::TDMSTART() {
    tdmRunning_ = true;
    co_await eng::seconds(kTdmBannerDelay);
    showPanelAtAuthoredScale(TDMCanvas, tdmCanvasScale_);
    co_await eng::seconds(kTdmBannerSeconds);
    eng::setActive(TDMCanvas, false);
    if (TDMCanvas) eng::Tween::scale(TDMCanvas->transform(), eng::Vec3(0), kPanelTweenSeconds);
    co_await eng::seconds(kTdmSpawnerDelay);
    eng::setActive(TDMSpawner, true);
    tdmRunning_ = false;
}

// A panel tweened to scale zero when it last went comes back at its size.
void GamePlayController::showPanelAtAuthoredScale(const eng::Ref<eng::SceneObject>& panel,
                                                  const eng::Vec3& authored) {
    if (!panel) return;
    eng::Tween::stopAll(panel->transform());
    panel->transform().setLocalScale(authored);
    panel->setActive(true);
}

// ---- Win ------------------------------------------------------------------------------------

// Paid and unlocked once; a later call (a second last kill, the death-match win) only shows
// the panel again. Nothing after a settled loss or while leaving.
void GamePlayController::CheckGameWin() {
    if (lossSettled_ || leaving_) return;
    if (!winCredited_) creditWin();
    cancelInvoke();
    invoke("ShowGameWin", kShowWinDelay);
}

void GamePlayController::creditWin() {
    winCredited_ = true;
    rewardPaid_ = 0;
    payLateReports();
    // The preference holds the highest open mission: only a win at that frontier opens one more.
    const std::optional<GameMode> mode = selectedMode();
    if (!storyMode_ || !mode) return;
    const Prefs::IntKey key =
        *mode == GameMode::DeadZone ? Prefs::currentlevel_DeadZone : Prefs::currentlevel_CityofDeath;
    if (missionNumber_ == Prefs::get(key)) Prefs::set(key, missionNumber_ + 1);
}

void GamePlayController::payLateReports() {
    const std::int32_t owed = reward - rewardPaid_;
    rewardPaid_ = reward;
    eng::showText(rewardText.get(), "$" + std::to_string(reward));
    SaveManager* store = SaveManager::Instance.get();
    if (!store) return;
    store->state.gold = addCash(store->state.gold, owed);
    store->Save();
    eng::showText(totalCoinsText.get(), "$" + std::to_string(store->state.gold));
}

void GamePlayController::ShowGameWin() {
    if (!winCredited_ || leaving_) return;
    EnablePanel(gameWinPanel.get());
    clearTheViewForAnEndPanel();
    playCue(&SoundManager::GameCompleteSound);
    eng::Time::setTimeScale(0);
    if (storyMode_ && missionNumber_ == static_cast<std::int32_t>(Levels.size()) && nextButton) {
        nextButton->gameObject().setActive(false);
    }
}

// ---- Loss -----------------------------------------------------------------------------------

// The armed win flag blocks this loss only while the win is actually due.
void GamePlayController::CheckGameOver() {
    if (missionOver()) return;
    const FirstPersonPlayer* p = player.get();
    if (p && p->hitPoints <= kDamagedAtOrBelow && !isGameOver && !winDue()) {
        isGameOver = true;
        startLoss(kDamagedReason);
    }
    if (time <= kTimeUpAtOrBelow && !isGameOver) {
        isGameOver = true;
        startLoss(kTimeOutReason);
    }
}

void GamePlayController::ShowGameOver() {
    if (missionOver()) return;
    lossSettled_ = true;
    const std::int32_t consolation = enemyDead * kConsolationPerReport;
    SaveManager* store = SaveManager::Instance.get();
    if (store) {
        store->state.gold = addCash(store->state.gold, consolation);
        store->Save();
    }
    eng::showNumber(enemyKilledText.get(), enemyDead);
    eng::showText(gameOverRewardText.get(), "$" + std::to_string(consolation));
    if (store) eng::showText(gameOverTotalCoinsText.get(), "$" + std::to_string(store->state.gold));
    EnablePanel(gameOverPanel.get());
    clearTheViewForAnEndPanel();
    playCue(&SoundManager::GameOverSound);
}

// ---- Clock, health, auto-fire, sensitivity ---------------------------------------------------

void GamePlayController::Timer() {
    time -= 1;
    eng::showText(timeText.get(), formatMissionTime(time));
}

void GamePlayController::UpdatePlayerHealthSlider() {
    const FirstPersonPlayer* p = player.get();
    if (!p) return;
    if (p->hitPoints > kLowHealthAbove && p->hitPoints < kLowHealthBelow && !isShowing && !isGameOver &&
        !missionOver()) {
        isShowing = true;
        eng::setActive(refillHealthPanel, true);
        playCue(&SoundManager::RevivePanelSound);
        eng::Time::setTimeScale(0);
    }
    if (healthSlider) healthSlider->setValueWithoutNotify(p->hitPoints);
}

void GamePlayController::AutoShoot() {
    SaveManager* store = SaveManager::Instance.get();
    if (store) store->AutoShootEnabled = !store->AutoShootEnabled;
    applyAutoShoot();
}

void GamePlayController::applyAutoShoot() {
    const SaveManager* store = SaveManager::Instance.get();
    const bool on = store && store->AutoShootEnabled;
    eng::setActive(tickImage, on);
    eng::setActive(FireBtn, !on);
}

void GamePlayController::SetMouseSensitivitySlider() {
    const SaveManager* store = SaveManager::Instance.get();
    if (store && mouseSensitivitySlider && mouseSensitivitySlider->value() != store->state.mouseSensitivity) {
        mouseSensitivitySlider->setValueWithoutNotify(store->state.mouseSensitivity);
    }
}

std::string_view GamePlayController::shownEndPanel() const {
    auto up = [](const eng::Ref<eng::SceneObject>& panel) { return panel && panel->activeSelf(); };
    if (up(gameWinPanel)) return "win";
    if (up(gameOverPanel)) return "game over";
    if (up(gameOverPanel2)) return "down";
    if (up(refillHealthPanel)) return "refill";
    if (up(pausePanel)) return "pause";
    if (up(objectivePanel)) return "objective";
    return "";
}

void GamePlayController::reflect(eng::Reflection<GamePlayController>& r) {
    r.base<GameModels>()
        .field("GameplayUI", &GamePlayController::GameplayUI)
        .field("TotalEnmeyRemaning", &GamePlayController::TotalEnmeyRemaning)
        .field("player", &GamePlayController::player)
        .field("playerWeapons", &GamePlayController::playerWeapons)
        .field("spriteRenderer", &GamePlayController::spriteRenderer)
        .method("CheckGameWin", &GamePlayController::CheckGameWin)
        .method("CommandCivilianToSave", &GamePlayController::CommandCivilianToSave)
        .method("ShowGameWin", &GamePlayController::ShowGameWin)
        .method("CheckGameOver", &GamePlayController::CheckGameOver)
        .method("ShowGameOver", &GamePlayController::ShowGameOver)
        .method("Timer", &GamePlayController::Timer)
        .method("UpdatePlayerHealthSlider", &GamePlayController::UpdatePlayerHealthSlider)
        .method("AutoShoot", &GamePlayController::AutoShoot)
        .method("SetMouseSensitivitySlider", &GamePlayController::SetMouseSensitivitySlider)
        .method("DisableAllPanels", &GamePlayController::DisableAllPanels)
        .method("ShowObjectivePanel", &GamePlayController::ShowObjectivePanel)
        .method("OnOkayButton", &GamePlayController::OnOkayButton)
        .method("OnPauseButton", &GamePlayController::OnPauseButton)
        .method("OnResumeButton", &GamePlayController::OnResumeButton)
        .method("OnRestartButton", &GamePlayController::OnRestartButton)
        .method("OnHomeButton", &GamePlayController::OnHomeButton)
        .method("ON_Level_next_Button", &GamePlayController::ON_Level_next_Button)
        .method("OnNextButton", &GamePlayController::OnNextButton)
        .method("OnStartButton", &GamePlayController::OnStartButton)
        .method("OnRateButton", &GamePlayController::OnRateButton)
        .method("OnLaterButton", &GamePlayController::OnLaterButton)
        .method("OnMouseSensitivitySlider", &GamePlayController::OnMouseSensitivitySlider)
        .method("ChangeCanvasToOverlay", &GamePlayController::ChangeCanvasToOverlay)
        .method("ChangeCanvasToCamera", &GamePlayController::ChangeCanvasToCamera)
        .method("StopAudio", &GamePlayController::StopAudio)
        .method("SkipCutseen", &GamePlayController::SkipCutseen)
        .method("SkipCutseenVideo", &GamePlayController::SkipCutseenVideo)
        .method("OnWatchVideoButton", &GamePlayController::OnWatchVideoButton)
        .method("AssignReward", &GamePlayController::AssignReward)
        .method("OnRefillHealthWatchVideoButton", &GamePlayController::OnRefillHealthWatchVideoButton)
        .method("AssignHealthReward", &GamePlayController::AssignHealthReward)
        .method("On_tryGun_Button", &GamePlayController::On_tryGun_Button)
        .method("TryGunReward", &GamePlayController::TryGunReward)
        .method("ShowAdWithCountdown", &GamePlayController::ShowAdWithCountdown);
}

ENGINE_COMPONENT(GamePlayController);

}  // namespace game
