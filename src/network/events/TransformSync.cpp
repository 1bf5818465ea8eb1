/*
 * Sends a fighter's position and yaw as two packed integers and replays them on the copies a
 * little late. The owner's writeStream packs the current transform; elsewhere readStream files
 * each pose under its server time, and onFrame samples the buffer by the client's server clock and
 * moves the object.
 */
#include "network/events/TransformSync.h"

#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/contract/PoseCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/net/NetClient.h"

namespace zt {

std::pair<int32_t, int32_t> TransformSync::pack(const Pose& pose) {
    return posecodec::pack({pose.position, pose.yaw});
}

Pose TransformSync::unpack(int32_t planar, int32_t heightAndYaw) {
    const posecodec::PackedPose pose = posecodec::unpack(planar, heightAndYaw);
    return Pose{pose.position, pose.yaw};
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

// Emptying the buffer keeps the glide from blending a pose from before the jump with one after it.
void TransformSync::snapTo(glm::vec3 position) {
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
    if (reader.failed()) {
        log::warn("TransformSync: malformed pose from member {} ignored", info.senderActor);
        return;
    }
    // Stamped with the record's server time rather than its arrival, so uneven delivery does not
    // distort the movement.
    _poses.add(info.serverTimeMs, unpack(*planar, *heightAndYaw));
}

void TransformSync::onFrame() {
    const net::NetView* v = view();
    if (!v || v->isMine() || !v->client()) return;
    const std::optional<Pose> pose = _poses.sample(v->client()->serverTimeMs());
    // Right after snapTo the buffer is empty, and the copy stays where it was put until a new pose
    // arrives.
    if (!pose) return;
    GameObject* self = gameObject();
    self->position(pose->position);
    self->localRotation(angleAxis(pose->yaw, kUp));
    if (auto* body = getComponent<ThirdPersonManager>()) body->yRot = pose->yaw;
}

}  // namespace zt
