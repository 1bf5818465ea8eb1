#pragma once
// Keeps the minimap camera 20 units above the local player, looking straight down, turned with the
// player's heading (the player's forward at the top of the map).
#include "match/Character.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"

namespace zt {

class MiniMapCamera : public Component {
  public:
    static constexpr float height = 20.0f;

    /// The layers the map shows: the arena and everything on it, the other fighters in their team
    /// outlines and the team-mates' markers. The local player's own fighter ("Player": its gun in the
    /// hands) is left out, since the map is centred on it and from above the gun only hides the middle
    /// of the map; so are first-person overlays ("FirstPerson") and UI objects.
    static LayerMask shownLayers();

  protected:
    void onEnable() override;
    void onFrame() override;

  private:
    /// The local player's fighter (the scene's character of kind player), once found.
    Handle<Character> playerManager;
    static Character* findLocalPlayer();
};

}  // namespace zt
