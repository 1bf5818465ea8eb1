/*
 * Carries a fighter's pose from its owner to the copies. On the owner, writeStream packs the
 * object's position and yaw into two integers; elsewhere readStream unpacks them into the
 * interpolator under the record's server time, and onFrame draws the copy from there. Both
 * directions work only while the view exists, since the component hears of the stream as the
 * view's observer.
 */
#include "network/events/TransformSync.h"

#include <algorithm>
#include <cmath>

#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/net/NetClient.h"

namespace zt {

namespace {

constexpr float kCentimetres = 100.0f;
constexpr float kYawSteps = 65536.0f / 360.0f;

/// A coordinate in whole centimetres, held to what 16 bits can say.
uint32_t centimetres(float metres) {
    // A coordinate that is not finite becomes 0, since converting it to an integer would be
    // undefined. The clamp does the same for large ones: 400 m is 40000 cm, sent as 32767 and read
    // back as 327.67 m.
    const float cm = std::isfinite(metres) ? std::round(metres * kCentimetres) : 0.0f;
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(cm, -32767.0f, 32767.0f)));
}

float metres(uint32_t bits) {
    // The step through int16_t brings the sign back: -1.5 m travels as 65386 and reads as -150 cm.
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(bits))) / kCentimetres;
}

int32_t join(uint32_t high, uint32_t low) {
    // `low` must fit in 16 bits, or it would spill into `high`; both callers of this in pack see
    // to that.
    return static_cast<int32_t>((high << 16) | low);
}

}  // namespace

std::pair<int32_t, int32_t> TransformSync::pack(const Pose& pose) {
    const float yaw = std::isfinite(pose.yaw) ? wrapDegrees(pose.yaw) : 0.0f;
    // The mask folds a full turn: -90 degrees gives 49152, which unpacks as 270, the same heading.
    const auto yawBits = static_cast<uint32_t>(std::lround(yaw * kYawSteps)) & 0xffffu;
    return {join(centimetres(pose.position.x), centimetres(pose.position.z)),
            join(centimetres(pose.position.y), yawBits)};
}

Pose TransformSync::unpack(int32_t planar, int32_t heightAndYaw) {
    const auto p = static_cast<uint32_t>(planar);
    const auto h = static_cast<uint32_t>(heightAndYaw);
    return Pose{{metres(p >> 16), metres(h >> 16), metres(p & 0xffffu)},
                static_cast<float>(h & 0xffffu) / kYawSteps};
}

void TransformSync::onCreate() {
    _networkView = getComponent<NetworkView>();
    if (net::NetView* v = view()) v->addObserver(*this);
}

void TransformSync::onDestroy() {
    if (net::NetView* v = view()) v->removeObserver(*this);
}

net::NetView* TransformSync::view() const {
    NetworkView* networkView = _networkView.get();
    return networkView ? &networkView->view : nullptr;
}

void TransformSync::snapTo(glm::vec3 position) {
    // Without this, the next onFrame would sample the old poses and pull the copy back from
    // `position`.
    _poses.clear();
    gameObject()->position(position);
}

void TransformSync::writeStream(net::NetStreamWriter& writer) {
    const GameObject* self = gameObject();
    const auto [planar, heightAndYaw] = pack(Pose{self->position(), self->eulerAngles().y});
    writer.write(planar);
    writer.write(heightAndYaw);
}

void TransformSync::readStream(net::NetStreamReader& reader, const net::NetStreamInfo& info) {
    const auto planar = reader.read<int32_t>();
    const auto heightAndYaw = reader.read<int32_t>();
    // Both values are read before the check, and neither may be dereferenced until it has passed.
    if (reader.failed()) {
        log::warn("TransformSync: malformed pose from member {} ignored", info.senderActor);
        return;
    }
    _poses.add(info.serverTimeMs, unpack(*planar, *heightAndYaw));
}

void TransformSync::onFrame() {
    const net::NetView* v = view();
    // The owner's own object is never moved here; its position is the source of the records.
    if (!v || v->isMine() || !v->client()) return;
    const std::optional<Pose> pose = _poses.sample(v->client()->serverTimeMs());
    if (!pose) return;
    GameObject* self = gameObject();
    self->position(pose->position);
    self->localRotation(angleAxis(pose->yaw, kUp));
    if (auto* body = getComponent<ThirdPersonManager>()) body->yRot = pose->yaw;
}

}  // namespace zt
