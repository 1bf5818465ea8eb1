#pragma once
// The small pieces of arithmetic behind the local player's aim: the spread multiplier from movement and
// aiming, the angular error from the crosshair to an aim point, the choice of the nearest aim point, and the
// field-of-view step of the aiming zoom.
#include <glm/glm.hpp>
#include <vector>

namespace zt::aim {

/// 1 standing still, 2 at full stick deflection (linear in between, the magnitude clamped to [0, 1]); halved
/// while aiming.
float spreadMultiplier(float inputMagnitude, bool aiming);

/// The angular error (degrees) from the view direction `d` to the direction `v` of an aim point, in the
/// player's frame with right direction `right` and up direction `up`: `vertical` is the pitch the view must
/// gain (positive: up), `horizontal` the yaw (positive: right), `distance` the length of the two as a 2D
/// vector.
struct AngularError {
    float vertical = 0;
    float horizontal = 0;
    float distance = 0;
};
AngularError angularError(glm::vec3 d, glm::vec3 v, glm::vec3 right, glm::vec3 up);

/// The aim point (world positions) nearest in angle to the view from `eye` along `d`; the first one on a tie.
/// Returns -1 for an empty list.
int nearestAimPoint(glm::vec3 eye, glm::vec3 d, const std::vector<glm::vec3>& points, glm::vec3 right,
                    glm::vec3 up, AngularError* error = nullptr);

/// Moves a field of view toward its target by at most `speed` x `deltaTime` degrees, without overshoot.
float zoomStep(float fov, float target, float speed, float deltaTime);

}  // namespace zt::aim
