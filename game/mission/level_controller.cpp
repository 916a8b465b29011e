/*
 * Takes a level from its start to its last enemy. start() either opens the objective panel at once
 * or runs the intro; the intro ends by its own timer or by a skip, and both ways lower
 * introRunning_ and meet in endIntro(), which brings back the play interface and places the player
 * again. From then on update() watches the enemy count and starts the slow motion once. The
 * mission controller is looked up afresh at each use and may be absent. The small timeline helpers
 * at the end work independently of the level.
 */
#include "game/mission/level_controller.h"

#include <functional>

#include "engine/anim/timeline_player.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/log.h"
#include "game/ads/ads_calling_helper.h"
#include "game/mission/game_play_controller.h"
#include "game/player/first_person_player.h"
#include "game/player/player_look.h"

namespace game {
namespace {

// Null when no mission record is registered or when it is of another type, so callers test the
// result before using it.
GamePlayController* controller() {
    return dynamic_cast<GamePlayController*>(GameModels::Instance.get());
}

}  // namespace

void LevelController::awake() {
    instance = this;
    if (isBossLevel) {
        for (const auto& item : itemsToRemove) eng::setActive(item, false);
    }
}

void LevelController::start() {
    GamePlayController* mission = controller();
    if (isCutscene) {
        // Raised before intro() is started, because intro() is what lowers it again.
        introRunning_ = true;
        cutseenCoruntine = startRoutine(intro());
        if (mission) {
            eng::setActive(mission->UIAllGamePlay, false);
            if (mission->crossHair) mission->crossHair->transform().setLocalScale(eng::Vec3(0));
        }
    } else if (mission) {
        mission->ShowObjectivePanel();
    }
    // Also done under a cutscene; endIntro() repeats it, as the player may have moved by then.
    placePlayer();
}

// The wait is in game time, so a time scale of 0 holds the intro too. Its own handle is dropped
// before endIntro(), leaving nothing to stop later.
eng::Routine LevelController::intro() {
    co_await eng::seconds(cutSceneTime);
    introRunning_ = false;
    cutseenCoruntine = {};
    eng::setActive(CutScene_Timeline, false);
    eng::setActive(level_Assets, true);
    endIntro();
}

// Only while the intro runs: a skip later would teleport the player mid-fight and open the
// objective panel (and a second clock) again.
void LevelController::CutseenSkip() {
    if (!introRunning_) return;
    // Without this the timer would still run out: a 3 s intro skipped after 1 s would reopen the
    // objective panel and move the player again at 3 s.
    stopRoutine(cutseenCoruntine);
    cutseenCoruntine = {};
    introRunning_ = false;
    // Hidden only on a skip; the intro's own end leaves these objects as they are.
    for (const auto& part : Cutseen) eng::setActive(part, false);
    eng::setActive(CutScene_Timeline, false);
    eng::setActive(level_Assets, true);
    endIntro();
}

void LevelController::SkipCutseenVideo() {
    if (!introRunning_) return;
    // The video can outlast the level, hence the weak handle. It can also outlast the intro;
    // CutseenSkip() checks introRunning_ again and then does nothing.
    Ads_Calling_Helper::ShowRewardedVideo([self = eng::Ref<LevelController>(this)] {
        if (LevelController* live = self.get())
            live->CutseenSkip();
        else
            eng::Log::info("The cutscene skip reward came after its level was gone; nothing to skip");
    });
}

void LevelController::endIntro() {
    eng::setActive(SkipBtn, false);
    eng::setActive(SkipVideoBtn, false);
    showPlay();
    placePlayer();
}

// Undoes what start() hid for the cutscene: the play interface, and the cross hair, which is
// scaled instead of switched off.
void LevelController::showPlay() {
    GamePlayController* mission = controller();
    if (!mission) return;
    eng::setActive(mission->UIAllGamePlay, true);
    if (mission->crossHair) mission->crossHair->transform().setLocalScale(eng::Vec3(1));
    mission->ShowObjectivePanel();
}

// At the spawn point's position and facing; the view turns with the body.
void LevelController::placePlayer() {
    GamePlayController* mission = controller();
    FirstPersonPlayer* player = mission ? mission->player.get() : nullptr;
    if (!mission) return;
    // Falls back to the registered player when the controller holds none. Without a controller
    // nobody is moved.
    if (!player) player = FirstPersonPlayer::instance.get();
    if (!player || !SpawnPoint) return;
    player->MovePlayer(SpawnPoint->position());
    player->transform().setLocalRotation(SpawnPoint->localRotation());
    if (player->viewObj) {
        // Despite its name this field takes the turn about the vertical axis, the y angle. Setting
        // the body alone would leave the look component with its old heading.
        if (PlayerLook* look = player->viewObj->getComponent<PlayerLook>())
            look->rotationX = eng::math::eulerAngles(SpawnPoint->localRotation()).y;
    }
}

// A grenade can take the count from 1 to -1 in one frame.
void LevelController::update() {
    // Slomo is not lowered again here, so the slow motion starts at most once per level object.
    if (totalEmenies <= 0 && !Slomo) {
        Slomo = true;
        startRoutine(slowMotion());
    }
}

// In real time; a paused game (the objective panel, a level that starts with no enemy)
// stays paused, and the player kit brings a slowed scale back to 1 by itself.
eng::Routine LevelController::slowMotion() {
    auto slowTo = [](float scale) {
        // Tested at each step, so a pause that begins between the two steps is kept as well.
        if (eng::Time::timeScale() != 0) eng::Time::setTimeScale(scale);
    };
    eng::Log::info(".....SlowMotion......UP");
    slowTo(kSlowMotionFirstScale);
    // In game time, a scale held at 0.005 would stretch these 2 s to 400 real seconds.
    co_await eng::realSeconds(kSlowMotionStepSeconds);
    eng::Log::info(".....SlowMotion......MId");
    slowTo(kSlowMotionSecondScale);
    co_await eng::realSeconds(kSlowMotionStepSeconds);
    eng::Log::info(".....SlowMotion......Down");
}

void LevelController::reflect(eng::Reflection<LevelController>& r) {
    r.base<LevelModel>()
        .field("Slomo", &LevelController::Slomo)
        .field("Cutseen", &LevelController::Cutseen)
        .field("SkipBtn", &LevelController::SkipBtn)
        .field("SkipVideoBtn", &LevelController::SkipVideoBtn)
        .method("CutseenSkip", &LevelController::CutseenSkip)
        .method("SkipCutseenVideo", &LevelController::SkipCutseenVideo);
}

ENGINE_COMPONENT(LevelController);

// ---- Timeline helpers ---------------------------------------------------------------------

void Timeline_PlayerMove::reflect(eng::Reflection<Timeline_PlayerMove>&) {}

ENGINE_COMPONENT(Timeline_PlayerMove);

void SingalsEmitterTimeline::JumpTimeline() {
    // An absolute position, not an advance: a cutscene already past it is moved back.
    if (director) director->setTime(kJumpToSeconds);
}

void SingalsEmitterTimeline::reflect(eng::Reflection<SingalsEmitterTimeline>& r) {
    r.field("director", &SingalsEmitterTimeline::director).method("JumpTimeline", &SingalsEmitterTimeline::JumpTimeline);
}

ENGINE_COMPONENT(SingalsEmitterTimeline);

// Runs at each enabling, while start() runs once. Enabling the object again therefore hides the
// roof pieces without choosing a new one; the hostages are left alone.
void TimeLineRandomScript::onEnable() {
    for (const auto& piece : RoofAndContainer) eng::setActive(piece, false);
}

void TimeLineRandomScript::start() {
    auto showOneOf = [](const std::vector<eng::Ref<eng::SceneObject>>& pieces) {
        if (pieces.empty()) return;
        // The upper bound is exclusive: three pieces give an index from 0 to 2. An empty list has
        // to return earlier, as it has no valid index.
        eng::setActive(pieces[static_cast<std::size_t>(eng::Random::range(0, static_cast<int>(pieces.size())))], true);
    };
    showOneOf(RoofAndContainer);
    showOneOf(Hostages);
}

void TimeLineRandomScript::reflect(eng::Reflection<TimeLineRandomScript>& r) {
    r.field("RoofAndContainer", &TimeLineRandomScript::RoofAndContainer)
        .field("Hostages", &TimeLineRandomScript::Hostages);
}

ENGINE_COMPONENT(TimeLineRandomScript);

}  // namespace game
