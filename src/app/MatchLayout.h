#pragma once
// Where the match screen's own pieces sit, in canvas units of the 2340x1080 reference (screen canvases
// keep these units at every landscape size: see ui::Canvas). The left column, from the top: the health
// bar (the player's HUD, 38 to 94), the settings and scores buttons (130 to 250), the minimap, and below
// it the walking stick's area down to the bottom edge. The right thumb's buttons sit above the gun's
// ammunition line (up to 190 from the bottom) and below the kill lines of the top right.
#include <glm/glm.hpp>

namespace zt::app::layout {

inline constexpr float margin = 40;
inline constexpr float minimapTop = 270;
inline constexpr float minimapSide = 260;
/// The walking stick's area ends this far below the screen's top edge: a thumb on the minimap moves
/// nothing.
inline constexpr float stickAreaTop = minimapTop + minimapSide + 20;
/// The stick's ring, centred where the thumb goes down.
inline constexpr float stickSize = 380;

}  // namespace zt::app::layout
