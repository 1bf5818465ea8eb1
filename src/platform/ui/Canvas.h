#pragma once
// The root of a UI tree. A screen canvas covers the window: its rectangle is the window scaled to the
// landscape reference resolution (2340x1080 by default), blending the width and height ratios by
// matchWidthOrHeight (0 follows the width, 1 the height, 0.5 both evenly, in log space), and its object
// sits at the window's centre in pixel coordinates, so world positions of screen UI are pixels from the
// bottom left. A world canvas is an ordinary object in the 3D scene (floating labels); its rectangle is
// its sizeDelta in local units, and it is drawn with the main camera, hidden behind nearer geometry.
//
// Canvases are drawn world canvases first, then screen canvases by sortingOrder (then enable order);
// later ones draw over earlier ones and take pointer hits first. A Canvas below another canvas is an
// ordinary container of its root's tree.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace zt::ui {

enum class RenderMode : uint8_t { screenSpaceOverlay, worldSpace };

class Canvas : public Component {
  public:
    static constexpr glm::vec2 defaultReferenceResolution{2340, 1080};

    RenderMode renderMode() const { return _renderMode; }
    void renderMode(RenderMode value) { _renderMode = value; }
    int sortingOrder() const { return _sortingOrder; }
    void sortingOrder(int value) { _sortingOrder = value; }
    glm::vec2 referenceResolution() const { return _referenceResolution; }
    void referenceResolution(glm::vec2 value) { _referenceResolution = value; }
    float matchWidthOrHeight() const { return _matchWidthOrHeight; }
    void matchWidthOrHeight(float value) { _matchWidthOrHeight = value; }

    /// Screen pixels per canvas unit (screen canvases); 1 for world canvases.
    float scaleFactor() const;
    /// Scale factor for a window of `screenSize` pixels.
    float scaleFactorFor(glm::vec2 screenSize) const;
    /// Not below another active canvas.
    bool isRootCanvas() const;
    /// The root canvas whose tree holds `object`, or null.
    static Canvas* rootOf(const GameObject* object);

    /// Sets a screen canvas's rectangle and pose for the current window (the UI system does it every
    /// frame before layout).
    void updateRootTransform();

    /// Every enabled canvas on an active object, in enable order.
    static const std::vector<Canvas*>& all();
    uint64_t enableOrder() const { return _enableOrder; }

  protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    RenderMode _renderMode = RenderMode::screenSpaceOverlay;
    int _sortingOrder = 0;
    glm::vec2 _referenceResolution = defaultReferenceResolution;
    float _matchWidthOrHeight = 0.5f;
    uint64_t _enableOrder = 0;
};

}  // namespace zt::ui
