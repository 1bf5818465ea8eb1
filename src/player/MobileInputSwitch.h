#pragma once
// The touch-controls hub: once per frame it copies the state of the stick, the look area and the five buttons
// into plain fields, which the player's controller, movement, look and weapon sway read through `instance()`.
// The copies hold until the hub's next frame tick, so every reader sees a one-frame press exactly once,
// whenever in the frame it runs.
//
// Desktop addition: the keyboard and mouse feed the same fields from the same input snapshot. WASD adds to
// the stick (the sum is kept within length 1); Space, R and Q are bound to the jump, reload and change-weapon
// buttons, the left and right mouse buttons to fire and aim while the mouse is captured for looking, and the
// captured mouse's movement is reported in counts beside the touch drag (the look turns a fixed angle per
// count, where a drag is scaled to the screen). A click on the view (on no control, on the controls' own
// canvas) captures the mouse and does nothing else; Escape, a paused game or switching the hub off frees it.
// A free mouse is a finger like any other, so nothing is ever counted twice.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "player/FixedButton.h"
#include "player/FixedTouchField.h"
#include "player/FloatingJoystick.h"

namespace zt {

class MobileInputSwitch : public Component {
  public:
    /// The live hub (a later hub replaces an earlier one), or null.
    static MobileInputSwitch* instance() { return _instance.get(); }

    // Set on the controls' template.
    Handle<FloatingJoystick> joystick;
    Handle<FixedTouchField> fixedTouchfield;
    Handle<FixedButton> jumpButton;
    Handle<FixedButton> shotButton;
    Handle<FixedButton> reloadButton;
    Handle<FixedButton> changeWeaponButton;
    Handle<FixedButton> aimButton;

    // This frame's state.
    /// The stick: x right, y forward, length at most 1.
    glm::vec2 leftScreenAxis{0};
    /// The look drag of this frame in screen pixels (x right, y up).
    glm::vec2 rightScreenAxis{0};
    bool jumpButtonDown = false;
    bool shotButtonPressed = false;
    bool reloadButtonDown = false;
    bool changeWeaponButtonDown = false;
    bool aimButtonDown = false;

    // Desktop additions.
    /// Keyboard and mouse feed the fields too.
    bool desktopControls = true;
    /// The captured mouse's movement this frame, in its counts (x right, y up); zero when it is free.
    glm::vec2 mouseLookCounts{0};
    /// A click on the view captures the mouse for looking.
    bool captureMouseOnClick = true;

  protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void updateMouseCapture();
    glm::vec2 keyboardAxis() const;
    static inline Handle<MobileInputSwitch> _instance;
};

}  // namespace zt
