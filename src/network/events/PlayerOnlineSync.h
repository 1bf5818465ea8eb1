#pragma once
// Keeps the copies of a fighter in step with the fighter. On the member that owns the fighter it writes the
// running state into the networked view's observed stream (movement, pitch, firing, reloading, health,
// immortality, death); on every other member it applies that record to the copy. It carries the three remote
// calls of a fighter: damage dealt to a copy goes to the owner ("getDamage"), and the owner's deaths and
// births go to the copies ("dieReceived", "bornReceived"). A copy whose fighter is firing shows effect-only
// shots.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/net/NetView.h"

namespace zt {

class NetworkView;

class PlayerOnlineSync : public Component, public net::NetObserver {
  public:
    /// On a copy: the fighter's last received isShooting.
    bool shooting = false;

    /// Tells the copies that the fighter died.
    void sendDie();
    /// Tells the copies that the fighter was born at `position`.
    void sendBorn(glm::vec3 position);

    /// On the owner: damage dealt to a copy by the fighter with id `id`.
    void getDamage(int damage, int id);
    /// On a copy: the fighter died.
    void dieReceived();
    /// On a copy: the fighter was born at `position`.
    void bornReceived(glm::vec3 position);

    // net::NetObserver
    void writeStream(net::NetStreamWriter& writer) override;
    void readStream(net::NetStreamReader& reader, const net::NetStreamInfo& info) override;

  protected:
    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    net::NetView* view() const;
    /// True when `senderActor` owns this fighter's view (notices from anyone else are refused).
    bool fromOwner(int32_t senderActor, const char* call) const;

    Handle<NetworkView> _networkView;
};

}  // namespace zt
