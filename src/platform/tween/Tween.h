#pragma once
// Tweens of UI elements and scene objects: scale, move (local or anchored position), rotate (local
// Euler angles), a canvas group's alpha, or any value through a setter. A tween runs from the target's
// value when it starts (or a given `from`) to `to` over `duration` seconds of game time (or real time)
// along an ease curve, after an optional delay; it can repeat from the start or back and forth, a number
// of passes or without end, and calls its completion action when its last pass ends (endless tweens
// never end). A tween whose target is destroyed stops silently.
//
//   tween::scale(panel, glm::vec3(1), 0.3f).from(glm::vec3(0)).ease(Ease::outBack).onComplete(done);
//   tween::moveAnchored(arrow, {0, 10, 0}, 0.5f).loop(TweenLoop::pingPong);   // bobs forever
//
// Configure a tween right after making it; keep its id() to cancel it later. The values are applied in
// the engine's animation pass, after the frame ticks; a new tween shows its start value in the frame it
// is made and first advances in the next frame.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace zt {

using TweenId = uint64_t;

enum class TweenLoop : uint8_t {
    none,     ///< one pass
    restart,  ///< each pass starts again from the start value
    pingPong  ///< passes alternate forwards and backwards
};

class Tween {
  public:
    TweenId id() const { return _id; }
    Tween& ease(Ease curve) {
        _ease = curve;
        return *this;
    }
    Tween& delay(float seconds) {
        _delay = seconds > 0 ? seconds : 0;
        return *this;
    }
    /// `passes` < 0: without end. With pingPong, 2 passes go there and back.
    Tween& loop(TweenLoop mode, int passes = -1) {
        _loop = mode;
        _passes = passes;
        return *this;
    }
    Tween& onComplete(std::function<void()> action) {
        _onComplete = std::move(action);
        return *this;
    }
    /// Runs on real time, unaffected by the time scale.
    Tween& unscaledTime(bool value = true) {
        _unscaled = value;
        return *this;
    }
    /// Starts from this value instead of the target's value at the start.
    Tween& from(glm::vec3 value);

    float duration() const { return _duration; }
    glm::vec3 to() const { return _to; }
    bool finished() const { return _finished; }

  private:
    friend class TweenSystem;
    TweenId _id = 0;
    Handle<Object> _target;
    std::function<glm::vec3()> _get;
    std::function<void(glm::vec3)> _set;
    bool _angles = false;  // values are Euler angles: start the short way round
    glm::vec3 _from{0}, _to{0};
    bool _hasFrom = false;
    bool _started = false;
    float _duration = 0;
    float _delay = 0;
    double _clock = 0;
    uint64_t _createdFrame = 0;
    Ease _ease = Ease::linear;
    TweenLoop _loop = TweenLoop::none;
    int _passes = 1;
    bool _unscaled = false;
    bool _finished = false;
    bool _dead = false;
    std::function<void()> _onComplete;
};

}  // namespace zt
