#pragma once
// The base of controls (buttons, sliders, input fields): an interactable flag combined with the canvas
// groups above, a pressed state, a colour tint on a target graphic, and selection (the control the
// last pointer went down on; an input field edits while selected).
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace zt::ui {

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    bool interactable() const { return _interactable; }
    void interactable(bool value) { _interactable = value; }
    /// Own flag, enabled, and every canvas group above interactable.
    bool isInteractable() const;
    bool isPressed() const { return _pressed; }

    /// The graphic that shows the control's state (defaults to the graphic on the same object).
    Graphic* targetGraphic() const;
    void targetGraphic(Graphic* value) { _targetGraphic = value; }
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Applies the tint for the current state (the UI system does it before drawing).
    void refreshTint();

    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;
    /// Selection changes, sent by the UI system.
    virtual void onSelect() {}
    virtual void onDeselect() {}
    /// Each frame while selected, after pointer events (keyboard handling).
    virtual void onUpdateSelected() {}

    static const std::vector<Selectable*>& all();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    bool _interactable = true;
    bool _pressed = false;
    Handle<Graphic> _targetGraphic;
};

}  // namespace zt::ui
