/*
 * Splits the difference between two directions into two angles, flattening both onto the plane
 * across an axis and taking the signed angle there. nearestAimPoint ranks its points by the
 * combined length of the two; the spread and zoom functions stand apart.
 */
#include "player/AimMath.h"

#include "match/GameConstants.h"
#include "platform/core/MathUtil.h"

namespace zt::aim {

namespace {

glm::vec3 project(glm::vec3 x, glm::vec3 n) {
    const float nn = glm::dot(n, n);
    // A near-zero axis defines no plane, so x stays as it is; otherwise dividing by nn lets n have
    // any length.
    if (nn < 1e-12f) return x;
    return x - n * (glm::dot(x, n) / nn);
}

}  // namespace

float spreadMultiplier(float inputMagnitude, bool aiming) {
    float m = glm::mix(GameConstants::spreadMultiplierSteady, GameConstants::spreadMultiplierMoving,
                       clamp01(inputMagnitude));
    if (aiming) m *= GameConstants::spreadAimingFactor;
    return m;
}

AngularError angularError(glm::vec3 d, glm::vec3 v, glm::vec3 right, glm::vec3 up) {
    AngularError e;
    e.vertical = -signedAngle(project(d, right), project(v, right), right);
    e.horizontal = signedAngle(project(d, up), project(v, up), up);
    e.distance = glm::length(glm::vec2(e.vertical, e.horizontal));
    return e;
}

int nearestAimPoint(glm::vec3 eye, glm::vec3 d, const std::vector<glm::vec3>& points, glm::vec3 right,
                    glm::vec3 up, AngularError* error) {
    int best = -1;
    AngularError bestError;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const AngularError e = angularError(d, points[i] - eye, right, up);
        // The first point must be admitted by best < 0, since bestError starts at zero and no
        // distance is below that.
        if (best < 0 || e.distance < bestError.distance) {
            best = static_cast<int>(i);
            bestError = e;
        }
    }
    if (error) *error = bestError;
    return best;
}

float zoomStep(float fov, float target, float speed, float deltaTime) {
    return moveTowards(fov, target, speed * deltaTime);
}

}  // namespace zt::aim
