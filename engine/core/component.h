// Component: a behaviour on a SceneObject. The engine calls its moments (awake, onEnable,
// start, update, ...) in the order of the frame; routines and named invocations started
// on a component stop with it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace eng {

class SceneObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;
    const TypeInfo* type() const { return type_; }
    // The component's own class as typeIdOf numbers it (engine/core/type_id.h).
    std::uint32_t typeId() const { return typeId_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy: the engine calls its moments.
    bool isActiveAndEnabled() const;

    // Routines: run at once up to the first suspension; stop when this component is
    // destroyed or its object deactivated (not when only the component is disabled).
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Named invocations in scaled seconds, resolved through this type's method table.
    // A name the table lacks is logged as an error and nothing is scheduled.
    bool invoke(std::string_view method, float delaySeconds);
    bool invokeRepeating(std::string_view method, float delaySeconds, float rateSeconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking() const;
    bool isInvoking(std::string_view method) const;
    std::uint32_t invokeEpoch() const { return invokeEpoch_; }

    // Convenience lookup on this component's object (defined in scene_object.h).
    template <class T>
    T* getComponent() const;

    // The engine's moments. Public so that engine code and fixtures can drive them; game
    // code never calls them itself.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class SceneObject;
    friend class Lifecycle;
    friend class RoutineScheduler;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint32_t typeId_ = 0;
    bool enabled_ = true;
    // Lifecycle bookkeeping, owned by Lifecycle.
    bool awoken_ = false;
    bool started_ = false;
    bool running_ = false;         // between onEnable and onDisable
    bool queuedForStart_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    std::uint8_t frameMoments_ = 0b111;  // which of update, lateUpdate, fixedUpdate it overrides
    int momentSlot_[3] = {-1, -1, -1};   // slots in the per-moment lists, -1 when not in one
    std::vector<RoutineHandle> routines_;
    std::uint32_t invokeEpoch_ = 0;  // moved on by cancelInvoke(): older entries lapse
};

}  // namespace eng
