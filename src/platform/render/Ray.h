#pragma once
// A half-line in world space: what cameras hand to physics queries.
#include <glm/glm.hpp>

namespace zt {

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};  ///< unit length when made by a camera
    glm::vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace zt
