#pragma once
// Spins a scene object about its own vertical axis while the user drags across this UI element (a
// character preview).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"

namespace zt {

class ClickAndRotate : public Component {
  public:
    Handle<GameObject> objectToRotate;
    /// Degrees per pixel of drag per second of frame time.
    float rotateSpeed = 10.0f;

  protected:
    void onEnable() override;
    void onDestroy() override;

  private:
    bool _listening = false;
    ConnectionId _connection = 0;
};

}  // namespace zt
