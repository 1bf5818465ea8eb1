#pragma once
// Fades the "_Alpha" value of its image's material from 0 up to `alfa` in 60 steps over `duration`
// seconds of real time, every time the element is enabled. The steps are timed from the start of the
// fade, so at the game's 30 frames a second (longer than a step) the steps that come due in one frame
// are all taken in it and the fade still ends after `duration`.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace zt {

class BlurShaderAnimation : public Component {
  public:
    /// Seconds of the fade.
    float duration = 1.0f;
    /// The value "_Alpha" reaches at the end.
    float alfa = 1.0f;

    int frames() const { return _frames; }
    int counter() const { return _counter; }

  protected:
    void onEnable() override;

  private:
    Routine blurFade();
    void setAlpha(float value);
    int _frames = 60;
    int _counter = 0;
    RoutineId _routine = 0;
};

}  // namespace zt
