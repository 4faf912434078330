#pragma once
// Delayed routines: a behaviour writes a sequence as a coroutine that waits
// seconds of game time between its steps.
//
//   sh::Routine failedPlace() { co_await sh::seconds(0.8f); ... }
//   start(failedPlace());
//
// The body runs at once up to its first wait. The engine resumes it in the
// frame in which the wait has passed (after the every-frame hooks), it stands
// still while the time scale is 0, and it is dropped with its object.
#include <utility>

#include "coro.h"

namespace sh {

/// A wait of game-time seconds; the only thing a routine may co_await.
struct Wait {
    float seconds = 0;
};
inline Wait seconds(float s) { return Wait{s}; }

class Routine {
public:
    struct promise_type {
        float pendingWait = 0;  // the wait the routine is suspended on

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
        coro::suspend_always await_transform(Wait w) {
            pendingWait = w.seconds;
            return {};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    /// Seconds the routine waits for before its next step.
    float pendingWait() const { return h_ ? h_.promise().pendingWait : 0; }
    /// Runs the next step up to its next wait or its end.
    void resume() {
        if (!done()) h_.resume();
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

}  // namespace sh
