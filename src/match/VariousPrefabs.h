#pragma once
// The global holder of the fighter templates and of the scene-change overlay. Created in the lobby, it
// survives every scene load (a later copy removes itself) and keeps the custom events that arrive
// between joining a room and the match scene being ready, for the match to replay in order.
#include <deque>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"
#include "platform/core/Templates.h"
#include "platform/net/NetListener.h"

namespace zt {

class Scene;

class VariousPrefabs : public Component {
  public:
    /// A bot's fighter.
    TemplateRef characterAIprefab;
    /// The local player's fighter.
    TemplateRef playerPrefab;
    /// A remote member's fighter, as a copy.
    TemplateRef thirdPersonPrefab;
    /// The one live holder (empty before the lobby made it).
    static inline Handle<VariousPrefabs> instance;
    /// The scene-change overlay: a canvas with a Tweenable among its children that opens or closes it.
    Handle<GameObject> changeSceneCanvas;
    /// Received custom events in arrival order (code, content and true sender, as delivered).
    std::deque<net::NetEvent> outOfGameCache;

    /// Opens the overlay onto the scene that has just loaded.
    void sceneLoaded(Scene& scene);

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    ConnectionId _sceneLoadedConnection = 0;
};

}  // namespace zt
