/*
 * Carries out a component's calls by passing them on: object data comes from the owning object,
 * while enabling, routines and delayed calls go to services of the current Engine, which must
 * exist by then. The delayed calls find a method by name through the component's TypeInfo and
 * schedule it at the engine's time plus the delay.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/services/log.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) { Engine::current().lifecycle().setEnabled(*this, enabled); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

RoutineHandle Component::startRoutine(Routine routine) {
    return Engine::current().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { Engine::current().routines().stop(handle); }

void Component::stopAllRoutines() { Engine::current().routines().stopAll(*this); }

namespace {

// Logs the reason and returns null, so callers only have to return false. The type is tested
// because it may be null.
const MethodInfo* findInvocable(const Component& c, std::string_view method) {
    const MethodInfo* m = c.type() ? c.type()->findMethod(method) : nullptr;
    if (!m) {
        Log::error("Trying to Invoke method: " + (c.type() ? c.type()->name : std::string("?")) + "." +
                   std::string(method) + " couldn't be called.");
        return nullptr;
    }
    if (m->arg != ArgKind::None) {
        Log::error("Invoke: " + c.type()->name + "." + std::string(method) + " takes an argument");
        return nullptr;
    }
    return m;
}

}  // namespace

bool Component::invoke(std::string_view method, float delaySeconds) {
    const MethodInfo* m = findInvocable(*this, method);
    if (!m) return false;
    Engine& e = Engine::current();
    // At time 10 with a delay of 2 this is due at 12. The rate of -1 cannot come from
    // invokeRepeating, which lets only rates above 0 through.
    e.invocations().schedule(*this, *m, e.time().time + delaySeconds, -1);
    return true;
}

bool Component::invokeRepeating(std::string_view method, float delaySeconds, float rateSeconds) {
    const MethodInfo* m = findInvocable(*this, method);
    if (!m) return false;
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(rateSeconds > 0)) {
        Log::error("Invoke repeat rate has to be larger than 0: " + std::string(method));
        return false;
    }
    Engine& e = Engine::current();
    e.invocations().schedule(*this, *m, e.time().time + delaySeconds, rateSeconds);
    return true;
}

// Only raises the component's epoch; the form that takes a name goes to the invocations service
// instead.
void Component::cancelInvoke() { ++invokeEpoch_; }

void Component::cancelInvoke(std::string_view method) { Engine::current().invocations().cancel(*this, method); }

bool Component::isInvoking() const { return Engine::current().invocations().isInvoking(*this); }

bool Component::isInvoking(std::string_view method) const {
    return Engine::current().invocations().isInvoking(*this, method);
}

}  // namespace eng
