#pragma once
// Conventions: left-handed, Y up, Z forward, X right; angles in degrees at every public interface.
// Euler angles (x = pitch, y = yaw, z = roll) compose as yaw * pitch * roll: roll about Z first, then
// pitch about X, then yaw about Y. Positive yaw turns right; positive pitch looks down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zt {

inline constexpr glm::vec3 kRight{1, 0, 0};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kForward{0, 0, 1};

/// Rotation from Euler angles in degrees (yaw about Y, pitch about X, roll about Z).
glm::quat quatFromEuler(glm::vec3 degrees);
/// Euler angles in degrees, each in [0, 360), such that quatFromEuler gives the same rotation.
glm::vec3 eulerFromQuat(glm::quat q);
/// Rotation of `degrees` about `axis` (need not be normalised).
glm::quat angleAxis(float degrees, glm::vec3 axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = kUp);
/// Unsigned angle between two vectors in degrees, in [0, 180].
float angleBetween(glm::vec3 from, glm::vec3 to);
/// Signed angle from `from` to `to` about `axis`, in degrees, in (-180, 180].
float signedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);
/// Moves `current` toward `target` by at most `maxDelta`.
float moveTowards(float current, float target, float maxDelta);
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta);
/// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);
/// Shortest signed difference target - current in degrees, in (-180, 180].
float deltaAngle(float current, float target);
/// Rotates `current` toward `target` by at most `maxDegrees` (the short way).
glm::quat rotateTowards(glm::quat current, glm::quat target, float maxDegrees);
float clamp01(float value);
float inverseLerp(float a, float b, float value);

}  // namespace zt
