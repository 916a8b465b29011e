// LevelController: one on every level root of a mission scene. It registers the level's
// record as LevelModel::instance, places the player at the spawn point, plays the level's
// intro cutscene (or opens the objective panel), lets the player skip the intro directly or
// for a rewarded video, and slows time when the last enemy of the level dies.
//
// The skips act only while the intro runs; its end hides both skip buttons. The end slow
// motion leaves a paused game paused.
#pragma once

#include <vector>

#include "engine/anim/timeline_player.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "game/level/level_model.h"

namespace game {

class LevelController : public LevelModel {
public:
    // The end slow motion has started.
    bool Slomo = false;
    // Cutscene objects a skip hides.
    std::vector<eng::Ref<eng::SceneObject>> Cutseen;
    eng::Ref<eng::SceneObject> SkipBtn;
    // The button that offers the skip for a rewarded video.
    eng::Ref<eng::SceneObject> SkipVideoBtn;
    // The running intro, kept so that a skip can stop it.
    eng::RoutineHandle cutseenCoruntine;

    void CutseenSkip();
    void SkipCutseenVideo();
    bool introRunning() const { return introRunning_; }

    // The end slow motion, in real seconds.
    static constexpr float kSlowMotionStepSeconds = 2;
    static constexpr float kSlowMotionFirstScale = 0.005f;
    static constexpr float kSlowMotionSecondScale = 0.01f;

    static void reflect(eng::Reflection<LevelController>& r);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    eng::Routine intro();
    eng::Routine slowMotion();
    void endIntro();
    void showPlay();
    void placePlayer();

    bool introRunning_ = false;
};

// A marker for timelines; no behaviour.
class Timeline_PlayerMove : public eng::Component {
public:
    static void reflect(eng::Reflection<Timeline_PlayerMove>& r);
};

// Lets a timeline signal or a button jump its cutscene toward the end.
class SingalsEmitterTimeline : public eng::Component {
public:
    eng::Ref<eng::TimelinePlayer> director;
    void JumpTimeline();
    static constexpr float kJumpToSeconds = 7.56f;
    static void reflect(eng::Reflection<SingalsEmitterTimeline>& r);
};

// Shows one of several roof-and-container set pieces and one group of hostages at random.
class TimeLineRandomScript : public eng::Component {
public:
    std::vector<eng::Ref<eng::SceneObject>> RoofAndContainer;
    std::vector<eng::Ref<eng::SceneObject>> Hostages;
    static void reflect(eng::Reflection<TimeLineRandomScript>& r);

protected:
    void onEnable() override;
    void start() override;
};

}  // namespace game
