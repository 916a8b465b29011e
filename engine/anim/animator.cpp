/*
 * Keeps a run-time copy of a controller's parameters and steps a small state machine over it. The
 * public entry points go through sync, directly or by way of find, which rebuilds that copy when
 * the controller has changed; the private helpers rely on this having happened. Setters write into
 * the copied values, and the next step moves the clock, tests transitions against those values and
 * enters at most one new state. The copy is mutable, so const getters can rebuild it too.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/services/log.h"

namespace eng {

ENGINE_COMPONENT(Animator);

// The methods are bound through the ByName wrappers because the public ones are overloaded or take
// a default argument. Play called this way therefore starts the state at time 0.
void Animator::reflect(Reflection<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .method("SetTrigger", &Animator::setTriggerByName)
        .method("ResetTrigger", &Animator::resetTriggerByName)
        .method("Play", &Animator::playByName);
}

// ---- Binding ----------------------------------------------------------------------------

const Animator::Run& Animator::sync() const {
    // The pointer alone is not enough: a controller whose content was replaced at the same address
    // shows only in its revision.
    bool changed = controller != run_.controller || (controller && controller->revision() != run_.revision);
    if (!changed) return run_;
    run_.controller = controller;
    run_.revision = controller ? controller->revision() : 0;
    // A new controller may have what the old one lacked, so each name may warn again.
    run_.warned.clear();
    run_.values.clear();
    if (controller) {
        // Keeps the controller's order, because conditions refer to parameters by index into this
        // list. Values stored while there was no controller are dropped here.
        for (const AnimatorParameter& p : controller->parameters()) {
            run_.values.push_back(
                Value{p.name, p.nameHash, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
        }
    }
    resetToDefaults();
    return run_;
}

// Writes by index, so run_.values must already match the controller's parameters: call it only
// after sync. Without a controller it leaves stored values alone.
void Animator::resetToDefaults() const {
    if (!run_.controller) return;
    const auto& params = run_.controller->parameters();
    for (std::size_t i = 0; i < params.size(); ++i) {
        run_.values[i].f = params[i].defaultFloat;
        run_.values[i].i = params[i].defaultInt;
        run_.values[i].b = params[i].defaultBool;
    }
    run_.state = run_.controller->defaultState();
    run_.stateSeconds = 0;
}

void Animator::awake() {
    sync();
}

void Animator::onDisable() {
    // Needed before the reset, which would otherwise index values built for an earlier revision.
    sync();
    if (!keepStateOnDisable) resetToDefaults();
}

// ---- Parameters -----------------------------------------------------------------------------

void Animator::warnOnce(int nameHash, const std::string& text) const {
    // One list serves both kinds of warning, so a name warned about as missing stays quiet until
    // sync rebuilds the run.
    for (int h : run_.warned) {
        if (h == nameHash) return;
    }
    run_.warned.push_back(nameHash);
    Log::warning(text);
}

namespace {

// Calls made by hash have no name to show, so the message gives the number instead, as in "Hash
// 42".
std::string quoted(std::string_view name, int nameHash) {
    return name.empty() ? "Hash " + std::to_string(nameHash) : std::string(name);
}

}  // namespace

// Matches on the hash alone; the name serves for messages and for new entries. The pointer goes
// into run_.values, so use it at once: a later find may grow or rebuild the list.
Animator::Value* Animator::find(std::string_view name, int nameHash, AnimatorParameterType type,
                                bool createWithoutController) const {
    sync();
    for (Value& v : run_.values) {
        if (v.nameHash != nameHash) continue;
        if (v.type == type) return &v;
        if (!run_.controller) {
            // Without a controller the last setter decides what a name holds.
            v.type = type;
            return &v;
        }
        warnOnce(nameHash, "Parameter '" + quoted(name, nameHash) + "' is of type " +
                               animatorParameterTypeName(v.type) + ", not " +
                               animatorParameterTypeName(type) + ".");
        return nullptr;
    }
    if (!run_.controller) {
        // Setters by hash and all getters stop here, so only a setter that knows the name adds an
        // entry.
        if (!createWithoutController) return nullptr;
        run_.values.push_back(Value{std::string(name), nameHash, type});
        return &run_.values.back();
    }
    warnOnce(nameHash, "Parameter '" + quoted(name, nameHash) + "' does not exist.");
    return nullptr;
}

const Animator::Value* Animator::find(std::string_view name, int nameHash, AnimatorParameterType type) const {
    return find(name, nameHash, type, false);
}

void Animator::setFloat(std::string_view name, float value) {
    if (Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Float, true)) v->f = value;
}

void Animator::setInteger(std::string_view name, int value) {
    if (Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Int, true)) v->i = value;
}

void Animator::setBool(std::string_view name, bool value) {
    if (Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Bool, true)) v->b = value;
}

void Animator::setTrigger(std::string_view name) {
    if (Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Trigger, true)) v->b = true;
}

void Animator::resetTrigger(std::string_view name) {
    if (Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Trigger, true)) v->b = false;
}

void Animator::setFloat(int nameHash, float value) {
    if (Value* v = find({}, nameHash, AnimatorParameterType::Float, false)) v->f = value;
}

void Animator::setInteger(int nameHash, int value) {
    if (Value* v = find({}, nameHash, AnimatorParameterType::Int, false)) v->i = value;
}

void Animator::setBool(int nameHash, bool value) {
    if (Value* v = find({}, nameHash, AnimatorParameterType::Bool, false)) v->b = value;
}

void Animator::setTrigger(int nameHash) {
    if (Value* v = find({}, nameHash, AnimatorParameterType::Trigger, false)) v->b = true;
}

float Animator::getFloat(std::string_view name) const {
    const Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Float);
    return v ? v->f : 0.0f;
}

int Animator::getInteger(std::string_view name) const {
    const Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Int);
    return v ? v->i : 0;
}

bool Animator::getBool(std::string_view name) const {
    const Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Bool);
    return v && v->b;
}

bool Animator::getTrigger(std::string_view name) const {
    const Value* v = find(name, animatorStringToHash(name), AnimatorParameterType::Trigger);
    return v && v->b;
}

// ---- States -----------------------------------------------------------------------------------

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    const Run& run = sync();
    if (layer != 0) {
        Log::error("Invalid Layer Index '" + std::to_string(layer) + "'");
        return {};
    }
    // An empty info has an empty name, so isName is false for every state.
    if (!run.controller) return {};
    const AnimatorStateDesc& s = run.controller->states()[run.state];
    AnimatorStateInfo info;
    info.name = s.name;
    info.shortNameHash = s.nameHash;
    info.nameHash = s.nameHash;
    // Not wrapped for loops: 3 seconds into a 2 second state gives 1.5.
    info.normalizedTime = run.stateSeconds / s.lengthSeconds;
    info.lengthSeconds = s.lengthSeconds;
    info.loop = s.loop;
    info.speed = s.speed;
    return info;
}

// Reads run_.controller unchecked, so callers make sure there is one and that the index is valid.
void Animator::enter(int state, float normalizedTime) {
    run_.state = state;
    run_.stateSeconds = normalizedTime * run_.controller->states()[state].lengthSeconds;
}

void Animator::play(std::string_view stateName, float normalizedTime) {
    const Run& run = sync();
    // With no controller the index is -1, so the call ends in the same error as an unknown state.
    int state = run.controller ? run.controller->findState(stateName) : -1;
    if (state < 0) {
        Log::error(gameObject().path() + ": Animator has no state '" + std::string(stateName) + "'");
        return;
    }
    enter(state, normalizedTime);
}

// All conditions must hold. A transition with none passes, leaving its exit time, if it has one,
// as the only gate.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = run_.values[c.parameter];
        bool isInt = v.type == AnimatorParameterType::Int;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                // An Int is compared as a float, so 3 is greater than a threshold of 2.5.
                holds = isInt ? float(v.i) > c.threshold : v.f > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = isInt ? float(v.i) < c.threshold : v.f < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = v.i == static_cast<int>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v.i != static_cast<int>(c.threshold);
                break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t, float before, float after) const {
    const AnimatorStateDesc& s = run_.controller->states()[run_.state];
    // A plain threshold, which stays reached on later steps. For a looping state, an exit time of
    // 2 means after two full loops.
    if (!s.loop || t.exitTime >= 1) return after >= t.exitTime;
    // A looping state passes its exit time once per loop; the transition may leave only on
    // the step that passes it. A state just entered counts its start as passed.
    float from = before > 0 ? before : -1e-6f;
    // The first pass strictly after `from`. With exit time 0.75, a step from 0.5 to 0.8 gives 0.75
    // and may leave; one from 0.8 to 1.2 gives 1.75 and may not.
    float next = std::floor(from - t.exitTime) + 1 + t.exitTime;
    return next <= after;
}

void Animator::step(float deltaSeconds) {
    const Run& run = sync();
    if (!run.controller) return;
    const AnimatorStateDesc& s = run.controller->states()[run.state];
    // Taken before the clock moves, since `run` refers to run_ and would show the new time
    // afterwards.
    float before = run.stateSeconds / s.lengthSeconds;
    run_.stateSeconds += deltaSeconds * speed * s.speed;
    float after = run_.stateSeconds / s.lengthSeconds;
    // List order is priority: the first transition to pass every test wins.
    for (const AnimatorTransition& t : run.controller->transitions()) {
        if (t.from != kAnyState && t.from != run.state) continue;
        // Without this, an any-state transition whose conditions stay true would restart its own
        // target on every step.
        if (t.from == kAnyState && t.to == run.state && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && !exitTimeReached(t, before, after)) continue;
        if (!conditionsHold(t)) continue;
        // Cleared only once the transition is certain, so a trigger survives a transition that
        // fails on another condition.
        for (const AnimatorCondition& c : t.conditions) {
            Value& v = run_.values[c.parameter];
            if (v.type == AnimatorParameterType::Trigger) v.b = false;
        }
        // Time beyond the exit point is not carried over. Returning here limits a step to one
        // transition, so a chain of states takes one step for each.
        enter(t.to, 0);
        return;
    }
}

void Animator::lateUpdate() {
    step(Time::deltaTime());
}

}  // namespace eng
