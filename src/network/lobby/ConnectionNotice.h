#pragma once
// Tells the player why the connection to the room service ended: "The server shut down: playing
// offline", "Connection lost", "Kicked: room full" and the like, on a plate across the lobby for a few
// seconds. An end during a match is kept until the lobby is back, and its seconds count from there.
// Ends that need no word (offline by choice, the player leaving, a first connection that found no
// server, which the status line already calls "Offline mode") post nothing.
//
// One lives for the whole run on its own canvas, above the advertisements; later copies remove
// themselves. While a notice waits or shows, the lobby shows no interstitial (holdsInterstitial).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/net/NetListener.h"
#include "platform/wire/NetTypes.h"

namespace zt {

namespace ui {
class Text;
}

class ConnectionNotice : public Component, public net::NetListener {
  public:
    static inline Handle<ConnectionNotice> instance;

    /// How long a notice shows once the lobby is up, in real seconds.
    float showSeconds = 6.0f;
    /// The plate (shown while a notice is up) and its text; set by the builder.
    Handle<GameObject> plate;
    Handle<ui::Text> text;

    /// What the player is told for an end of the connection; empty: nothing.
    static std::string textFor(net::DisconnectCause cause);
    /// Whether the cause says the server is gone for good, so that trying it again at once is useless.
    static bool serverGone(net::DisconnectCause cause);

    /// Shows `message` (replacing any notice) the next time the lobby is up, or at once there.
    void post(std::string message);
    /// The notice waiting for the lobby or showing; empty when none.
    const std::string& current() const { return _message; }
    /// Whether an interstitial must wait: a notice is waiting or showing.
    bool holdsInterstitial() const { return !_message.empty(); }
    /// The same through the live instance (false when none).
    static bool holdingInterstitial();

    void onDisconnected(net::DisconnectCause cause) override;

  protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    void show(bool visible);
    std::string _message;
    /// Real time at which the notice first showed in the lobby; negative until then.
    double _shownAt = -1;
    bool _live = false;  // the first one, not a copy removing itself
};

}  // namespace zt
