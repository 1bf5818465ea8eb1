#pragma once
// Results of navigation queries.
#include <glm/glm.hpp>
#include <vector>

namespace zt {

/// The nearest point of the navigation mesh found by a sample.
struct NavMeshHit {
    glm::vec3 position{0};
    float distance = 0;  ///< from the sampled point
};

enum class NavPathStatus {
    complete,  ///< reaches the goal
    partial,   ///< the goal is unreachable: the path ends at the reachable point nearest to it
    invalid,   ///< no path (an end is off the mesh)
};

/// A planned path as the straight-line corners an agent walks through, start and end included.
struct NavMeshPath {
    std::vector<glm::vec3> corners;
    NavPathStatus status = NavPathStatus::invalid;

    float length() const {
        float total = 0;
        for (std::size_t i = 1; i < corners.size(); ++i)
            total += glm::distance(corners[i - 1], corners[i]);
        return total;
    }
};

}  // namespace zt
