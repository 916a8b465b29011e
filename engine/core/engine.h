// Engine: the main loop. One frame reads as the steps it performs (see frame()); tests
// and the runner step it deterministically with runFrames, runFor and runUntil.
// One Engine exists at a time; engine-wide services are reached through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/core/type_id.h"
#include "engine/routine/invoke_scheduler.h"
#include "engine/routine/routine_scheduler.h"

namespace eng {

class SceneManager;

// Subsystems that take part in the frame at fixed points (physics, input, presentation).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void readInput() {}
    // Right after the frame's updates, with the frame's scaled delta (navigation steps its
    // agents here, so they move on what this frame's updates asked of them).
    virtual void afterUpdate(float /*deltaSeconds*/) {}
    // Advances the simulation by one physics step and delivers its contacts.
    virtual void physicsStep(float /*fixedDeltaSeconds*/) {}
    virtual void present() {}
    virtual void sceneUnloading(Scene& /*scene*/) {}
    virtual void sceneLoaded(Scene& /*scene*/) {}
};

struct EngineSettings {
    double framesPerSecond = 60;       // headless frame rate: each frame() is 1/fps real seconds
    std::filesystem::path contentFolder = "content";
    std::uint64_t seed = 0;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    void frame();
    void frame(double realDeltaSeconds);
    void runFrames(int count);
    void runFor(double realSeconds);
    // Frames in which only real time passes, whatever the time scale: what a paused game
    // sees. No physics steps, scaled timers stand still.
    void runForRealTimeOnly(double realSeconds);
    // Steps frames until `condition` holds (tested before each frame); false on timeout.
    bool runUntil(const std::function<bool()>& condition, double timeoutRealSeconds = 60);

    const EngineSettings& settings() const { return settings_; }
    // The headless frame length from now on, as frames per second (above 0): a scripted
    // frame time, so a run can play a phone that slows down and recovers.
    void setFramesPerSecond(double framesPerSecond);
    TimeState& time() { return time_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invocations() { return invocations_; }
    MainThreadDispatcher& dispatcher() { return dispatcher_; }
    SceneManager& scenes() { return *scenes_; }

    void addSystem(EngineSystem& system);
    void removeSystem(EngineSystem& system);
    const std::vector<EngineSystem*>& systems() const { return systems_; }
    // Calls f on each system; a system made by one of the calls joins this same round.
    template <class F>
    void forEachSystem(F&& f) {
        for (std::size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    }
    // The engine's own instance of a system, made on first use and kept until the engine
    // goes (after every object has been destroyed): physics, navigation, audio, input.
    template <class T>
    T& system();

    // Application events, delivered to every running component.
    void sendApplicationFocus(bool focused);
    void sendApplicationPause(bool paused);
    void sendApplicationQuit();

    // Called by SceneManager when a scene goes live.
    void markLevelLoaded() { time_.levelLoadTime = time_.time; }

private:
    void frame(double realDeltaSeconds, bool scaledTimeFrozen);
    void advanceTime(double realDelta, bool scaledTimeFrozen);
    void runPhysicsSteps();
    void readInput();
    void startAndUpdate();
    void afterUpdate();
    void resumeInvocationsAndRoutines();
    void lateUpdate();
    void dispatchMainThread();
    void present();
    void endOfFrame();

    EngineSettings settings_;
    TimeState time_;
    double physicsAccumulator_ = 0;
    Lifecycle lifecycle_;
    RoutineScheduler routines_;
    InvokeScheduler invocations_;
    MainThreadDispatcher dispatcher_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    std::vector<EngineSystem*> ownedByTypeId_;  // what system<T>() found for typeIdOf<T>()
};

template <class T>
T& Engine::system() {
    static_assert(std::is_base_of_v<EngineSystem, T>);
    const std::uint32_t id = typeIdOf<T>();
    if (id < ownedByTypeId_.size() && ownedByTypeId_[id]) return *static_cast<T*>(ownedByTypeId_[id]);
    T* found = nullptr;
    for (const auto& s : ownedSystems_) {
        if ((found = dynamic_cast<T*>(s.get()))) break;
    }
    if (!found) {
        auto made = std::make_unique<T>();
        found = made.get();
        ownedSystems_.push_back(std::move(made));
        addSystem(*found);
    }
    if (id >= ownedByTypeId_.size()) ownedByTypeId_.resize(id + 1, nullptr);
    ownedByTypeId_[id] = found;
    return *found;
}

// Destroys at the end of this frame (or after `delaySeconds` of scaled time).
void destroy(SceneObject* object);
void destroy(Component* component);
void destroy(SceneObject* object, float delaySeconds);

}  // namespace eng
