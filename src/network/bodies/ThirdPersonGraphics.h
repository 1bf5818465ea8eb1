#pragma once
// The floating label over a third-person body: the nickname and a health bar in the team colour. The
// bar glides toward the current health (a full bar empties or fills in 0.75 s) and hides while empty;
// both floating canvases turn to face the camera every frame. Parts a body lacks are skipped.
#include <string>

#include "match/CharacterLabel.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace zt {

class HealthManager;

class ThirdPersonGraphics : public Component, public CharacterLabel {
  public:
    /// On the same object, found when created.
    Handle<HealthManager> healthManager;
    /// World canvas under which damage numbers appear (optional).
    Handle<GameObject> damageTextCanvas;
    /// World canvas of the health bar (optional).
    Handle<GameObject> healthBarCanvas;
    /// The second image in healthBarCanvas (hierarchy order); its fill shows the health.
    Handle<ui::Image> healthBar;
    /// Health fraction shown now, 0..1; starts empty.
    float healthBarRatio = 0.0f;
    /// The floating nickname (optional).
    Handle<ui::Text> nickname;

    /// Bar and nickname in the team's colour.
    void setTeam(int team) override;
    void setNickname(const std::string& nick) override;

  protected:
    void onCreate() override;
    void onFrame() override;
};

}  // namespace zt
