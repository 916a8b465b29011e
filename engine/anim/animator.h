// Animator: runs an AnimatorController (animator_controller.h) on its object: parameters
// set by game code, the current state of layer 0 and its normalised time. Headless there
// is no pose; a state is a name, a length and a clock. Transitions are instant (no blend).
//
// Timing: an animator steps in lateUpdate, by scaled delta × speed × the state's speed, so
// parameters set during update and routines take effect the same frame. A step advances
// the state's time, then takes the first transition whose conditions hold: any-state ones
// first, then the state's own. A trigger stays set until a transition that tests it is
// taken (or resetTrigger).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace eng {

struct AnimatorStateInfo {
    std::string_view name;  // valid while the controller lives; empty with no controller
    int shortNameHash = 0;
    int nameHash = 0;  // the same: there are no sub-state machines
    // Time in the state / its length: grows past 1 (looping or not), so a count of loops
    // or "has it played through" reads straight off it.
    float normalizedTime = 0;
    float lengthSeconds = 0;
    bool loop = false;
    float speed = 1;

    bool isName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Component {
public:
    // Null for none: parameters are still stored (typed by their first use), nothing plays.
    // A new controller (assigned here, or replaced in the library) starts at its default
    // state with default parameters, from the animator's next call or step. It must outlive
    // the animator: the library's live as long as the engine.
    const AnimatorController* controller = nullptr;

    float speed = 1;  // multiplies every state's speed; 0 holds
    // Off by default: disabling resets the state and the parameters to the controller's
    // defaults, so a re-enabled object starts its animation afresh.
    bool keepStateOnDisable = false;
    bool applyRootMotion = false;  // kept for scenes; headless there is no motion

    // Parameters by name or by animatorStringToHash(name). A name the controller lacks, or
    // of another type, is warned about once per animator and name and otherwise ignored;
    // a getter then returns 0 / false.
    void setFloat(std::string_view name, float value);
    void setInteger(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    int getInteger(std::string_view name) const;
    bool getBool(std::string_view name) const;
    // Whether a trigger is set and not yet consumed.
    bool getTrigger(std::string_view name) const;
    void setInteger(int nameHash, int value);
    void setFloat(int nameHash, float value);
    void setBool(int nameHash, bool value);
    void setTrigger(int nameHash);

    // Only layer 0 exists; another index is logged as an error and gives an empty info.
    AnimatorStateInfo currentStateInfo(int layer) const;
    // Jumps to a state at a normalised time (0 = its start). An unknown state is logged.
    void play(std::string_view stateName, float normalizedTime = 0);

    // Advances by `deltaSeconds` of scaled time (what lateUpdate does with the frame's delta).
    void step(float deltaSeconds);

    static void reflect(Reflection<Animator>& r);

    // Engine moments.
    void awake() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    struct Value {
        std::string name;
        int nameHash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    // What runs `controller`; rebuilt when the controller or its revision changes. Mutable
    // so that const readers see the controller assigned last.
    struct Run {
        const AnimatorController* controller = nullptr;
        std::uint32_t revision = 0;
        std::vector<Value> values;  // the controller's parameters, in its order, if it has one
        int state = 0;
        float stateSeconds = 0;
        std::vector<int> warned;  // name hashes already warned about
    };

    const Run& sync() const;
    void resetToDefaults() const;
    Value* find(std::string_view name, int nameHash, AnimatorParameterType type,
                bool createWithoutController) const;
    const Value* find(std::string_view name, int nameHash, AnimatorParameterType type) const;
    void warnOnce(int nameHash, const std::string& text) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t, float before, float after) const;
    void enter(int state, float normalizedTime);
    // What scene events and the runner call, by the names they use.
    void setTriggerByName(std::string name) { setTrigger(name); }
    void resetTriggerByName(std::string name) { resetTrigger(name); }
    void playByName(std::string stateName) { play(stateName); }

    mutable Run run_;
};

}  // namespace eng
