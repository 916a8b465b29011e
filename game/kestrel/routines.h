// Timed routines for code that is not itself a scene component: reusable steps (wait
// seconds, wait for a condition), sequences of steps, wait loops, repeating actions, all
// run on the shared RoutineHost or on a component the caller names. Main thread only.
// Not a scheduler of its own: every routine here is an eng::Routine on some component.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "game/kestrel/singleton.h"

namespace Kestrel {

using Action = std::function<void()>;
using Condition = std::function<bool()>;

// ---- Steps ------------------------------------------------------------------------------

// A step's Behaviour is a member coroutine: its frame points at the step. Steps are
// therefore shared: every routine that runs a step holds a shared_ptr to it in its own
// frame, so the step lives until the last routine running it has ended or been stopped,
// whatever the caller does with its pointer meanwhile.
class RoutineSequence {
public:
    RoutineSequence() = default;
    explicit RoutineSequence(Action m_action) : action(std::move(m_action)) {}
    virtual ~RoutineSequence() = default;

    Action action;

    virtual eng::Routine Behaviour() = 0;
};

using StepPtr = std::shared_ptr<RoutineSequence>;
using Steps = std::vector<StepPtr>;

// Waits `seconds` (real seconds when `realTime`, else scaled), then runs `action`.
class RoutineDelay : public RoutineSequence {
public:
    RoutineDelay(Action m_action, float m_seconds, bool m_realTime)
        : RoutineSequence(std::move(m_action)), seconds(m_seconds), realTime(m_realTime) {}

    float seconds;
    bool realTime;

    eng::Routine Behaviour() override;
};

// Waits until `condition` holds (tested at once, then once a frame), then runs `action`.
// An empty condition counts as holding.
class RoutineCondition : public RoutineSequence {
public:
    RoutineCondition(Action m_action, Condition m_condition)
        : RoutineSequence(std::move(m_action)), condition(std::move(m_condition)) {}

    Condition condition;

    eng::Routine Behaviour() override;
};

// ---- Repeating actions --------------------------------------------------------------------

// Actions repeated on a host component, one routine per delay: wait a physics step, wait
// `delay` scaled seconds, run the action, for ever. std::function has no equality, so
// DoUpdate hands back an id that RemoveUpdate takes in place of the action itself.
class KestrelUpdate {
public:
    using ActionId = std::uint64_t;  // 0 names nothing

    struct UpdateRoutine {
        Action action;
        ActionId id = 0;
        eng::RoutineHandle routine;
    };

    explicit KestrelUpdate(eng::Component& host) : ownerComponent(&host) {}

    std::map<float, UpdateRoutine> updateRoutines;
    eng::Ref<eng::Component> ownerComponent;

    // Registers `action` under `delay` (seconds, scaled) and returns its id. A delay that
    // already has a running entry is left as it is: no second routine, 0 returned.
    ActionId DoUpdate(Action action, float delay);
    // Removes the action `id` from the entry under `delay`; the entry then holds no action,
    // so its routine stops and the entry goes. Another id does nothing.
    void RemoveUpdate(ActionId id, float delay);
    // Stops the routine under `delay` and drops the entry; nothing when there is none.
    void StopUpdate(float delay);

private:
    bool isRunning(const UpdateRoutine& entry) const;
    ActionId nextId_ = 1;
};

// ---- The shared host ------------------------------------------------------------------------

// The persistent component that runs routines for static code. Every operation is static;
// those that start something make the host on first use, those that stop something never do.
class RoutineHost : public Singleton<RoutineHost> {
public:
    // The repeating actions of the live host; empty until a host exists.
    static inline std::unique_ptr<KestrelUpdate> updator;

    static eng::RoutineHandle StartStaticRoutine(eng::Routine routine);
    static void StopStaticRoutine(eng::RoutineHandle handle);
    static eng::RoutineHandle Start_Routine(eng::Routine routine);
    static void StopAll();

    // A delay step (seconds scaled, or real when `realTime`).
    static eng::RoutineHandle AfterWait(Action action, float seconds, bool realTime);
    static eng::RoutineHandle AfterWait(eng::Component& Obj, Action action, float seconds, bool realTime);
    // The steps one after another in array order. Each starts on the frame after the one
    // before it ended; an empty array ends at once.
    static eng::RoutineHandle AfterWait(Steps sequences);
    static eng::RoutineHandle AfterWait(eng::Component& Obj, Steps sequences);
    // A condition step.
    static eng::RoutineHandle AfterWait(Action action, Condition condition);
    static eng::RoutineHandle AfterWait(eng::Component& Obj, Action action, Condition condition);
    // Until `condition` holds (tested before each wait): wait `seconds`, run `action`. With
    // 0 seconds the action runs without waiting, so the loop spins inside one frame until
    // the condition holds: pass a positive `seconds`.
    static eng::RoutineHandle WaitLoop(Action action, Condition condition, float seconds, bool realTime);
    static eng::RoutineHandle WaitLoop(eng::Component& Obj, Action action, Condition condition, float seconds,
                                       bool realTime);

    static KestrelUpdate::ActionId DoUpdate(Action action, float delay);
    static void RemoveUpdate(KestrelUpdate::ActionId id, float delay);
    static void StopUpdate(float delay);

    void awake() override;
    void onDestroy() override;

private:
    bool ownsUpdator_ = false;
};

// The component forms of RoutineHost, for callers that want their routines to end with
// the component that runs them.
class RoutineStatic {
public:
    static eng::RoutineHandle AfterWait(eng::Component& Obj, Action action, float seconds, bool realTime);
    static eng::RoutineHandle AfterWait(eng::Component& Obj, Steps sequences);
    static eng::RoutineHandle AfterWait(eng::Component& Obj, Action action, Condition condition);
    static eng::RoutineHandle WaitLoop(eng::Component& Obj, Action action, Condition condition, float seconds,
                                       bool realTime);
};

// ---- The chained builder ------------------------------------------------------------------------

// FlowBehaviour::Builder(*this).AfterWait(a, 1, false).AfterWait(b, ready).Start();
// The builder made last is kept in `instance`; a reference to it stays valid until the
// next Builder call.
class FlowBehaviour {
public:
    explicit FlowBehaviour(eng::Component& behaviour) : hostComponent(&behaviour) {}

    eng::Ref<eng::Component> hostComponent;
    Steps sequences;

    static inline std::shared_ptr<FlowBehaviour> instance;

    static FlowBehaviour& Builder(eng::Component& behaviour);
    // Append to this builder's list (in the intended chain, this is `instance`).
    FlowBehaviour& AfterWait(Action action, float seconds, bool realTime);
    FlowBehaviour& AfterWait(Action action, Condition condition);
    // Runs a copy of the list as a sequence on hostComponent: later appends do not reach
    // it. An empty handle when hostComponent is gone.
    eng::RoutineHandle Start();
};

}  // namespace Kestrel
