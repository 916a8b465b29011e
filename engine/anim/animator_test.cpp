/*
 * Runs animators frame by frame on small controllers and checks the current state, its normalised
 * time, the parameters and the logged warnings. The fixture steps at 50 frames per second, so one
 * frame is 0.02 s and the expected times follow from frame counts. The later tests cover
 * controllers read from Json and the scene field that stores a controller by name.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/log.h"

namespace eng {
namespace {

// The shape of the NPC soldier's controller: "AnimState" picks idle, walk or run; the
// "Attack" trigger fires a one-shot from any state, which returns to idle at its end.
AnimatorController soldier() {
    // Walk and Run have no transition between them, so changing from one to the other goes through
    // Idle. No default is set, which makes Idle, the first state added, the start.
    AnimatorController c("Soldier");
    c.addInt("AnimState")
        .addTrigger("Attack")
        .addBool("Crouch")
        .addState("Idle", 1.0f, true)
        .addState("Walk", 0.8f, true)
        .addState("Run", 0.6f, true)
        .addState("Shoot", 0.5f, false)
        .addTransition("Idle", "Walk", {whenEquals("AnimState", 1)})
        .addTransition("Idle", "Run", {whenEquals("AnimState", 2)})
        .addTransition("Walk", "Idle", {whenEquals("AnimState", 0)})
        .addTransition("Run", "Idle", {whenEquals("AnimState", 0)})
        .addAnyStateTransition("Shoot", {whenTrigger("Attack")})
        .addTransition("Shoot", "Idle", {}, {.hasExitTime = true, .exitTime = 1});
    return c;
}

class AnimatorTest : public testing::Test {
protected:
    // The order of these members matters: the library is reached through the current engine, and
    // makeAnimator uses the controller reference, so engine comes first and animator last.
    Engine engine{{.framesPerSecond = 50}};
    const AnimatorController& controller = AnimatorControllerLibrary::current().add(soldier());
    Animator& animator = makeAnimator("npc");

    Animator& makeAnimator(const std::string& name) {
        Animator& a = SceneObject::create(name).addComponent<Animator>();
        a.controller = &controller;
        return a;
    }
    std::string state() const { return std::string(animator.currentStateInfo(0).name); }
};

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesIt) {
    animator.setTrigger("Attack");
    EXPECT_TRUE(animator.getTrigger("Attack"));
    engine.frame();
    EXPECT_EQ(state(), "Shoot");
    EXPECT_FALSE(animator.getTrigger("Attack"));
    // Consumed once: the shot runs on instead of restarting every frame.
    engine.runFrames(5);
    EXPECT_EQ(state(), "Shoot");
    // The frame that entered Shoot adds no time to it, so five more frames give 5 * 0.02 / 0.5 =
    // 0.2.
    EXPECT_NEAR(animator.currentStateInfo(0).normalizedTime, 5 * 0.02f / 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, TriggerNoTransitionCanTakeStaysSetUntilOneCan) {
    animator.setTrigger("Attack");
    engine.frame();
    // Shoot cannot re-enter itself, so a second trigger waits for the shot to end.
    animator.setTrigger("Attack");
    // The shot lasts 0.5 s, or 25 frames, so the limit leaves ample room.
    ASSERT_TRUE(engine.runUntil([&] { return state() == "Idle"; }, 2.0));
    // The frame that returns to Idle does not go on to take the waiting trigger as well; that
    // needs the next frame.
    EXPECT_TRUE(animator.getTrigger("Attack"));
    engine.frame();
    EXPECT_EQ(state(), "Shoot");
    EXPECT_FALSE(animator.getTrigger("Attack"));
}

TEST_F(AnimatorTest, IntegerConditionsPickTheState) {
    struct Case {
        int animState;
        // The cases run in sequence on one animator, so each starts in the state the last one
        // left. From Run, 3 matches no condition and Run stays; from Idle, 7 matches none and Idle
        // stays. Reordering them would change what is expected.
        const char* expected;
    } cases[] = {{1, "Walk"}, {0, "Idle"}, {2, "Run"}, {3, "Run"}, {0, "Idle"}, {7, "Idle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("AnimState " + std::to_string(c.animState));
        animator.setInteger("AnimState", c.animState);
        engine.frame();
        EXPECT_EQ(state(), c.expected);
        EXPECT_EQ(animator.getInteger("AnimState"), c.animState);
    }
}

TEST_F(AnimatorTest, UnknownParameterIsWarnedOncePerAnimatorAndName) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) animator.setInteger("Speed", i);
    animator.setTrigger("Reload");
    animator.setFloat("Speed", 1);
    // An unknown parameter reads as 0; the values set above were not kept.
    EXPECT_EQ(animator.getInteger("Speed"), 0);
    // Three integer calls, a float call and the read all name Speed, yet together they give one
    // warning.
    EXPECT_EQ(log.count("Parameter 'Speed' does not exist."), 1);
    EXPECT_EQ(log.count("Parameter 'Reload' does not exist."), 1);

    Animator& other = makeAnimator("other");
    other.setInteger("Speed", 1);
    // The count covers the whole capture: one warning from the first animator and one from the
    // second.
    EXPECT_EQ(log.count("Parameter 'Speed' does not exist."), 2);
}

TEST_F(AnimatorTest, ParameterOfAnotherTypeIsWarnedAndLeftAlone) {
    LogCapture log;
    animator.setFloat("AnimState", 2.5f);
    animator.setFloat("AnimState", 2.5f);
    // Still the default, so 2.5 was neither stored nor rounded into the int.
    EXPECT_EQ(animator.getInteger("AnimState"), 0);
    EXPECT_EQ(log.count("Parameter 'AnimState' is of type int, not float."), 1);
}

TEST_F(AnimatorTest, NormalisedTimeOfLoopingStateGrowsPastOne) {
    engine.runFrames(75);  // 1.5 s in a 1 s looping state
    AnimatorStateInfo info = animator.currentStateInfo(0);
    EXPECT_TRUE(info.isName("Idle"));
    EXPECT_FALSE(info.isName("Walk"));
    EXPECT_EQ(info.shortNameHash, animatorStringToHash("Idle"));
    // 75 * 0.02 s over a length of 1 s gives 1.5; the time is not wrapped back to 0.5 when the
    // loop restarts.
    EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-3f);
}

TEST_F(AnimatorTest, StateTimeFollowsScaledTimeAndSpeed) {
    animator.speed = 2;
    engine.runFrames(10);
    // Ten frames of 0.02 s at double speed are 0.4 s of a state 1 s long.
    EXPECT_NEAR(animator.currentStateInfo(0).normalizedTime, 0.4f, 1e-4f);
    // With scaled time stopped, ten more frames must add nothing.
    Time::setTimeScale(0);
    engine.runFrames(10);
    EXPECT_NEAR(animator.currentStateInfo(0).normalizedTime, 0.4f, 1e-4f);
}

// The exit point at 0.5 comes round once in every loop, at 0.5, 1.5 and so on. Done is set at 0.6,
// so a plain test for a time of at least 0.5 would leave at once; the test expects the animator to
// wait for 1.5.
TEST_F(AnimatorTest, ExitTimeOfLoopingStateIsTakenOnlyAsALoopPassesIt) {
    AnimatorController c("Looper");
    c.addBool("Done")
        .addState("Loop", 1.0f, true)
        .addState("After", 1.0f, false)
        .addTransition("Loop", "After", {whenTrue("Done")}, {.hasExitTime = true, .exitTime = 0.5f});
    animator.controller = &AnimatorControllerLibrary::current().add(std::move(c));
    engine.runFrames(30);  // 0.6: past this loop's exit point with the condition false
    animator.setBool("Done", true);
    engine.runFrames(40);  // 1.4
    EXPECT_EQ(state(), "Loop");
    engine.runFrames(10);  // 1.6: the next loop passed 1.5
    EXPECT_EQ(state(), "After");
}

TEST_F(AnimatorTest, DisablingResetsStateAndParametersUnlessKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "reset");
        animator.keepStateOnDisable = keep;
        animator.setInteger("AnimState", 1);
        engine.frame();
        animator.setEnabled(false);
        animator.setEnabled(true);
        // No frame runs between enabling and this check, so the reset has to show straight away
        // and not on the next update.
        EXPECT_EQ(state(), keep ? "Walk" : "Idle");
        EXPECT_EQ(animator.getInteger("AnimState"), keep ? 1 : 0);
        animator.setInteger("AnimState", 0);
        engine.frame();
    }
}

TEST_F(AnimatorTest, WithoutControllerParametersAreStoredSilently) {
    LogCapture log;
    Animator& bare = SceneObject::create("bare").addComponent<Animator>();
    bare.setInteger("AnimState", 3);
    bare.setTrigger("Attack");
    bare.setBool("Crouch", true);
    engine.frame();
    EXPECT_EQ(bare.getInteger("AnimState"), 3);
    // No controller means no transition to consume the trigger, so it is still set after a frame.
    EXPECT_TRUE(bare.getTrigger("Attack"));
    EXPECT_TRUE(bare.getBool("Crouch"));
    EXPECT_TRUE(bare.currentStateInfo(0).name.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimatorTest, ReplacingTheControllerRestartsItsAnimators) {
    animator.setInteger("AnimState", 1);
    engine.frame();
    ASSERT_EQ(state(), "Walk");
    AnimatorController replacement = soldier();
    // Run is neither the old default nor the current state, so reaching it can only come from
    // restarting on the new description.
    replacement.setDefaultState("Run");
    AnimatorControllerLibrary::current().add(std::move(replacement));
    EXPECT_EQ(animator.controller, &controller);  // the same address, a new description
    // Read without running a frame after the replacement, so the animator has to show the new
    // description by the time it is asked.
    EXPECT_EQ(state(), "Run");
    EXPECT_EQ(animator.getInteger("AnimState"), 0);
}

// ---- Files --------------------------------------------------------------------------------

TEST_F(AnimatorTest, ControllerFromJsonRuns) {
    // Leaves out several optional keys on purpose: no defaultState, so Idle starts; no loop on
    // Shoot, so it plays once; and no "from" on the first transition, so it applies from any
    // state.
    Json doc = Json::parse(R"({
        "parameters": [{"name": "AnimState", "type": "int", "default": 0},
                       {"name": "Attack", "type": "trigger"}],
        "states": [{"name": "Idle", "length": 1, "loop": true},
                   {"name": "Shoot", "length": 0.5}],
        "transitions": [{"to": "Shoot", "conditions": [{"parameter": "Attack", "mode": "if"}]},
                        {"from": "Shoot", "to": "Idle", "exitTime": 1}]
    })");
    std::string error;
    const AnimatorController* c =
        AnimatorControllerLibrary::current().loadJson("FromFile", doc, "FromFile.json", error);
    ASSERT_TRUE(c) << error;
    animator.controller = c;
    animator.setTrigger("Attack");
    engine.frame();
    EXPECT_EQ(state(), "Shoot");
    // 25 frames of 0.02 s are exactly the 0.5 s length of Shoot, which brings it to its exit time
    // of 1.
    engine.runFrames(25);
    EXPECT_EQ(state(), "Idle");
}

// Each document breaks one rule, and the whole message is compared, so changing a wording or a
// path in the reader means changing it here too.
TEST_F(AnimatorTest, BadControllerFileIsRefusedNamingTheEntry) {
    struct Case {
        const char* doc;
        const char* message;
    } cases[] = {
        {R"({"states": []})", "a.json: states: a controller needs at least one state"},
        {R"({"states": [{"name": "Idle"}]})", "a.json: states[0].length: missing"},
        {R"({"states": [{"name": "Idle", "length": 1}],
             "transitions": [{"from": "Idle", "to": "Run", "exitTime": 1}]})",
         "a.json: transitions[0].to: no state is named 'Run'"},
        {R"({"parameters": [{"name": "On", "type": "bool"}], "states": [{"name": "A", "length": 1}],
             "transitions": [{"to": "A", "conditions": [{"parameter": "On", "mode": "greater", "value": 1}]}]})",
         "a.json: transitions[0].conditions[0].mode: cannot test a bool parameter"},
        {R"({"parameters": [{"name": "N", "type": "number"}], "states": [{"name": "A", "length": 1}]})",
         "a.json: parameters[0].type: unknown parameter type 'number' (float, int, bool, trigger)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        std::string error;
        EXPECT_FALSE(
            AnimatorControllerLibrary::current().loadJson("Bad", Json::parse(c.doc), "a.json", error));
        EXPECT_EQ(error, c.message);
    }
    // None of the refused documents may have been added under the name they were loaded with.
    EXPECT_FALSE(AnimatorControllerLibrary::current().find("Bad"));
}

TEST_F(AnimatorTest, SceneFieldNamesAControllerOfTheLibrary) {
    // A controller is found by name in the library and not through the context, so resolving no
    // objects is enough here.
    struct NoPaths : FieldContext {
        SceneObject* resolveObject(const std::string&) const override { return nullptr; }
    } context;
    const FieldInfo* field = TypeRegistry::instance().find("Animator")->findField("controller");
    ASSERT_TRUE(field);
    Animator& a = SceneObject::create("scene").addComponent<Animator>();
    field->read(a, Json("Soldier"), context);
    // Compares addresses: the field has to refer to the library's own controller, not to a copy.
    EXPECT_EQ(a.controller, &controller);
    EXPECT_EQ(field->write(a), Json("Soldier"));
    EXPECT_THROW(field->read(a, Json("Nobody"), context), FieldError);
}

}  // namespace
}  // namespace eng
