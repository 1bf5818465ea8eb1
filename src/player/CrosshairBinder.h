#pragma once
// Gives the current gun's crosshair its CrosshairUI. Guns are built at run time (and replaced by the weapon
// selection), each with its own crosshair lines, so the player's crosshair behaviour is attached to each
// gun's crosshair when that gun first becomes the current one.
#include "platform/core/Component.h"

namespace zt {

class CrosshairBinder : public Component {
  protected:
    void onFrame() override;
};

}  // namespace zt
