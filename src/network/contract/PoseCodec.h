#pragma once
// A fighter's pose in its stream record: two 32-bit values, x and z to the centimetre, then y to the
// centimetre and the yaw in steps of 360/65536 degrees. Positions are held to ±327 m, far beyond any
// arena. The owner's TransformSync writes them, every copy reads them, and the server reads the
// position to see how far a fighter moved.
#include <cstdint>
#include <glm/glm.hpp>
#include <utility>

namespace zt::posecodec {

struct PackedPose {
    glm::vec3 position{0};
    float yaw = 0;  ///< degrees
};

std::pair<int32_t, int32_t> pack(const PackedPose& pose);
PackedPose unpack(int32_t planar, int32_t heightAndYaw);

}  // namespace zt::posecodec
