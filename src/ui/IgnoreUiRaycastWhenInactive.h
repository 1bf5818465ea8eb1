#pragma once
// Lets its UI element take pointer hits only while its object is active in the hierarchy.
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace zt {

class IgnoreUiRaycastWhenInactive : public Component, public ui::HitTestFilter {
  public:
    bool isRaycastLocationValid(glm::vec2 screenPoint) const override;
};

}  // namespace zt
