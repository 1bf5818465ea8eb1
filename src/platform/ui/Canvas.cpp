/*
 * Keeps the list of enabled canvases and fits root screen canvases to the window. Enabling and
 * disabling a component edits the shared list, while the root queries walk the object's parents
 * afresh on each call. updateRootTransform ties these together: it acts only on a root overlay
 * canvas, derives the scale from the window size, then writes the rectangle and pose.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace zt::ui {

namespace {
std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
uint64_t gEnableCounter = 0;
}  // namespace

const std::vector<Canvas*>& Canvas::all() {
    return registry();
}

void Canvas::onCreate() {
    RectTransform::of(gameObject());
}

void Canvas::onEnable() {
    // A re-enabled canvas gets a fresh, higher number, so it moves behind those already enabled; 0
    // means it has never been enabled.
    _enableOrder = ++gEnableCounter;
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::onDisable() {
    std::erase(registry(), this);
}

float Canvas::scaleFactorFor(glm::vec2 screen) const {
    if (_renderMode == RenderMode::worldSpace) return 1.0f;
    if (_referenceResolution.x <= 0 || _referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // Blending happens on logarithms, so halving and doubling weigh the same. With a 2340x1080
    // reference, a 1170x1080 window gives w = -1 and h = 0; match 0.5 yields 2^-0.5, about 0.71.
    const float w = std::log2(screen.x / _referenceResolution.x);
    const float h = std::log2(screen.y / _referenceResolution.y);
    const float match = std::clamp(_matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * match);
}

float Canvas::scaleFactor() const {
    return scaleFactorFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

Canvas* Canvas::rootOf(const GameObject* object) {
    Canvas* found = nullptr;
    // The walk goes on to the top and each active canvas replaces the last, so the outermost one
    // wins, not the nearest.
    for (const GameObject* o = object; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>(); c && c->isActiveAndEnabled()) found = c;
    return found;
}

void Canvas::updateRootTransform() {
    GameObject* go = gameObject();
    if (!go || _renderMode != RenderMode::screenSpaceOverlay || !isRootCanvas()) return;
    const glm::vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const float s = scaleFactorFor(screen);
    RectTransform* rt = RectTransform::of(go);
    rt->_anchorMin = rt->_anchorMax = glm::vec2(0);
    rt->_pivot = glm::vec2(0.5f);
    rt->_sizeDelta = screen / s;
    const glm::vec3 centre{screen * 0.5f, 0.0f};
    if (go->position() != centre) go->position(centre);
    if (go->rotation() != glm::quat(1, 0, 0, 0)) go->rotation(glm::quat(1, 0, 0, 0));
    // Dividing by the parent's world scale cancels it, so the canvas ends up at s in the world: s
    // = 0.5 under a parent scaled by 2 gives a local scale of 0.25.
    glm::vec3 parentScale(1);
    if (go->parent()) parentScale = go->parent()->lossyScale();
    const glm::vec3 local = glm::vec3(s) / parentScale;
    if (go->localScale() != local) go->localScale(local);
}

}  // namespace zt::ui
