// Animator controllers: the description an Animator runs. Parameters with defaults, states
// (name, length in seconds, loop), and transitions between states on conditions over the
// parameters. Built in code or read from content/animators/<Name>.json. No clips, curves,
// layers beyond the first, blending or blend trees: only the state time the game reads.
//
// content/animators/Soldier.json:
//   {"parameters": [{"name": "AnimState", "type": "int", "default": 0},
//                   {"name": "Attack", "type": "trigger"}],
//    "states": [{"name": "Idle", "length": 1.5, "loop": true},
//               {"name": "Shoot", "length": 0.4, "loop": false, "speed": 1}],
//    "defaultState": "Idle",                               optional, the first state otherwise
//    "transitions": [{"from": "Idle", "to": "Shoot",       no "from": from any state
//                     "conditions": [{"parameter": "Attack", "mode": "if"}],
//                     "exitTime": 0.9,                     optional, normalised
//                     "canTransitionToSelf": false}]}      any-state transitions only
// Parameter types: "float", "int", "bool", "trigger". Condition modes: "if" and "ifNot"
// (bool true / false; a trigger is set), "greater", "less" (float, int), "equals",
// "notEqual" (int), with "value" the threshold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
const char* animatorParameterTypeName(AnimatorParameterType type);

// The engine's name hash: stable across runs, the same for a state and for a parameter name.
int animatorStringToHash(std::string_view name);

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // bools and triggers
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateDesc {
    std::string name;
    int nameHash = 0;
    float lengthSeconds = 1;  // > 0
    bool loop = false;
    float speed = 1;
};

inline constexpr int kAnyState = -1;

struct AnimatorTransition {
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of `from` at which the transition may leave
    bool canTransitionToSelf = false;
};

// Condition builders for code-built controllers, by parameter name.
struct ConditionSpec {
    std::string parameter;
    AnimatorConditionMode mode;
    float threshold = 0;
};
inline ConditionSpec whenTrigger(std::string p) {
    return {std::move(p), AnimatorConditionMode::If};
}
inline ConditionSpec whenTrue(std::string p) {
    return {std::move(p), AnimatorConditionMode::If};
}
inline ConditionSpec whenFalse(std::string p) {
    return {std::move(p), AnimatorConditionMode::IfNot};
}
inline ConditionSpec whenEquals(std::string p, int v) {
    return {std::move(p), AnimatorConditionMode::Equals, float(v)};
}
inline ConditionSpec whenNotEqual(std::string p, int v) {
    return {std::move(p), AnimatorConditionMode::NotEqual, float(v)};
}
inline ConditionSpec whenGreater(std::string p, float v) {
    return {std::move(p), AnimatorConditionMode::Greater, v};
}
inline ConditionSpec whenLess(std::string p, float v) {
    return {std::move(p), AnimatorConditionMode::Less, v};
}

struct TransitionOptions {
    bool hasExitTime = false;
    float exitTime = 1;
    bool canTransitionToSelf = false;
};

// Immutable once an Animator runs it. The builder methods assert on names that do not fit
// (code is checked by its tests); files go through AnimatorControllerLibrary::loadJson,
// which reports instead.
class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}

    AnimatorController& addFloat(std::string name, float defaultValue = 0);
    AnimatorController& addInt(std::string name, int defaultValue = 0);
    AnimatorController& addBool(std::string name, bool defaultValue = false);
    AnimatorController& addTrigger(std::string name);
    // The first state added is the default until setDefaultState.
    AnimatorController& addState(std::string name, float lengthSeconds, bool loop, float speed = 1);
    AnimatorController& setDefaultState(std::string_view name);
    AnimatorController& addTransition(std::string_view from, std::string_view to,
                                      std::vector<ConditionSpec> conditions, TransitionOptions options = {});
    AnimatorController& addAnyStateTransition(std::string_view to, std::vector<ConditionSpec> conditions,
                                              TransitionOptions options = {});

    const std::string& name() const { return name_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorStateDesc>& states() const { return states_; }
    // Any-state transitions first, then each state's own, each group in the order added:
    // the order they are tried in.
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }

    int findParameter(std::string_view name) const;
    int findParameter(int nameHash) const;
    int findState(std::string_view name) const;
    int findState(int nameHash) const;

    // Moved on when the library replaces this description, so animators running it notice.
    std::uint32_t revision() const { return revision_; }

private:
    friend class AnimatorControllerLibrary;
    AnimatorController& addParameter(AnimatorParameter p);
    AnimatorCondition resolve(const ConditionSpec& wanted) const;
    void insertTransition(AnimatorTransition t);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorStateDesc> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
    std::uint32_t revision_ = 0;
};

// The controllers a run knows, by name; one per Engine (made on first use). A controller
// once added keeps its address while the engine lives; adding one under a name already
// taken replaces its description in place, and animators running it restart at its
// default state.
class AnimatorControllerLibrary : public EngineSystem {
public:
    static AnimatorControllerLibrary& current();

    const AnimatorController& add(AnimatorController controller);
    // Reads one controller (format above) named `name`. On a bad document returns null with
    // one message naming `source`, the entry and the field, and changes nothing.
    const AnimatorController* loadJson(const std::string& name, const Json& document,
                                       const std::string& source, std::string& error);
    // A controller by name: one added, else content/animators/<name>.json of the running
    // engine's content folder, read once. Null with `error` set when neither has it.
    const AnimatorController* find(std::string_view name, std::string& error);
    const AnimatorController* find(std::string_view name);

private:
    AnimatorController* findAdded(std::string_view name) const;
    std::vector<std::unique_ptr<AnimatorController>> controllers_;
    std::vector<std::pair<std::string, std::string>> failed_;  // name and why, looked for once
};

// Scene files write a controller's name, or null for none. An unknown name is refused.
template <>
struct FieldCodec<const AnimatorController*> {
    static constexpr const char* kName = "animator controller (name)";
    static void read(const AnimatorController*& out, const Json& v, const FieldContext& context);
    static Json write(const AnimatorController* controller);
};

}  // namespace eng
