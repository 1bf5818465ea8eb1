#include "ui/LookAtCamera.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace zt {

void LookAtCamera::onEnable() {
    if (_mirrored) return;
    _mirrored = true;
    // The object's forward points at the camera, so its x runs right-to-left as seen: flip it back.
    gameObject()->localScale({-1, 1, 1});
}

void LookAtCamera::onFrame() {
    if (Camera* cam = Camera::main()) gameObject()->lookAt(cam->gameObject()->position());
}

}  // namespace zt
