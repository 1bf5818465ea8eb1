/*
 * Turns six pointer and drag callbacks into signals, one for each kind of event. Each handler
 * emits its signal straight away with the event it was given, without filtering or storing
 * anything.
 */
#pragma once
// Pointer events of its object as signals, for code that listens without being a handler itself.
#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "platform/ui/PointerEvents.h"

namespace zt::ui {

class EventTrigger : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
  public:
    // The signals carry the event by reference, so a listener that changes it changes the object
    // the handler received, not a copy.
    Signal<PointerEventData&> pointerDown;
    Signal<PointerEventData&> pointerUp;
    Signal<PointerEventData&> pointerClick;
    Signal<PointerEventData&> beginDrag;
    Signal<PointerEventData&> drag;
    Signal<PointerEventData&> endDrag;

    // All six interfaces are implemented whether or not anyone listens to the matching signal.
    void onPointerDown(PointerEventData& e) override { pointerDown.emit(e); }
    void onPointerUp(PointerEventData& e) override { pointerUp.emit(e); }
    void onPointerClick(PointerEventData& e) override { pointerClick.emit(e); }
    void onBeginDrag(PointerEventData& e) override { beginDrag.emit(e); }
    void onDrag(PointerEventData& e) override { drag.emit(e); }
    void onEndDrag(PointerEventData& e) override { endDrag.emit(e); }
};

}  // namespace zt::ui
