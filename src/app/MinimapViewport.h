#pragma once
// Keeps the minimap camera's viewport on a square laid out in the same UI units as the HUD around it
// (from the screen's top-left corner), so the map lines up with the buttons beside it at any window
// size and the walking stick's area can stop just below it.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace zt {
class Camera;
namespace ui {
class Canvas;
}
}  // namespace zt

namespace zt::app {

class MinimapViewport : public Component {
  public:
    Handle<Camera> camera;
    /// The screen canvas whose units `topLeft` and `side` are in.
    Handle<ui::Canvas> canvas;
    /// The square's top-left corner, in canvas units right of and below the screen's top-left corner.
    glm::vec2 topLeft{40, 270};
    float side = 260;

    /// Sets the camera's rectangle for the current screen size (every frame, before the cameras draw).
    void apply();

  protected:
    void onCreate() override { apply(); }
    void onFrame() override { apply(); }
};

}  // namespace zt::app
