#pragma once
// Code attached to an animator state (the reload state refills the magazine through one). Each animator
// has its own instances. The animator calls, during its update in the animation pass:
//   onStateEnter   when the state starts playing (a cross-fade or transition into it begins, or play())
//   onStateUpdate  on every update while the state plays (also while fading in or out)
//   onStateExit    when it stops playing (the fade out of it ends, or play() replaces it)
#include <string>
#include <string_view>

namespace zt {

class Animator;

struct AnimatorStateInfo {
    std::string name;
    int layer = 0;
    /// Playback position in clip lengths: 0 at the start, 1 at the end; keeps growing past 1 (a looping
    /// state's integer part counts its loops).
    float normalizedTime = 0;
    float length = 0;  ///< seconds of one pass at speed 1
    float speed = 1;   ///< current speed (state speed x speed parameter x animator speed)
    bool loop = false;
    bool isName(std::string_view n) const { return name == n; }
};

class StateBehaviour {
  public:
    virtual ~StateBehaviour() = default;
    virtual void onStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void onStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void onStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

}  // namespace zt
