/*
 * Turns delays, condition waits, step sequences, loops and repeating actions into coroutines
 * started on a component. The forms without a component pass Instance() to the overload that takes
 * one, and RoutineStatic and FlowBehaviour end in those same overloads. Repeating actions go
 * through one KestrelUpdate table, which the first host creates in awake and drops in onDestroy.
 * Calls that stop something test for a host or a table first, so they create neither.
 */
#include "game/kestrel/routines.h"

#include <cassert>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine_scheduler.h"

namespace Kestrel {

ENGINE_COMPONENT(RoutineHost);

namespace {

bool holds(const Condition& condition) {
    // The emptiness test has to come first: calling an empty std::function throws
    // std::bad_function_call.
    return !condition || condition();
}

// The wrappers below take their steps by value: coroutine parameters live in the frame,
// which is what keeps each step alive while its Behaviour runs.
eng::Routine runStep(StepPtr step) {
    co_await step->Behaviour();
}

eng::Routine runSteps(Steps steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A step that ends mid-frame hands over on the next frame, so a condition step
        // after a delay is first tested on the frame after the delay's action.
        if (i > 0) co_await eng::nextFrame();
        // A null step is skipped but still costs its hand-over frame: in {A, null, B}, B starts
        // two frames after A ends.
        if (steps[i]) co_await steps[i]->Behaviour();
    }
}

eng::Routine waitLoop(Action action, Condition condition, float seconds, bool realTime) {
    // One delay object serves all turns of the loop; it lives in this coroutine's frame, and each
    // Behaviour call makes a fresh routine from it. The condition is not tested again between the
    // wait and the action, so a condition that comes true during a wait still gets that turn's
    // action.
    RoutineDelay delay(std::move(action), seconds, realTime);
    while (!holds(condition)) {
        if (seconds != 0) {
            co_await delay.Behaviour();
        } else if (delay.action) {
            delay.action();
        }
    }
}

eng::Routine repeatForever(Action action, float delay) {
    for (;;) {
        // The step wait adds to the delay, so the period is longer than `delay`: at 50 steps a
        // second, 0.5 s gives 1 + 25 = 26 frames. It also means the action cannot run while
        // DoUpdate is still starting the routine.
        co_await eng::nextPhysicsStep();
        co_await eng::seconds(delay);
        if (action) action();
    }
}

}  // namespace

// ---- Steps ------------------------------------------------------------------------------

eng::Routine RoutineDelay::Behaviour() {
    co_await eng::WaitSeconds{seconds, realTime};
    if (action) action();
}

eng::Routine RoutineCondition::Behaviour() {
    // The predicate captures the step itself, so it relies on the shared_ptr that runStep or
    // runSteps keeps in its frame.
    co_await eng::until([this] { return holds(condition); });
    if (action) action();
}

// ---- Repeating actions --------------------------------------------------------------------

bool KestrelUpdate::isRunning(const UpdateRoutine& entry) const {
    return eng::Engine::current().routines().isRunning(entry.routine);
}

KestrelUpdate::ActionId KestrelUpdate::DoUpdate(Action action, float delay) {
    assert(!std::isnan(delay) && "a delay of NaN cannot key the table");
    // Where the assert is compiled out, this still turns NaN away. NaN compares false with every
    // number, so std::map would take it as equal to whatever key it met.
    if (std::isnan(delay) || !ownerComponent) return 0;
    auto existing = updateRoutines.find(delay);
    // An entry whose routine has ended (StopAll, the host deactivated) is no entry: leaving
    // it would block the delay for ever.
    if (existing != updateRoutines.end() && isRunning(existing->second)) return 0;
    // The action is copied here before the next line moves it into the coroutine. The routine runs
    // its own copy, so changing entry.action later has no effect on it. The id is used up even
    // when the start fails, so a later registration in this table gets a different one.
    UpdateRoutine entry{action, nextId_++, {}};
    entry.routine = ownerComponent->startRoutine(repeatForever(std::move(action), delay));
    if (!entry.routine) return 0;  // the host is inactive; the engine has logged it
    ActionId id = entry.id;
    // Stored after a successful start, so a failed one leaves the table as it was. The assignment
    // also overwrites an ended entry under the same delay.
    updateRoutines[delay] = std::move(entry);
    return id;
}

void KestrelUpdate::RemoveUpdate(ActionId id, float delay) {
    auto it = updateRoutines.find(delay);
    // The id check protects a newer registration: if the delay has been stopped and registered
    // again, a late call with the old id leaves the new routine running.
    if (it == updateRoutines.end() || it->second.id != id) return;
    StopUpdate(delay);
}

void KestrelUpdate::StopUpdate(float delay) {
    auto it = updateRoutines.find(delay);
    if (it == updateRoutines.end()) return;
    // With the host gone there is nothing to stop, but the entry is still erased.
    if (ownerComponent) ownerComponent->stopRoutine(it->second.routine);
    updateRoutines.erase(it);
}

// ---- The shared host ------------------------------------------------------------------------

