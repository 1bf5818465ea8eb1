/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle and a local position for
 * the object. Sizes are computed on demand by walking up the parents, while positions are written
 * by applyLayout. sync compares the object's local position with the last one written and folds
 * outside moves into _anchoredPosition, so it must run before that field is replaced or the
 * position is overwritten. Elements without a parent rectangle skip both and use the object's
 * position directly.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace zt::ui {

RectTransform* RectTransform::of(GameObject* object) {
    if (!object) return nullptr;
    if (auto* rt = object->getComponent<RectTransform>()) return rt;
    return object->addComponent<RectTransform>();
}

// Only the direct parent counts: a plain object in between makes this element a root.
RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRectOrEmpty() const {
    if (RectTransform* p = parentRect()) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    glm::vec2 size = _sizeDelta;
    // Under a parent 400 wide, anchors 0.25 to 0.75 and sizeDelta -20 give 200 - 20 = 180; with
    // pivot 0.5, x is then -90.
    if (RectTransform* p = parentRect()) size += (_anchorMax - _anchorMin) * p->rect().size();
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::anchorReference(const Rect& parent) const {
    const glm::vec2 span = _anchorMax - _anchorMin;
    return parent.min() + (_anchorMin + span * _pivot) * parent.size();
}

void RectTransform::sync() const {
    GameObject* go = gameObject();
    if (!go || !parentRect()) return;
    const glm::vec2 local(go->localPosition());
    // Before the first applyLayout there is nothing to compare with. If 50 was written and the
    // object now stands at 65, the anchored position grows by 15.
    if (_hasWritten && local != _writtenLocal) {
        // Someone moved the object directly: keep that move.
        _anchoredPosition += local - _writtenLocal;
        _writtenLocal = local;
    }
}

void RectTransform::applyLayout() {
    GameObject* go = gameObject();
    if (!go || !parentRect()) return;
    sync();
    const glm::vec2 place = anchorReference(parentRectOrEmpty()) + _anchoredPosition;
    const glm::vec3 local = go->localPosition();
    if (local.x != place.x || local.y != place.y) go->localPosition({place.x, place.y, local.z});
    _writtenLocal = place;
    _hasWritten = true;
}

void RectTransform::refreshChain() {
    // Parents go first, starting from the root, as each place is derived from the parent's
    // rectangle.
    if (RectTransform* p = parentRect())
        p->refreshChain();
    else if (auto* canvas = gameObject() ? gameObject()->getComponent<Canvas>() : nullptr)
        canvas->updateRootTransform();
    applyLayout();
}

glm::vec2 RectTransform::anchoredPosition() const {
    if (!parentRect()) return gameObject() ? glm::vec2(gameObject()->localPosition()) : _anchoredPosition;
    sync();
    return _anchoredPosition;
}

void RectTransform::anchoredPosition(glm::vec2 value) {
    if (!parentRect()) {
        if (GameObject* go = gameObject()) go->localPosition({value, go->localPosition().z});
        _anchoredPosition = value;
        return;
    }
    // Absorbs a pending direct move before it is replaced. Otherwise the sync in applyLayout would
    // add it to the new value: after a move of 20, setting 5 would give 25.
    sync();
    _anchoredPosition = value;
    applyLayout();
}

glm::vec3 RectTransform::anchoredPosition3D() const {
    return {anchoredPosition(), gameObject() ? gameObject()->localPosition().z : 0.0f};
}

void RectTransform::anchoredPosition3D(glm::vec3 value) {
    anchoredPosition(glm::vec2(value));
    if (GameObject* go = gameObject()) {
        glm::vec3 local = go->localPosition();
        local.z = value.z;
        go->localPosition(local);
    }
}

// The anchored position and sizeDelta are kept, so new anchors can move and resize the element.
void RectTransform::anchorMin(glm::vec2 value) {
    sync();
    _anchorMin = value;
    applyLayout();
}
void RectTransform::anchorMax(glm::vec2 value) {
    sync();
    _anchorMax = value;
    applyLayout();
}
void RectTransform::anchors(glm::vec2 min, glm::vec2 max) {
    sync();
    _anchorMin = min;
    _anchorMax = max;
    applyLayout();
}
void RectTransform::pivot(glm::vec2 value) {
    sync();
    _pivot = value;
    applyLayout();
}
void RectTransform::sizeDelta(glm::vec2 value) {
    sync();
    _sizeDelta = value;
    applyLayout();
}

glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - _sizeDelta * _pivot;
}
glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + _sizeDelta * (glm::vec2(1) - _pivot);
}

// Moves the lower-left corner and leaves the upper-right one. With sizeDelta 100, pivot 0.5 and
// position 0, going from -50 to -30 gives sizeDelta 80 and position 10, so offsetMax stays 50.
void RectTransform::offsetMin(glm::vec2 value) {
    const glm::vec2 change = value - offsetMin();
    sync();
    _sizeDelta -= change;
    _anchoredPosition += change * (glm::vec2(1) - _pivot);
    applyLayout();
}

void RectTransform::offsetMax(glm::vec2 value) {
    const glm::vec2 change = value - offsetMax();
    sync();
    _sizeDelta += change;
    _anchoredPosition += change * _pivot;
    applyLayout();
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    glm::vec2 delta = _sizeDelta;
    float parentSize = 0;
    if (RectTransform* p = parentRect()) parentSize = p->rect().size()[i];
    // Solves rect() for sizeDelta: a size of 300 under a parent 400 wide with anchors 0 and 1
    // needs -100. Without a parent the delta is the size itself.
    delta[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
    sizeDelta(delta);
}

void RectTransform::stretchToParent() {
    sync();
    _anchorMin = glm::vec2(0);
    _anchorMax = glm::vec2(1);
    _sizeDelta = glm::vec2(0);
    _anchoredPosition = glm::vec2(0);
    applyLayout();
}

void RectTransform::place(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 anchoredPosition,
                          glm::vec2 sizeDelta) {
    // As in the anchoredPosition setter, a pending direct move is absorbed first so that it is
    // replaced, not added.
    sync();
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _anchoredPosition = anchoredPosition;
    _sizeDelta = sizeDelta;
    applyLayout();
}

int RectTransform::siblingIndex() const {
    return gameObject() ? gameObject()->siblingIndex() : -1;
}
void RectTransform::siblingIndex(int value) {
    if (gameObject()) gameObject()->siblingIndex(value);
}
void RectTransform::setAsLastSibling() {
    if (gameObject()) gameObject()->setAsLastSibling();
}
void RectTransform::setAsFirstSibling() {
    if (gameObject()) gameObject()->setAsFirstSibling();
}

void RectTransform::worldCorners(glm::vec3 out[4]) {
    refreshChain();
    const Rect r = rect();
    GameObject* go = gameObject();
    const glm::vec2 corners[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // Without an object the corners stay in local space.
    for (int i = 0; i < 4; ++i)
        out[i] = go ? go->transformPoint(glm::vec3(corners[i], 0)) : glm::vec3(corners[i], 0);
}

}  // namespace zt::ui
