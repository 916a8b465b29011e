/*
 * Runs the main loop: a frame moves the clocks first, then goes through physics, input, updates,
 * timers and presentation, and ends by destroying what was asked to go. The constructor publishes
 * the one engine in gCurrent; the static Time functions and the free destroy functions find their
 * state through it, so they need a live Engine. Random draws from one generator that each new
 * Engine reseeds. Work posted to the dispatcher, from other threads too, waits for the frame's
 * drain.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <random>

#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"

namespace eng {
namespace {

Engine* gCurrent = nullptr;
// One generator serves every Random call, so adding or dropping a draw anywhere shifts all later
// results for the same seed.
std::mt19937_64 gRandom;

}  // namespace

// ---- Engine ---------------------------------------------------------------------------

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)) {
    assert(!gCurrent && "one Engine at a time");
    // Set before the SceneManager is built, so that whatever its constructor reaches can call
    // Engine::current().
    gCurrent = this;
    Random::seed(settings_.seed);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Objects go first, while the schedulers their moments call into still exist.
    scenes_->unloadAll();
    scenes_.reset();
    // These are plain pointers, also to the owned systems, so the list is emptied before the loop
    // below deletes them.
    systems_.clear();
    // Last made, first gone: a system may lean on one made before it.
    // A going system may ask for another: the lookup must not hand out one already gone.
    while (!ownedSystems_.empty()) {
        ownedByTypeId_.clear();
        ownedSystems_.pop_back();
    }
    // The data members are destroyed only after this body, so their destructors must not rely on
    // Engine::current().
    gCurrent = nullptr;
}

Engine& Engine::current() {
    assert(gCurrent && "no Engine is running");
    return *gCurrent;
}

bool Engine::exists() { return gCurrent != nullptr; }

void Engine::addSystem(EngineSystem& system) { systems_.push_back(&system); }

void Engine::removeSystem(EngineSystem& system) { std::erase(systems_, &system); }

void Engine::setFramesPerSecond(double framesPerSecond) {
    assert(framesPerSecond > 0 && std::isfinite(framesPerSecond));
    settings_.framesPerSecond = framesPerSecond;
}

void Engine::frame() { frame(1.0 / settings_.framesPerSecond); }

void Engine::frame(double realDeltaSeconds) { frame(realDeltaSeconds, false); }

void Engine::frame(double realDeltaSeconds, bool scaledTimeFrozen) {
    advanceTime(realDeltaSeconds, scaledTimeFrozen);
    runPhysicsSteps();
    readInput();
    startAndUpdate();
    afterUpdate();
    resumeInvocationsAndRoutines();
    lateUpdate();
    dispatchMainThread();
    present();
    endOfFrame();
}

void Engine::advanceTime(double realDelta, bool scaledTimeFrozen) {
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(realDelta);
    t.unscaledTime += realDelta;
    // Only scaled time is capped. With a maximum of 0.1 and a time scale of 0.5, a frame of 0.25 s
    // moves time by 0.05 and unscaledTime by the full 0.25.
    double capped = scaledTimeFrozen ? 0.0 : std::min<double>(realDelta, t.maximumDeltaTime);
    t.deltaTime = static_cast<float>(capped * t.timeScale);
    t.time += capped * t.timeScale;
    // The first frame has no history and takes its delta as is; later ones blend, so 0.020
    // followed by a delta of 0.030 gives 0.016 + 0.006 = 0.022.
    t.smoothDeltaTime = t.frameCount == 1 ? t.deltaTime : t.smoothDeltaTime * 0.8f + t.deltaTime * 0.2f;
    routines_.beginFrame(t.frameCount, t.time, t.unscaledTime);
    invocations_.beginFrame(t.frameCount, t.time);
}

// Runs as many fixed steps as the saved-up scaled time covers. With a step of 0.02, a delta of
// 0.05 gives two steps and leaves 0.01 for the next frame. The 1e-7 lets a step run when rounding
// leaves the sum just short of it.
void Engine::runPhysicsSteps() {
    TimeState& t = time_;
    physicsAccumulator_ += t.deltaTime;
    float frameDelta = t.deltaTime;
    // The accumulator keeps the physics clock within one step of scaled time.
    while (t.fixedDeltaTime > 0 && physicsAccumulator_ >= t.fixedDeltaTime - 1e-7) {
        physicsAccumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        // During a step Time::deltaTime() reads as the step length; the frame's own delta is put
        // back after each step.
        t.deltaTime = t.fixedDeltaTime;
        lifecycle_.runFixedUpdates();
        forEachSystem([&](EngineSystem& s) { s.physicsStep(t.fixedDeltaTime); });
        routines_.resumeAfterPhysicsStep();
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }
}

void Engine::readInput() {
    forEachSystem([&](EngineSystem& s) { s.readInput(); });
}

// Starts come first, so a component started here already gets its first update in this frame.
void Engine::startAndUpdate() {
    lifecycle_.runStarts();
    lifecycle_.runUpdates();
}

void Engine::afterUpdate() {
    forEachSystem([&](EngineSystem& s) { s.afterUpdate(time_.deltaTime); });
}

void Engine::resumeInvocationsAndRoutines() {
    invocations_.runDue(time_.time);
    // This only queues the objects whose delay ran out. They are removed in endOfFrame(), so they
    // still take part in this frame's lateUpdate.
    lifecycle_.processTimedDestroys(time_.time);
    routines_.resumeDue(time_.time, time_.unscaledTime);
}

void Engine::lateUpdate() { lifecycle_.runLateUpdates(); }

void Engine::dispatchMainThread() { dispatcher_.drain(); }

void Engine::present() {
    forEachSystem([&](EngineSystem& s) { s.present(); });
}

void Engine::endOfFrame() {
    lifecycle_.processDestroys();
    scenes_->endOfFrame();
}

void Engine::runFrames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Engine::runFor(double realSeconds) {
    // Rounds to whole frames: at 60 frames per second 0.51 s is 30.6, so 31 frames run, and 0.005
    // s runs none.
    int frames = static_cast<int>(std::llround(realSeconds * settings_.framesPerSecond));
    runFrames(frames);
}

void Engine::runForRealTimeOnly(double realSeconds) {
    int frames = static_cast<int>(std::llround(realSeconds * settings_.framesPerSecond));
    for (int i = 0; i < frames; ++i) frame(1.0 / settings_.framesPerSecond, true);
}

// The timeout counts the engine's unscaled time, not the wall clock. The condition is tested
// before the deadline, so one met by the last frame still returns true. The 1e-9 keeps rounding in
// the summed time from adding a frame.
bool Engine::runUntil(const std::function<bool()>& condition, double timeoutRealSeconds) {
    double deadline = time_.unscaledTime + timeoutRealSeconds;
    while (!condition()) {
        if (time_.unscaledTime >= deadline - 1e-9) return false;
        frame();
    }
    return true;
}

void Engine::sendApplicationFocus(bool focused) {
    for (Scene* scene : scenes_->loadedScenes()) {
        lifecycle_.forEachRunning(*scene, [&](Component& c) { c.onApplicationFocus(focused); });
    }
}

void Engine::sendApplicationPause(bool paused) {
    for (Scene* scene : scenes_->loadedScenes()) {
        lifecycle_.forEachRunning(*scene, [&](Component& c) { c.onApplicationPause(paused); });
    }
}

void Engine::sendApplicationQuit() {
    for (Scene* scene : scenes_->loadedScenes()) {
        lifecycle_.forEachRunning(*scene, [&](Component& c) { c.onApplicationQuit(); });
    }
}

void destroy(SceneObject* object) {
    if (object) Engine::current().lifecycle().requestDestroy(*object);
}

void destroy(Component* component) {
    if (component) Engine::current().lifecycle().requestDestroy(*component);
}

void destroy(SceneObject* object, float delaySeconds) {
    if (!object) return;
    Engine& e = Engine::current();
    e.lifecycle().requestDestroy(*object, e.time().time + delaySeconds);
}

// ---- Time ---------------------------------------------------------------------------------

float Time::deltaTime() { return Engine::current().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return Engine::current().time().smoothDeltaTime; }
float Time::fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) {
    if (seconds > 0) Engine::current().time().fixedDeltaTime = seconds;
}
float Time::timeScale() { return Engine::current().time().timeScale; }
void Time::setTimeScale(float scale) {
    // The negated comparison also rejects NaN, which compares false with everything. The previous
    // scale stays in force.
    if (!(scale >= 0) || !std::isfinite(scale)) {
        Log::error("Time scale must be a finite value of 0 or more");
        return;
    }
    Engine::current().time().timeScale = scale;
}
double Time::time() { return Engine::current().time().time; }
double Time::unscaledTime() { return Engine::current().time().unscaledTime; }
double Time::timeSinceLevelLoad() {
    const TimeState& t = Engine::current().time();
    return t.time - t.levelLoadTime;
}
double Time::fixedTime() { return Engine::current().time().fixedTime; }
std::int64_t Time::frameCount() { return Engine::current().time().frameCount; }

// ---- Random -------------------------------------------------------------------------------

void Random::seed(std::uint64_t seed) { gRandom.seed(seed); }

// The upper end is left out: range(0, 3) gives 0, 1 or 2. An empty or reversed range returns the
// minimum without using up a draw.
int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gRandom);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * value();
}

// Keeps the top 24 of 64 bits, which a float holds exactly, and divides by 16777215, so the
// largest draw gives exactly 1.
float Random::value() {
    // 24 random bits, so both ends are reachable.
    return static_cast<float>(gRandom() >> 40) / static_cast<float>((1u << 24) - 1);
}

Color Random::colorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax) {
    // Drawn in separate statements to fix their order; as arguments of one call they could be
    // evaluated in any order, and a seed would not pin the colour.
    const float hue = range(hueMin, hueMax);
    const float saturation = range(saturationMin, saturationMax);
    const float value = range(valueMin, valueMax);
    return math::hsvToRgb(hue, saturation, value);
}

// ---- Main-thread dispatch -----------------------------------------------------------------

void MainThreadDispatcher::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    posted_.store(true, std::memory_order_release);
}

void MainThreadDispatcher::drain() {
    // Spares the lock on frames with nothing posted.
    if (!posted_.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(mutex_);
        // Lowered under the same lock that post() raises it under, so a task cannot end up queued
        // with the flag down.
        posted_.store(false, std::memory_order_relaxed);
        if (queue_.empty()) return;
        running_.swap(queue_);
    }
    // Tasks run outside the lock, so a task may itself call post(); what it posts lands in queue_
    // and waits for the next drain.
    for (auto& task : running_) task();
    running_.clear();
}

std::size_t MainThreadDispatcher::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace eng
