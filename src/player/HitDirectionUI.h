#pragma once
// One marker on the HUD that points toward a character who hurt the player: up for a shooter ahead, right for
// one to the right, down for one behind. It fades on each hit and goes away only when that shooter's scene
// object is destroyed.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zt {

class HitDirectionUI : public Component {
  public:
    /// Seconds of the cross-fade that restarts the marker's fade.
    static constexpr float fadeRestartSeconds = 0.15f;

    /// The scene object of the character who hit the player.
    Handle<GameObject> shooter;

    /// Restarts the marker's fade.
    void startAnimation();
    /// The marker's angle about the screen's z axis (degrees) for a shooter at `localPosition` in the
    /// player's frame: 0 ahead, -90 to the right, +90 to the left, ±180 behind.
    static float markerAngle(glm::vec3 localPosition);

  protected:
    void onFrame() override;
};

}  // namespace zt
