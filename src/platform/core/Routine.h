#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine blink(Image* image) {
//       for (int i = 0; i < 3; ++i) {
//           co_await waitSeconds(0.5f);     // game time, scaled by Time::timeScale
//           co_await nextFrame();
//       }
//       co_await endOfFrame();              // after every frame tick, the render and routines
//   }
//   component->startRoutine(blink(image));
//
// A routine runs at once up to its first wait. Waits resume in the frame's routine phase (after the
// after-animation ticks), except endOfFrame, which resumes in the end-of-frame phase. A wait never resumes
// in the same phase it was entered in, so `waitSeconds(0)` and `nextFrame()` both take one frame.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include "platform/core/Coroutine.h"

namespace zt {

using RoutineId = uint64_t;

enum class WaitKind : uint8_t { none, nextFrame, gameSeconds, realSeconds, endOfFrame, until };

struct WaitRequest {
    WaitKind kind = WaitKind::none;
    double seconds = 0;               // for the timed waits: the duration
    std::function<bool()> condition;  // for `until`
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(_handle); }
    bool done() const { return !_handle || _handle.done(); }
    /// Runs until the next wait (or the end). Returns the wait it stopped at.
    const WaitRequest& resume() {
        _handle.promise().wait = {};
        _handle.resume();
        return _handle.promise().wait;
    }
    const WaitRequest& pendingWait() const { return _handle.promise().wait; }

  private:
    void reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

/// The awaitable behind every wait: records the request in the promise and suspends.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame's routine phase.
inline WaitAwaiter nextFrame() {
    return {{WaitKind::nextFrame, 0, {}}};
}
/// Resumes in the first routine phase at which `seconds` of scaled game time have passed.
inline WaitAwaiter waitSeconds(double seconds) {
    return {{WaitKind::gameSeconds, seconds, {}}};
}
/// Like waitSeconds, but in real (unscaled) time.
inline WaitAwaiter waitRealSeconds(double seconds) {
    return {{WaitKind::realSeconds, seconds, {}}};
}
/// Resumes at the end of the current frame (or of the next one, if already in the end-of-frame phase).
inline WaitAwaiter endOfFrame() {
    return {{WaitKind::endOfFrame, 0, {}}};
}
/// Resumes in the first routine phase (from the next frame on) in which `condition` returns true.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {{WaitKind::until, 0, std::move(condition)}};
}

}  // namespace zt