void RoutineHost::awake() {
    // Must run before the test below, since it claims the instance slot that isInstance compares
    // against.
    Singleton::awake();
    // A second host is on its way out: the table stays with the first.
    if (!isInstance()) return;
    updator = std::make_unique<KestrelUpdate>(*this);
    ownsUpdator_ = true;
}

void RoutineHost::onDestroy() {
    // Without the flag, a duplicate host being destroyed would delete the table that the first
    // host still uses.
    if (ownsUpdator_) updator.reset();
}

eng::RoutineHandle RoutineHost::StartStaticRoutine(eng::Routine routine) {
    return Instance().startRoutine(std::move(routine));
}

void RoutineHost::StopStaticRoutine(eng::RoutineHandle handle) {
    if (instance) instance->stopRoutine(handle);
}

eng::RoutineHandle RoutineHost::Start_Routine(eng::Routine routine) {
    return StartStaticRoutine(std::move(routine));
}

void RoutineHost::StopAll() {
    if (instance) instance->stopAllRoutines();
}

eng::RoutineHandle RoutineHost::AfterWait(Action action, float seconds, bool realTime) {
    return AfterWait(Instance(), std::move(action), seconds, realTime);
}

eng::RoutineHandle RoutineHost::AfterWait(eng::Component& Obj, Action action, float seconds, bool realTime) {
    return Obj.startRoutine(runStep(std::make_shared<RoutineDelay>(std::move(action), seconds, realTime)));
}

eng::RoutineHandle RoutineHost::AfterWait(Steps sequences) {
    return AfterWait(Instance(), std::move(sequences));
}

eng::RoutineHandle RoutineHost::AfterWait(eng::Component& Obj, Steps sequences) {
    return Obj.startRoutine(runSteps(std::move(sequences)));
}

eng::RoutineHandle RoutineHost::AfterWait(Action action, Condition condition) {
    return AfterWait(Instance(), std::move(action), std::move(condition));
}

eng::RoutineHandle RoutineHost::AfterWait(eng::Component& Obj, Action action, Condition condition) {
    return Obj.startRoutine(
        runStep(std::make_shared<RoutineCondition>(std::move(action), std::move(condition))));
}

eng::RoutineHandle RoutineHost::WaitLoop(Action action, Condition condition, float seconds, bool realTime) {
    return WaitLoop(Instance(), std::move(action), std::move(condition), seconds, realTime);
}

eng::RoutineHandle RoutineHost::WaitLoop(eng::Component& Obj, Action action, Condition condition,
                                         float seconds, bool realTime) {
    return Obj.startRoutine(waitLoop(std::move(action), std::move(condition), seconds, realTime));
}

KestrelUpdate::ActionId RoutineHost::DoUpdate(Action action, float delay) {
    // Called for its side effect: making the host runs awake, which fills updator. If there is
    // still no table, the caller gets 0.
    Instance();
    return updator ? updator->DoUpdate(std::move(action), delay) : 0;
}

void RoutineHost::RemoveUpdate(KestrelUpdate::ActionId id, float delay) {
    if (updator) updator->RemoveUpdate(id, delay);
}

void RoutineHost::StopUpdate(float delay) {
    if (updator) updator->StopUpdate(delay);
}

// ---- Component forms ------------------------------------------------------------------------

eng::RoutineHandle RoutineStatic::AfterWait(eng::Component& Obj, Action action, float seconds,
                                            bool realTime) {
    return RoutineHost::AfterWait(Obj, std::move(action), seconds, realTime);
}

eng::RoutineHandle RoutineStatic::AfterWait(eng::Component& Obj, Steps sequences) {
    return RoutineHost::AfterWait(Obj, std::move(sequences));
}

eng::RoutineHandle RoutineStatic::AfterWait(eng::Component& Obj, Action action, Condition condition) {
    return RoutineHost::AfterWait(Obj, std::move(action), std::move(condition));
}

eng::RoutineHandle RoutineStatic::WaitLoop(eng::Component& Obj, Action action, Condition condition,
                                           float seconds, bool realTime) {
    return RoutineHost::WaitLoop(Obj, std::move(action), std::move(condition), seconds, realTime);
}

// ---- The chained builder ------------------------------------------------------------------------

FlowBehaviour& FlowBehaviour::Builder(eng::Component& behaviour) {
    // Drops the previous builder, which is freed unless someone else shares it. Sequences it has
    // already started go on, because each holds its own list of step pointers.
    instance = std::make_shared<FlowBehaviour>(behaviour);
    return *instance;
}

FlowBehaviour& FlowBehaviour::AfterWait(Action action, float seconds, bool realTime) {
    sequences.push_back(std::make_shared<RoutineDelay>(std::move(action), seconds, realTime));
    return *this;
}

FlowBehaviour& FlowBehaviour::AfterWait(Action action, Condition condition) {
    sequences.push_back(std::make_shared<RoutineCondition>(std::move(action), std::move(condition)));
    return *this;
}

eng::RoutineHandle FlowBehaviour::Start() {
    if (!hostComponent) return {};
    // Passing by value copies the pointers, not the steps. Calling Start twice therefore gives two
    // routines that run the same step objects, and a change to a step's fields can reach both.
    return RoutineHost::AfterWait(*hostComponent, sequences);
}

}  // namespace Kestrel
