#pragma once
// Pointer events and the interfaces that receive them. A component receives an event by deriving from
// the handler interface (alongside Component). The UI system sends an event to the first object, from
// the one hit upward, that has an active handler of that kind, and calls every such handler on it.
//
// Each finger (and the mouse acting as one) is its own pointer: down and up come for the same object,
// click when the pointer goes up over the object that took the down, drag (begin, each move, end) to
// the object with a drag handler. A pointer that goes down on an object with a drag handler different
// from the pressed one cancels the press (no click) once the drag begins.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace zt::ui {

struct PointerEventData {
    int pointerId = 0;      ///< the finger id of the touch
    glm::vec2 position{0};  ///< pixels, bottom-left origin
    glm::vec2 delta{0};     ///< movement since the previous event of this pointer
    glm::vec2 pressPosition{0};
    bool fromMouse = false;
    Handle<GameObject> hit;           ///< the object under the pointer when the event was made
    Handle<GameObject> pointerPress;  ///< the object that took the down
    Handle<GameObject> pointerDrag;   ///< the object taking the drag
    bool dragging = false;
    bool eligibleForClick = false;
    /// A drag handler may clear this in onInitializePotentialDrag to get drags from the first move.
    bool useDragThreshold = true;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& event) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& event) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& event) = 0;
};
class InitializePotentialDragHandler {
  public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& event) = 0;
};
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& event) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& event) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& event) = 0;
};

/// Asked before a hit on an element (or on anything below it) counts: all filters on the hit object and
/// its ancestors must accept the point.
class HitTestFilter {
  public:
    virtual ~HitTestFilter() = default;
    virtual bool isRaycastLocationValid(glm::vec2 screenPoint) const = 0;
};

/// The first object from `start` upward with an active handler of type H, or null.
template <typename H>
GameObject* findHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->parent())
        for (const auto& c : o->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

/// Calls `call` on every active handler of type H on `object`. Returns whether there was one.
template <typename H, typename Call>
bool executeOn(GameObject* object, Call call) {
    if (!object) return false;
    bool any = false;
    // Copy first: a handler may add or remove components.
    std::vector<Handle<Component>> targets;
    for (const auto& c : object->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (const Handle<Component>& h : targets)
        if (Component* c = h.get()) {
            any = true;
            call(*dynamic_cast<H*>(c));
        }
    return any;
}

}  // namespace zt::ui
