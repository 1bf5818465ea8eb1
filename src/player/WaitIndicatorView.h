#pragma once
// Draws the reload and weapon-change indicator from its animator: while the state "WaitAnimation" plays the
// ring fills with the state's progress; otherwise it is hidden.
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace zt {

class WaitIndicatorView : public Component {
  public:
    Handle<ui::Image> ring;

    /// "Idle" (default) and "WaitAnimation" (a 100 s clip at the speed of the float "Speed", entered on the
    /// trigger "Start", back to "Idle" at its end).
    static ControllerPtr controller();

  protected:
    void onAfterAnimation() override;
};

}  // namespace zt
