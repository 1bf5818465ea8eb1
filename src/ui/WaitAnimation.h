#pragma once
// Starts the HUD's progress animation so that it runs for a given time: the reload and weapon-change
// indicator. The animator on the same object has a state "WaitAnimation", entered on the trigger
// "Start", whose speed follows the float "Speed" (100 / duration).
#include "platform/core/Component.h"

namespace zt {

class Animator;

class WaitAnimation : public Component {
  public:
    /// Runs the indicator for `duration` seconds (positive); a running one is not restarted.
    void startAnimation(float duration);

  protected:
    void onEnable() override;

  private:
    Handle<Animator> anim;
    bool _found = false;
};

}  // namespace zt
