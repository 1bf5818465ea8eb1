#pragma once
// Plays one configured tween on its UI element: a scale from `from` to `to` (or back), or an endless
// back-and-forth move by `to` from where the element is, or an endless back-and-forth rotation to the
// Euler angles `to`. The scene-change overlay uses the scale kind: closed before a scene change (played
// backwards, the change happens when it completes), opened once the new scene has loaded.
//
// Starting it again while its previous tween still runs replaces that tween, and an oscillation starts
// again from the element's rest place, so repeated starts never drift or fight each other.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "match/MatchInterfaces.h"
#include "platform/core/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace zt {

enum class tweenType : int32_t { scale = 0, oscillatingTranslate = 1, oscillatingRotate = 2 };

class Tweener : public Component, public Tweenable {
  public:
    tweenType type = tweenType::scale;
    /// Start value when played forwards.
    glm::vec3 from{0};
    /// End value when played forwards; for oscillatingTranslate, the offset of the move.
    glm::vec3 to{1};
    /// Seconds of one pass.
    float duration = 0.5f;
    /// Seconds before an oscillating tween starts.
    float delay = 0.0f;
    /// Play forwards every time the element is enabled.
    bool playOnEnable = false;
    Ease easeType = Ease::linear;

    /// Plays forwards (`open`) or backwards; `endAction` (may be empty) runs when the tween completes.
    void startTween(std::function<void()> endAction, bool open) override;

  protected:
    void onEnable() override;

  private:
    void stopCurrent();
    TweenId _tween = 0;
    bool _oscillating = false;
    glm::vec3 _rest{0};  // the anchored position (or Euler angles) an oscillation started from
};

}  // namespace zt
