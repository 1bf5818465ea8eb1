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

class Character;
class NetworkView;

class PlayerOnlineSync : public Component, public net::NetObserver {
  public:
    /// On a copy: the fighter's last received isShooting.
    bool shooting = false;

    /// Tells the copies that the fighter died.
    void sendDie();
    /// Tells the copies that the fighter was born at `position`.
    void sendBorn(glm::vec3 position);

    /// On the owner: damage dealt to a copy by the fighter with id `id`, reported by member `callerActor`.
    /// Applied only when the caller owns that fighter (the master client, for a bot) and the amount is at
    /// most a head shot of the fighter's current gun; anything else is dropped and counted.
    void getDamage(int damage, int id, int32_t callerActor);
    /// Damage reports this fighter dropped.
    int refusedDamage() const { return _refusedDamage; }
    /// The most one hit of `shooter` can deal: a head shot of its current gun, or of the catalogue's
    /// strongest gun while its gun is not known here.
    static int mostDamageOf(const Character& shooter);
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

    void refuseDamage(int damage, int id, int32_t callerActor, const char* why);

    Handle<NetworkView> _networkView;
    int _refusedDamage = 0;
};

}  // namespace zt
