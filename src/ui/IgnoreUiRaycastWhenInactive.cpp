/*
 * Accepts or rejects a hit by its object's active state alone, ignoring the point.
 */
#include "ui/IgnoreUiRaycastWhenInactive.h"

#include "platform/core/GameObject.h"

namespace zt {

bool IgnoreUiRaycastWhenInactive::isRaycastLocationValid(glm::vec2) const {
    return gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace zt
