#pragma once
// Resumable routines as C++20 coroutines:
//   Routine Blink() { while (true) { co_await WaitForSeconds(0.5f); Toggle(); } }
//   StartCoroutine(Blink());
// A routine runs synchronously to its first wait when started, then the engine
// resumes it after Update once its wait is over.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class AsyncOperation;

struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, Until, Routine, Operation };
    Kind kind = Kind::None;
    int64_t frame = 0;       // frame in which the routine suspended
    double until = 0.0;      // game or real time at which the wait is over
    std::function<bool()> condition;
    uint64_t routine = 0;    // id of the routine waited for
    std::shared_ptr<AsyncOperation> operation;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr exception;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
        // Frames come from the engine's size-class pools: a routine started again and
        // again (a corpse's removal, a blink) reuses a frame given back before.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

// What StartCoroutine returns: identifies a running routine for StopCoroutine and
// can be awaited by another routine (it resumes when this one has finished).
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    // True while the routine it names has not finished or been stopped.
    bool IsRunning() const;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {  // game time: stops while the time scale is 0
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {  // real time: runs on while the game is paused
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> c) : WaitUntil([c = std::move(c)] { return !c(); }) {}
};

// Waits until an asynchronous scene load is done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

} // namespace engine
