#pragma once
// Sits on the "Reload" state of every fighter's animator: the selected gun plays its start-of-reload
// sound as the state begins, refills its magazine once per pass when the state reaches reloadTimeRatio,
// and ends the reload when the state is left (also when that happens before the refill, e.g. by death).
#include <memory>

#include "platform/anim/StateBehaviour.h"

namespace zt {

class Weapon;

class ReloadState : public StateBehaviour {
  public:
    explicit ReloadState(float ratio = 0.5f) : reloadTimeRatio(ratio) {}

    /// Normalised time of the state (0 start, 1 end of the clip) at which the magazine is refilled.
    float reloadTimeRatio;
    /// The refill of the current pass has happened.
    bool hasReloaded = false;

    void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
    void onStateExit(Animator& animator, const AnimatorStateInfo& state) override;

    /// A factory for an animator state's behaviour list.
    static std::unique_ptr<StateBehaviour> make(float ratio) { return std::make_unique<ReloadState>(ratio); }

  private:
    static Weapon* selectedWeapon(Animator& animator);
};

}  // namespace zt
