#pragma once
// The pictures of the heads-up widgets, painted once in code: the scope's lens, the charge and wait
// rings, the hit marker and the hit-direction arrow. Each is made on first use and shared.
#include <functional>
#include <glm/glm.hpp>

#include "platform/ui/Texture.h"

namespace zt::hud {

/// Paints a size x size picture; `fn` gets u to the right and v upwards, both from -1 to 1 across it.
using PixelFn = std::function<glm::vec4(float u, float v)>;
ui::TexturePtr paint(int size, const PixelFn& fn);
/// Coverage of a shape with a soft edge `width` wide, from its signed distance (negative inside).
float smoothEdge(float distance, float width);

/// The scope overlay's lens: clear inside the circle (a thin black reticle through the middle,
/// darkening towards the rim), black outside it.
const ui::TexturePtr& scopeTexture();
/// A white ring (for radial fills: the charge dial, the reload and weapon-change wait).
const ui::TexturePtr& ringTexture();
/// An "X" of four short strokes around an empty centre.
const ui::TexturePtr& hitMarkerTexture();
/// A white arrowhead pointing up, its back cut in: the hit-direction marker.
const ui::TexturePtr& arrowTexture();

}  // namespace zt::hud
