#pragma once
// A rectangle of colour or picture. A filled image shows only `fillAmount` (0..1) of itself: from one
// edge (horizontal or vertical fill) or as a pie sweeping round its centre (radial fill), which is how
// health bars, stat bars and cooldown dials are drawn.
//
// An image may carry a material: one with the shader "ui-blur" draws a blurred copy of what lies
// behind the image, with the material float "_Alpha" as its opacity and "_Radius" (pixels, default 4)
// as the blur's reach.
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

namespace zt::ui {

enum class ImageType : uint8_t { simple, filled };
enum class FillMethod : uint8_t { horizontal, vertical, radial360 };
/// Where a fill starts. Horizontal: left, right. Vertical: bottom, top. Radial: bottom, right, top, left.
enum class FillOrigin : uint8_t { origin0, origin1, origin2, origin3 };

class Image : public Graphic {
  public:
    static constexpr const char* blurShader = "ui-blur";

    const TexturePtr& texture() const { return _texture; }
    void texture(TexturePtr value) { _texture = std::move(value); }
    /// Part of the texture shown, in texture coordinates (0..1, v down).
    Rect uvRect() const { return _uvRect; }
    void uvRect(Rect value) { _uvRect = value; }
    ImageType type() const { return _type; }
    void type(ImageType value) { _type = value; }
    FillMethod fillMethod() const { return _fillMethod; }
    void fillMethod(FillMethod value) { _fillMethod = value; }
    FillOrigin fillOrigin() const { return _fillOrigin; }
    void fillOrigin(FillOrigin value) { _fillOrigin = value; }
    float fillAmount() const { return _fillAmount; }
    /// Clamped to 0..1.
    void fillAmount(float value);
    bool fillClockwise() const { return _fillClockwise; }
    void fillClockwise(bool value) { _fillClockwise = value; }
    bool preserveAspect() const { return _preserveAspect; }
    void preserveAspect(bool value) { _preserveAspect = value; }
    /// The image's material (null: the plain UI look).
    const MaterialPtr& material() const { return _material; }
    void material(MaterialPtr value) { _material = std::move(value); }
    /// A material for a background blur with "_Alpha" and "_Radius" set.
    static MaterialPtr makeBlurMaterial(float alpha = 1.0f, float radius = 4.0f);

    void populateMesh(MeshBuilder& builder, const GraphicContext& context) override;

  private:
    Rect drawRect() const;
    TexturePtr _texture;
    Rect _uvRect{0, 0, 1, 1};
    ImageType _type = ImageType::simple;
    FillMethod _fillMethod = FillMethod::horizontal;
    FillOrigin _fillOrigin = FillOrigin::origin0;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    bool _preserveAspect = false;
    MaterialPtr _material;
};

}  // namespace zt::ui
