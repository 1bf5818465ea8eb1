#pragma once
// A push button: onClick fires when a pointer goes down and comes up on it while it is interactable.
#include "platform/core/Signal.h"
#include "platform/ui/Selectable.h"

namespace zt::ui {

class Button : public Selectable, public PointerClickHandler {
  public:
    Signal<> onClick;
    void onPointerClick(PointerEventData& event) override;
    /// Clicks the button from code (same checks as a tap).
    void click();
};

}  // namespace zt::ui
