/*
 * Holds a number within a range and mirrors it in the anchors of a fill and a handle rectangle.
 * Changes to the value or its limits go through set, which clamps, redraws and then emits if the
 * number really changed. Pointer input takes the same path: the position becomes a fraction of the
 * area, then a value. Direction matters just when converting between fraction and screen.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace zt::ui {

float Slider::clampValue(float v) const {
    // The limits may be given in either order; std::clamp needs them sorted.
    const float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::set(float v, bool notify) {
    const float next = clampValue(v);
    const bool changed = next != _value;
    _value = next;
    // Runs before the signal, so listeners see the rectangles already matching the new value.
    updateVisuals();
    if (changed && notify) onValueChanged.emit(_value);
}

void Slider::minValue(float value) {
    _minValue = value;
    set(_value, true);
}
void Slider::maxValue(float value) {
    _maxValue = value;
    set(_value, true);
}
void Slider::wholeNumbers(bool value) {
    _wholeNumbers = value;
    set(_value, true);
}
void Slider::direction(SliderDirection value) {
    _direction = value;
    updateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below. Reversed limits work: from 10 to 0, a value of
    // 2.5 gives -7.5 / -10 = 0.75.
    if (_maxValue == _minValue) return 0;
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::normalizedValue(float v) {
    value(_minValue + (_maxValue - _minValue) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::fillRect(RectTransform* value) {
    _fillRect = value;
    updateVisuals();
}
void Slider::handleRect(RectTransform* value) {
    _handleRect = value;
    updateVisuals();
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = _fillRect.get()) {
        // At n = 0.3 the fill spans 0 to 0.3 of the axis, or 0.7 to 1 when reversed.
        glm::vec2 lo{0, 0}, hi{1, 1};
        if (reversed())
            lo[a] = 1 - n;
        else
            hi[a] = n;
        fill->anchors(lo, hi);
    }
    if (RectTransform* handle = _handleRect.get()) {
        // Starts from the current anchors so that the cross axis keeps its own setting.
        glm::vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo[a] = hi[a] = reversed() ? 1 - n : n;
        handle->anchors(lo, hi);
    }
}

void Slider::valueFromPointer(const PointerEventData& event) {
    // The area the value spans: the handle's or the fill's container, else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* h = _handleRect.get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = _fillRect.get()) area = f->parentRect();
    if (!area) area = RectTransform::of(gameObject());
    glm::vec2 local;
    if (!UiSystem::screenPointToLocal(*area, event.position, local)) return;
    const Rect r = area->rect();
    const int a = axis();
    const float length = r.size()[a];
    if (length <= 0) return;
    // A press 150 units into a 600 unit area gives 0.25, or 0.75 when reversed. Positions beyond
    // the ends stick to the nearest limit.
    float t = std::clamp((local[a] - r.min()[a]) / length, 0.0f, 1.0f);
    if (reversed()) t = 1 - t;
    normalizedValue(t);
}

void Slider::onPointerDown(PointerEventData& event) {
    Selectable::onPointerDown(event);
    if (isInteractable()) valueFromPointer(event);
}

void Slider::onInitializePotentialDrag(PointerEventData& event) {
    // The handle follows the pointer from its first movement.
    event.useDragThreshold = false;
}

void Slider::onDrag(PointerEventData& event) {
    if (isInteractable()) valueFromPointer(event);
}

}  // namespace zt::ui
