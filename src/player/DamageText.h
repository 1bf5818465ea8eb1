#pragma once
// The floating damage number over a hit fighter. The health component creates, places and fills it; it
// removes itself when its animation ends (the clip's "DestroyText" event).
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Templates.h"

namespace zt {

class DamageText : public Component, public AnimationEventReceiver {
  public:
    /// Destroys the number's own scene object.
    void DestroyText();

    void onAnimationEvent(const AnimationEvent& event) override;

    /// The number's template ("DamageText"): a layout rectangle, a bold text, an animator whose one clip
    /// lifts and fades the number over 0.8 s and ends with "DestroyText", and this component.
    static TemplateRef defineTemplate();
};

}  // namespace zt
