#pragma once
// A slider: a value between minValue and maxValue (whole numbers optionally), set by pressing or
// dragging along the slider's area, shown by a fill rectangle that grows with the value and a handle
// that moves with it. onValueChanged fires whenever the value changes, whether by a pointer or by code
// (setValueWithoutNotify does not fire it).
#include "platform/core/Signal.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace zt::ui {

enum class SliderDirection : uint8_t { leftToRight, rightToLeft, bottomToTop, topToBottom };

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
  public:
    Signal<float> onValueChanged;

    float minValue() const { return _minValue; }
    void minValue(float value);
    float maxValue() const { return _maxValue; }
    void maxValue(float value);
    bool wholeNumbers() const { return _wholeNumbers; }
    void wholeNumbers(bool value);
    float value() const { return _value; }
    void value(float v) { set(v, true); }
    /// The value mapped to 0..1 over the range.
    float normalizedValue() const;
    void normalizedValue(float v);
    void setValueWithoutNotify(float v) { set(v, false); }
    SliderDirection direction() const { return _direction; }
    void direction(SliderDirection value);

    /// The rectangle stretched from the start to the value (its anchors are driven).
    RectTransform* fillRect() const { return _fillRect.get(); }
    void fillRect(RectTransform* value);
    /// The rectangle placed at the value (its anchors along the slider's axis are driven).
    RectTransform* handleRect() const { return _handleRect.get(); }
    void handleRect(RectTransform* value);

    void onPointerDown(PointerEventData& event) override;
    void onInitializePotentialDrag(PointerEventData& event) override;
    void onDrag(PointerEventData& event) override;

  private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    void updateVisuals();
    void valueFromPointer(const PointerEventData& event);
    bool reversed() const {
        return _direction == SliderDirection::rightToLeft || _direction == SliderDirection::topToBottom;
    }
    int axis() const {
        return _direction == SliderDirection::leftToRight || _direction == SliderDirection::rightToLeft ? 0
                                                                                                        : 1;
    }

    float _minValue = 0;
    float _maxValue = 1;
    bool _wholeNumbers = false;
    float _value = 0;
    SliderDirection _direction = SliderDirection::leftToRight;
    Handle<RectTransform> _fillRect;
    Handle<RectTransform> _handleRect;
};

}  // namespace zt::ui
