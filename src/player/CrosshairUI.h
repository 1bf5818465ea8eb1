#pragma once
// The crosshair lines: they spread apart as the current gun's spread multiplier grows (walking doubles their
// distance from the centre, aiming halves it) and settle at a fixed 5 UI units per frame.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace zt {

class PlayerManager;

class CrosshairUI : public Component {
  public:
    /// Largest step of a line per frame, UI units (a step per frame, not per second).
    static constexpr float lineStepPerFrame = 5.0f;

    /// The current gun's spread multiplier, copied every frame.
    float multiplier = 1.0f;
    /// The line widgets (set on the template).
    std::vector<Handle<ui::RectTransform>> lines;
    /// Each line's resting local position, taken when the crosshair starts.
    std::vector<glm::vec2> startPos;
    Handle<PlayerManager> playerManager;

  protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace zt
