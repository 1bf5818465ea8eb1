#pragma once
// The floating label of a third-person body as the fighter templates carry it: a world canvas over the
// head with the health bar (a dark frame, then the fill: the second image) and the nickname above it,
// a second world canvas for the damage numbers, the ThirdPersonGraphics that drives both, and the
// health component's damage canvas pointed at the second one.
namespace zt {

class GameObject;
class ThirdPersonGraphics;

/// Adds the label to a fighter root that already has its HealthManager. `height`: metres above the
/// feet of the bar's centre.
ThirdPersonGraphics* buildThirdPersonLabel(GameObject& root, float height = 2.3f);

}  // namespace zt
