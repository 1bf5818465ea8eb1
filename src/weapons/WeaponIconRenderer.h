#pragma once
// Weapon-card pictures drawn from the gun's own mesh: a side view (barrel to the right), flat-lit, on a
// transparent background with a light rim so it reads on dark cards. Pure CPU work, so icons exist in
// headless runs too and look the same on every machine.
#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/ui/Texture.h"

namespace zt {

/// A `width` x `height` RGBA picture of `mesh` seen from its right side (+x), colours times `tint`.
ui::TexturePtr renderWeaponIcon(const Mesh& mesh, glm::vec4 tint = glm::vec4(1), int width = 256,
                                int height = 128);

}  // namespace zt
