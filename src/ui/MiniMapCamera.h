#pragma once
// Keeps the minimap camera 20 units above the local player, looking straight down, turned with the
// player's heading (the player's forward at the top of the map).
#include "match/Character.h"
#include "platform/core/Component.h"

namespace zt {

class MiniMapCamera : public Component {
  public:
    static constexpr float height = 20.0f;

  protected:
    void onEnable() override;
    void onFrame() override;

  private:
    /// The local player's fighter (the scene's character of kind player), once found.
    Handle<Character> playerManager;
    static Character* findLocalPlayer();
};

}  // namespace zt
