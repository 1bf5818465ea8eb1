#pragma once
// The floating label over a third-person body: the nickname and a health bar in the team colour. The
// bar glides toward the current health (a full bar empties or fills in 0.75 s) and hides while empty;
// both floating canvases turn to face the camera every frame, and nearer than fullSizeDistance they
// shrink with the distance, so a label never grows on the screen past its size at that distance (a
// team-mate at one's elbow would otherwise cover the view with his name). Parts a body lacks are skipped.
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
    /// Metres from the camera within which the floating canvases keep their size on the screen.
    static constexpr float fullSizeDistance = 7.0f;

    /// Bar and nickname in the team's colour.
    void setTeam(int team) override;
    void setNickname(const std::string& nick) override;

  protected:
    void onCreate() override;
    void onFrame() override;

  private:
    /// Faces `canvas` away from the camera at `eye` and scales it for its distance.
    void place(GameObject& canvas, glm::vec3 eye, glm::vec3 authoredScale) const;

    glm::vec3 _healthBarScale{1};
    glm::vec3 _damageTextScale{1};
};

}  // namespace zt
