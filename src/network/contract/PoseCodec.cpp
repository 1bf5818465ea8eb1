/*
 * Turns a pose into two 32-bit values and back through 16-bit halves: pack scales and rounds each
 * field, join pairs them, and unpack splits them and undoes the scaling. Both directions must keep
 * the same halves: x above z, and y above yaw.
 */
#include "network/contract/PoseCodec.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MathUtil.h"

namespace zt::posecodec {

namespace {

constexpr float kCentimetres = 100.0f;
constexpr float kYawSteps = 65536.0f / 360.0f;

/// A coordinate in whole centimetres, held to what 16 bits can say.
uint32_t centimetres(float metres) {
    // NaN would pass through clamp, and converting it to an integer is undefined, so a non-finite
    // coordinate becomes 0.
    const float cm = std::isfinite(metres) ? std::round(metres * kCentimetres) : 0.0f;
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(cm, -32767.0f, 32767.0f)));
}

float metres(uint32_t bits) {
    // The int16_t cast restores the sign: -1.5 m travels as 0xFF6A and reads back as -150
    // centimetres.
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(bits))) / kCentimetres;
}

int32_t join(uint32_t high, uint32_t low) {
    return static_cast<int32_t>((high << 16) | low);
}

}  // namespace

std::pair<int32_t, int32_t> pack(const PackedPose& pose) {
    const float yaw = std::isfinite(pose.yaw) ? wrapDegrees(pose.yaw) : 0.0f;
    // The mask folds a full turn back to zero: 359.999 degrees rounds to step 65536, which becomes
    // 0.
    const auto yawBits = static_cast<uint32_t>(std::lround(yaw * kYawSteps)) & 0xffffu;
    return {join(centimetres(pose.position.x), centimetres(pose.position.z)),
            join(centimetres(pose.position.y), yawBits)};
}

PackedPose unpack(int32_t planar, int32_t heightAndYaw) {
    const auto p = static_cast<uint32_t>(planar);
    const auto h = static_cast<uint32_t>(heightAndYaw);
    return PackedPose{{metres(p >> 16), metres(h >> 16), metres(p & 0xffffu)},
                      static_cast<float>(h & 0xffffu) / kYawSteps};
}

}  // namespace zt::posecodec
