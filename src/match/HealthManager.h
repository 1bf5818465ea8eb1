#pragma once
// A fighter's health: current and maximum, damage with a floor of zero, and floating damage numbers.
// Whether damage applies at all (dead, immortal) and the death itself are the fighter's business.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zt {

class HealthManager : public Component {
  public:
    /// Set to GameConstants::maxHealth when created; a remote copy takes its owner's value.
    int maxHealth = 500;

    /// Plain read and write, no clamping (a copy stores its owner's value as it comes).
    int health() const { return _health; }
    void health(int value) { _health = value; }

    /// UI canvas on the fighter under which damage numbers appear; none: no numbers.
    Handle<GameObject> damageTextCanvas;

    /// health := max(health − d, 0), then the number, if the fighter has a canvas for it.
    void getDamage(int d);
    /// A floating number d over the fighter, shifted sideways by up to ±15.
    void showDamageText(float d);
    /// health := min(health + h, maxHealth).
    void gainHealth(int h);
    /// health := min(h, maxHealth).
    void setHealth(int h);

  protected:
    void onCreate() override;

  private:
    int _health = 0;
};

}  // namespace zt
