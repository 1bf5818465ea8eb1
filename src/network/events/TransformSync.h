#pragma once
// Moves the copies of a fighter with the fighter. On the owner it writes the fighter's position and yaw
// into the networked view's observed stream, ahead of the fighter's state; on every other member it
// glides the copy between the received poses (see PoseInterpolator) and turns the body to the yaw.
// A birth snaps the copy to the birth position (PlayerOnlineSync calls snapTo).
//
// It must come before PlayerOnlineSync on every fighter template, since readers take the record's values
// in the order the writers put them.
#include <glm/glm.hpp>

#include "network/events/PoseInterpolator.h"
#include "platform/core/Component.h"
#include "platform/net/NetView.h"

namespace zt {

class NetworkView;

class TransformSync : public Component, public net::NetObserver {
  public:
    /// On a copy: stand at `position` now and forget the poses received before.
    void snapTo(glm::vec3 position);
    /// Poses held for the glide (for tests and diagnostics).
    const PoseInterpolator& poses() const { return _poses; }

    // net::NetObserver
    void writeStream(net::NetStreamWriter& writer) override;
    void readStream(net::NetStreamReader& reader, const net::NetStreamInfo& info) override;

    /// Two 32-bit values for a pose (network/contract/PoseCodec.h).
    static std::pair<int32_t, int32_t> pack(const Pose& pose);
    static Pose unpack(int32_t planar, int32_t heightAndYaw);

  protected:
    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    net::NetView* view() const;

    Handle<NetworkView> _networkView;
    PoseInterpolator _poses;
};

}  // namespace zt
