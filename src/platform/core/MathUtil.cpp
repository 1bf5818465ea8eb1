/*
 * Converts between Euler angles, quaternions and direction vectors, and steps values toward a
 * target by a limited amount. Degrees come in and go out; radians appear just around the
 * trigonometric calls. The angle results go through wrapDegrees(), and values are clamped before
 * asin and acos because rounding can push them slightly past 1, which would give NaN.
 */
#include "platform/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace zt {

glm::quat quatFromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

glm::vec3 eulerFromQuat(glm::quat q) {
    // Inverse of yaw * pitch * roll. The rotation matrix's third column is the rotated forward and the
    // second row holds sin(pitch) terms.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);  // forward.y = -sin(pitch)
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold roll into yaw
        // With pitch at 90 degrees, yaw and roll turn about the same axis and just their
        // difference is left in the matrix: yaw 50 with roll 20 comes back as yaw 30, roll 0.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)), wrapDegrees(glm::degrees(roll))};
}

glm::quat angleAxis(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
    // A zero vector has no direction to normalise, so the result is the identity.
    if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 r = glm::cross(up, f);
    // The cross product vanishes when up is zero or parallel to f. World up replaces it unless f
    // is itself nearly vertical, where right is used: f = (0, 1, 0) gives r = (0, 0, 1).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kRight, f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

float angleBetween(glm::vec3 from, glm::vec3 to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)));
}

float signedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
    const float unsignedAngle = angleBetween(from, to);
    // A zero dot product counts as positive.
    const float sign = glm::dot(axis, glm::cross(from, to)) < 0 ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta) {
    const glm::vec3 d = target - current;
    const float dist = glm::length(d);
    // The zero test matters when maxDelta is negative: the first test then fails and the division
    // below would be by zero.
    if (dist <= maxDelta || dist == 0) return target;
    return current + d / dist * maxDelta;
}

float wrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0) w += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added, which would break the
    // half-open range.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

float deltaAngle(float current, float target) {
    float d = wrapDegrees(target - current);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

glm::quat rotateTowards(glm::quat current, glm::quat target, float maxDegrees) {
    // q and -q are the same rotation, so the sign of the dot product is dropped to measure the
    // shorter way.
    const float dot = std::min(std::abs(glm::dot(current, target)), 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(dot));
    if (angle <= maxDegrees || angle < 1e-6f) return target;
    return glm::slerp(current, target, maxDegrees / angle);
}

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float inverseLerp(float a, float b, float value) { return a == b ? 0.0f : clamp01((value - a) / (b - a)); }

}  // namespace zt
