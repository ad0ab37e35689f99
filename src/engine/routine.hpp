#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <utility>

namespace lumi {

// What a timed routine is waiting for. Durations are relative when the routine sets them;
// the engine turns them into due times when it takes the routine back.
struct Wait {
    enum class Kind { None, NextFrame, Frames, Seconds, RealSeconds, Until };
    Kind kind = Kind::None;
    double amount = 0.0;  // frames or seconds
    std::function<bool()> predicate;
};

// A timed routine: a C++20 coroutine run by the engine on the main thread. Once started it
// runs at once up to its first wait; the engine resumes it when the wait is over, and stops it
// for good when its object is hidden or destroyed.
class Routine {
public:
    struct promise_type {
        Wait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Created suspended: the engine runs it up to its first wait once it accepts it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
        // A routine's frame is kept for the next routine of its size once it ends: a script
        // that starts the same routines each time it is shown makes them once.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Wait& wait() { return handle_.promise().wait; }
    void resume() {
        if (!done()) handle_.resume();
    }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter nextFrame() {
    return {{Wait::Kind::NextFrame, 1.0, {}}};
}
inline detail::WaitAwaiter frames(int count) {
    return {{Wait::Kind::Frames, static_cast<double>(count), {}}};
}
// Game time: stops while the time scale is 0.
inline detail::WaitAwaiter seconds(double s) {
    return {{Wait::Kind::Seconds, s, {}}};
}
inline detail::WaitAwaiter realSeconds(double s) {
    return {{Wait::Kind::RealSeconds, s, {}}};
}
inline detail::WaitAwaiter until(std::function<bool()> predicate) {
    return {{Wait::Kind::Until, 0.0, std::move(predicate)}};
}

}  // namespace lumi
