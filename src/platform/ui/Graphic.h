#pragma once
// Something a canvas draws: the base of images and texts. It has a colour, can be a target for pointer
// hits (raycastTarget) and draws itself into its element's rectangle. The colour drawn is the colour
// times the tint of the control that owns it (pressed or disabled looks) times the canvas groups' alpha.
#include "platform/core/Component.h"
#include "platform/ui/MeshBuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace zt::ui {

class Canvas;

/// What a graphic needs to know while building its mesh.
struct GraphicContext {
    float rasterScale = 1;  ///< screen pixels per element unit (text picks its glyph size from it)
    float alpha = 1;        ///< canvas groups' combined alpha
};

class Graphic : public Component {
  public:
    Color color() const { return _color; }
    void color(Color value) { _color = value; }
    bool raycastTarget() const { return _raycastTarget; }
    void raycastTarget(bool value) { _raycastTarget = value; }
    /// Set by a Selectable that uses this graphic as its target.
    Color tint() const { return _tint; }
    void tint(Color value) { _tint = value; }

    RectTransform* rectTransform() const;
    /// The root canvas drawing this graphic, or null.
    Canvas* canvas() const;

    /// Emits the graphic's triangles in its element's local space.
    virtual void populateMesh(MeshBuilder& builder, const GraphicContext& context) = 0;

  protected:
    void onCreate() override;
    Color finalColor(const GraphicContext& context) const {
        Color c = _color * _tint;
        c.a *= context.alpha;
        return c;
    }

  private:
    Color _color{1, 1, 1, 1};
    Color _tint{1, 1, 1, 1};
    bool _raycastTarget = true;
};

}  // namespace zt::ui
