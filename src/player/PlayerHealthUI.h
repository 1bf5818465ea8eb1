#pragma once
// The player's health on the HUD: a bar whose fill glides toward the health (red when empty, green when full)
// and a number that counts toward it, both crossing the full range in 0.75 s; the red damage flash; and one
// hit-direction marker per character who has hurt the player.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace zt {

class Character;
class HealthManager;

class PlayerHealthUI : public Component {
  public:
    // Set on the template.
    Handle<HealthManager> healthManager;
    Handle<ui::Image> healthBar;
    Handle<ui::Text> healthText;
    /// Full-screen red flash with an animator that has a state "GoInFadeOut".
    Handle<GameObject> redScreen;

    /// The bar's displayed fill, 0 to 1.
    float healthBarRatio = 0.0f;
    /// The displayed health number.
    int healthTextValue = 0;

    TemplateRef HitDirectionPrefab;
    Handle<GameObject> HitDirectionCollection;

    /// The red flash and the shooter's hit-direction marker.
    void hit(Character* shooter);
    /// Restarts the shooter's marker, or makes one.
    void generateHitDirection(Character* shooter);

  protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace zt
