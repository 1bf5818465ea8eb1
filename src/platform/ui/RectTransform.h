#pragma once
// The layout rectangle of a UI element. It places its object inside the parent element's rectangle:
// the anchors are fractions of the parent's rectangle (anchorMin == anchorMax pins the element to one
// point, different anchors stretch it), the pivot is the fraction of the element's own rectangle that
// sits at the anchored position, and sizeDelta is the size beyond the anchors' span.
//
// The element's GameObject transform is the truth for drawing and hit testing: the layout writes the
// pivot's place into the object's local position (x, y; z is left alone). Code that moves the object
// directly through localPosition() is honoured: the change is taken into the anchored position the next
// time the rectangle is read or laid out, so both ways of moving an element agree.
//
// An element without a parent rectangle (a canvas) keeps its object's pose; a screen canvas sets its own.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace zt::ui {

class RectTransform : public Component {
  public:
    /// The element's rectangle, adding one when the object has none.
    static RectTransform* of(GameObject* object);

    glm::vec2 anchorMin() const { return _anchorMin; }
    void anchorMin(glm::vec2 value);
    glm::vec2 anchorMax() const { return _anchorMax; }
    void anchorMax(glm::vec2 value);
    /// Both anchors at once.
    void anchors(glm::vec2 min, glm::vec2 max);
    glm::vec2 pivot() const { return _pivot; }
    void pivot(glm::vec2 value);
    /// The pivot's position relative to the anchors' reference point, in the parent's units.
    glm::vec2 anchoredPosition() const;
    void anchoredPosition(glm::vec2 value);
    /// Anchored position plus the object's local z.
    glm::vec3 anchoredPosition3D() const;
    void anchoredPosition3D(glm::vec3 value);
    glm::vec2 sizeDelta() const { return _sizeDelta; }
    void sizeDelta(glm::vec2 value);
    /// Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right one.
    glm::vec2 offsetMin() const;
    void offsetMin(glm::vec2 value);
    glm::vec2 offsetMax() const;
    void offsetMax(glm::vec2 value);

    /// Sets the size along one axis, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors at the parent's corners and no offsets: the element fills its parent.
    void stretchToParent();
    /// Sets anchors, anchored position and size in one step (layout groups place children with it).
    void place(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

    /// The rectangle in the element's own local space (the pivot at the origin).
    Rect rect() const;
    glm::vec2 size() const { return rect().size(); }
    /// The parent element's rectangle, or null for a canvas root.
    RectTransform* parentRect() const;

    int siblingIndex() const;
    void siblingIndex(int value);
    void setAsLastSibling();
    void setAsFirstSibling();

    /// The four corners in world space (lower left, upper left, upper right, lower right), after laying
    /// out this element and its ancestors so the answer is current.
    void worldCorners(glm::vec3 out[4]);
    /// Writes the pivot's place into the object's local position. The UI system does it for every
    /// element each frame; call refreshChain() to bring one element up to date at once.
    void applyLayout();
    void refreshChain();

  private:
    friend class Canvas;
    void sync() const;
    glm::vec2 anchorReference(const Rect& parent) const;
    Rect parentRectOrEmpty() const;

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    mutable glm::vec2 _anchoredPosition{0};
    glm::vec2 _sizeDelta{100, 100};
    mutable glm::vec2 _writtenLocal{0};
    mutable bool _hasWritten = false;
};

}  // namespace zt::ui
