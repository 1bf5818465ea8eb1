#pragma once
// Keeps its object (a floating label) facing the main camera, mirrored so text on it reads correctly.
#include "platform/core/Component.h"

namespace zt {

class LookAtCamera : public Component {
  protected:
    void onEnable() override;
    void onFrame() override;

  private:
    bool _mirrored = false;
};

}  // namespace zt
