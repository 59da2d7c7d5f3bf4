#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class Scheduler;
struct RoutineEntry;

// A resumable routine: a C++20 coroutine returning Routine. Started through a component's
// StartRoutine, which runs its first step at once, up to its first wait. It can wait for
//   co_await WaitNextFrame();       a strictly later frame
//   co_await WaitEndOfFrame();      the end of this frame (after rendering)
//   co_await WaitFixedStep();       after the next physics step
//   co_await WaitSeconds(s);        game time (scaled)
//   co_await WaitRealSeconds(s);    real time (unscaled; virtual time in headless runs)
//   co_await WaitUntil(predicate);  checked once a frame from the next frame on
//   co_await OtherRoutine();        runs it as a child and resumes when it ends
class Routine {
  public:
    struct promise_type {
        RoutineEntry* entry = nullptr;
        // Frames come from a per-thread store of blocks by size: a routine started every
        // time a ball lands or explodes then costs no heap allocation once the store holds
        // blocks of its size.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Game code does not throw; an escaping exception is a programming error.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(h_); }

    // Awaiting a routine from another routine runs it as a child of the same owner.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

  private:
    Handle h_;
};

enum class WaitKind : uint8_t {
    None,
    NextFrame,
    EndOfFrame,
    FixedStep,
    Seconds,
    RealSeconds,
    Until,
    Child
};

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct WaitNextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitEndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitFixedStep : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitSeconds : WaitBase {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitRealSeconds : WaitBase {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitUntil : WaitBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h);
};

// Names one started routine; stopping a finished or stopped routine does nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
