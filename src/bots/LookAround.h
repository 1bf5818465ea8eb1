#pragma once
// After each arrival: for a drawn time the bot turns to random headings while edging forward slowly,
// watching for enemies and for being shot.
#include "bots/FiniteState.h"

namespace zt {

class LookAround : public FiniteState {
  public:
    void enter() override;
    void update() override;
    void fixedUpdate() override;
    void checkConditions() override;

    /// How far ahead of itself the bot keeps setting its destination (world units).
    float radius = 3.0f;
    /// Range of the time spent in the state (seconds).
    float lookAroundDurationMin = 2.0f;
    float lookAroundDurationMax = 5.0f;
    /// Walking speed factor while looking around.
    float speedFactor = 0.2f;

    float elapsed() const { return timer; }
    float drawnDuration() const { return duration; }

  private:
    float timer = 0;
    float duration = 0;
};

}  // namespace zt
