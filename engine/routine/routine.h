// Routine: the engine's timed routine, a C++20 coroutine started on a component.
// Inside one, `co_await` any of: seconds(s) (scaled time), realSeconds(s), nextFrame(),
// nextPhysicsStep(), until(condition), or another Routine (resumes when it ends).
// The scheduler in routine_scheduler.h owns started routines; a Routine object alone
// only owns a coroutine frame that has not been started. Coroutine frames come from a pool of
// the calling thread, not the global allocator: routines start and end every frame.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace eng {

class Component;
struct RoutineTask;

namespace routine_detail {
// Blocks by size class, kept on a free list of the thread that releases them.
void* allocateFrame(std::size_t bytes);
void releaseFrame(void* frame, std::size_t bytes) noexcept;
}  // namespace routine_detail

// Names a started routine; stale once it ends or is stopped.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;  // the started routine this frame runs in
        Handle parent;                // the routine awaiting this one, if any

        static void* operator new(std::size_t bytes) { return routine_detail::allocateFrame(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            routine_detail::releaseFrame(frame, bytes);
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Game code reports failures, it does not throw; a throw out of a routine is a bug.
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return bool(handle_); }

    // `co_await child()` runs the child at once, inside the same started routine.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() & noexcept { return {handle_}; }
    ChildAwaiter operator co_await() && noexcept { return {handle_}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// ---- Awaitables -------------------------------------------------------------------

// Waits `seconds` of scaled time (never ends while the time scale is 0). 0 or less waits
// for the next frame.
struct WaitSeconds {
    double seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle awaiting) const;
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool physicsStep;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle awaiting) const;
    void await_resume() const noexcept {}
};

// Hands a condition wait to the scheduler: `test(awaiter)` says whether it holds.
void waitForCondition(Routine::Handle awaiting, bool (*test)(void* awaiter), void* awaiter);

// Tested once when awaited (no wait when it already holds), then once a frame. The awaiter,
// which lives in the waiting routine's frame, holds the condition itself.
template <class Condition>
struct WaitCondition {
    Condition condition;
    bool await_ready() { return condition(); }
    void await_suspend(Routine::Handle awaiting) { waitForCondition(awaiting, &WaitCondition::test, this); }
    void await_resume() const noexcept {}
    static bool test(void* awaiter) { return static_cast<WaitCondition*>(awaiter)->condition(); }
};

inline WaitSeconds seconds(double scaledSeconds) { return {scaledSeconds, false}; }
inline WaitSeconds realSeconds(double realSeconds) { return {realSeconds, true}; }
inline WaitFrame nextFrame() { return {false}; }
inline WaitFrame nextPhysicsStep() { return {true}; }
template <class Condition>
WaitCondition<std::decay_t<Condition>> until(Condition&& condition) {
    return {std::forward<Condition>(condition)};
}
template <class Condition>
auto whileTrue(Condition&& condition) {
    return until([c = std::forward<Condition>(condition)]() mutable { return !c(); });
}

}  // namespace eng
