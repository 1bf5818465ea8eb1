#pragma once
// Plays the local player in `zintar sim` through the touch controls only: it puts virtual fingers on the
// screen (the walking stick, a look drag on the right half, the fire button) through the input service's
// touch list, so the whole path of a human's touches runs: UI pointer events, the touch hub,
// the player controller, movement, look, aim assistance, automatic fire, the HUD. It also taps the aim button
// (zoom on distant targets) and the reload button (between fights). When the weapon-selection panel is
// open (an online match opens it at the start), it taps the card of the gun the player holds and then
// Confirm, as a player does, so that the controls it plays through are not left paused.
//
// The brain (what to do) is AutopilotBrain; this component is the hand that does it. Each frame, after
// the frame's ticks, it decides and lays down the touches that the next frame's input snapshot reports.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/input/Touch.h"
#include "player/AutopilotBrain.h"

namespace zt {

class PlayerManager;
class MobileInputSwitch;

class PlayerAutopilot : public Component {
  public:
    /// Finger ids of the virtual fingers (kept apart from the platform's small ids).
    static constexpr int stickFingerId = 90;
    static constexpr int lookFingerId = 91;
    static constexpr int fireFingerId = 92;
    static constexpr int aimFingerId = 93;
    static constexpr int reloadFingerId = 94;
    static constexpr int menuFingerId = 95;

    AutopilotBrain brain;

    /// The intent of the last decision (for tests and diagnostics).
    const AutopilotBrain::Intent& lastIntent() const { return _intent; }
    /// Frames in which the virtual fingers were laid down.
    uint64_t framesDriven() const { return _framesDriven; }

  protected:
    void onAfterAnimation() override;
    void onDisable() override;

  private:
    struct Finger {
        int id = 0;
        bool down = false;
        glm::vec2 position{0};
        glm::vec2 reported{0};  // position in the last touch list
        bool justLifted = false;
    };

    void lay(std::vector<Touch>& touches, Finger& f, bool wantDown, glm::vec2 target);
    void liftAll(std::vector<Touch>& touches);
    /// A tap of one frame on a button: down now if wanted, up in the next frame.
    void tap(std::vector<Touch>& touches, Finger& f, bool wanted, glm::vec2 at);
    /// A point of the right half that no control covers, for the look finger.
    glm::vec2 lookSpot() const;
    bool onControl(glm::vec2 point) const;
    /// Taps through an open weapon-selection panel; false when no panel is open.
    bool chooseWeapon(std::vector<Touch>& touches, const PlayerManager& player);

    Finger _stick{stickFingerId};
    Finger _look{lookFingerId};
    Finger _fire{fireFingerId};
    Finger _aim{aimFingerId};
    Finger _reload{reloadFingerId};
    Finger _menu{menuFingerId};
    /// Frame before which no new tap starts (a press the player refused is not hammered every frame).
    uint64_t _nextTapFrame = 0;
    glm::vec2 _stickCentre{0};
    AutopilotBrain::Intent _intent;
    uint64_t _framesDriven = 0;
    bool _warned = false;
};

}  // namespace zt
