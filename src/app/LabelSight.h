#pragma once
// Floating labels (nicknames, health bars, damage numbers) show only over what the player can see: a
// world canvas over a fighter draws while the main camera has a clear line to one of the fighter's aim
// points (head, chest, hips); any other world canvas while its own position is in sight. Fighters
// do not block the view of each other's labels; level geometry and crates do.
#include <glm/glm.hpp>

namespace zt::ui {
class Canvas;
class UiSystem;
}  // namespace zt::ui

namespace zt::app {

/// Whether `canvas` can be seen from `eye`.
bool labelInSight(const ui::Canvas& canvas, glm::vec3 eye);
/// Makes the UI service draw world canvases only when `labelInSight`.
void installLabelSight(ui::UiSystem& ui);

}  // namespace zt::app
