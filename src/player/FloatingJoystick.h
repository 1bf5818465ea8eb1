#pragma once
// The walking stick: a stick that appears where the finger goes down in its area. Its input vector has
// components in [-1, 1] and length at most 1, and is zero while no finger holds it. The stick reaches full
// deflection when the finger is a quarter of the background's width from where it went down (the finger's
// offset counts twice: `sensitivity`). The background is drawn centred on the finger, moved inward as
// far as needed to stay inside the area's rectangle when the finger lands near its edge.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace zt {

class FloatingJoystick : public Component,
                         public ui::PointerDownHandler,
                         public ui::InitializePotentialDragHandler,
                         public ui::DragHandler,
                         public ui::PointerUpHandler {
  public:
    static constexpr float sensitivity = 2.0f;

    /// The stick's circle (hidden while untouched) and its handle (a child of the background).
    Handle<ui::RectTransform> background;
    Handle<ui::RectTransform> handle;
    /// How far the handle travels, as a fraction of the background's radius.
    float handleRange = 1.0f;

    glm::vec2 input() const { return _input; }
    float horizontal() const { return _input.x; }
    float vertical() const { return _input.y; }

    void onPointerDown(ui::PointerEventData& event) override;
    void onInitializePotentialDrag(ui::PointerEventData& event) override;
    void onDrag(ui::PointerEventData& event) override;
    void onPointerUp(ui::PointerEventData& event) override;

  protected:
    void onCreate() override;
    void onDisable() override;

  private:
    void showBackground(bool value);
    glm::vec2 _input{0};
    glm::vec2 _centre{0};  // screen pixels
    int _pointerId = -1;
};

}  // namespace zt
