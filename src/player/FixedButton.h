#pragma once
// An on-screen button read as state rather than as clicks: `pressed` while a pointer holds it, `down` in the
// frame the pointer went down (cleared at the end of that frame).
//
// Desktop addition: a button may also be bound to a key, and to a mouse button that counts only while the
// mouse is captured for looking (otherwise the mouse is a finger and presses buttons on screen). A bound key
// or mouse button holding the button makes `pressed` true, and its going down makes `down` true for that
// frame, from the same per-frame input snapshot the touches come from.
#include "match/MatchInterfaces.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/PointerEvents.h"

namespace zt {

class FixedButton : public Component,
                    public ui::PointerDownHandler,
                    public ui::PointerUpHandler,
                    public HeldButton {
  public:
    /// From a pointer going down on the button until a pointer goes up (or a bound input is held).
    bool pressed() const;
    /// From a pointer going down until the end of that frame (or a bound input went down this frame).
    bool down() const;

    KeyCode key() const { return _key; }
    void key(KeyCode value) { _key = value; }
    MouseButton mouseButton() const { return _mouseButton; }
    void mouseButton(MouseButton value) { _mouseButton = value; }

    void onPointerDown(ui::PointerEventData& event) override;
    void onPointerUp(ui::PointerEventData& event) override;
    bool held() const override { return pressed(); }

  private:
    Routine downFalse();
    bool _pressed = false;
    bool _down = false;
    KeyCode _key = KeyCode::none;
    MouseButton _mouseButton = MouseButton::none;
};

}  // namespace zt
