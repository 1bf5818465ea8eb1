#pragma once
// The lobby's link to the networking service: it connects (or, when no connection can be made, switches
// the service to its offline mode), joins a random room or creates one (one request), picks the map on the
// master client or reads it from the room on the other members, and loads the map scene on this member once
// the scene-change overlay has closed. While the lobby shows it keeps every custom event that arrives, for
// the match scene to replay in order.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetTransport.h"

namespace zt {

namespace net {
class NetClient;
}
namespace ui {
class Text;
}

class ZintarLauncher : public Component, public net::NetListener {
  public:
    static constexpr const char* nicknameKey = "Nickname";

    /// The launcher of the current lobby scene.
    static inline Handle<ZintarLauncher> instance;
    /// Keeps members of different game versions apart.
    static constexpr const char* gameVersion = "1";
    /// The size of a room this member creates.
    uint8_t maxPlayersPerRoom = 8;
    /// How long a joiner waits for a room that names no map before it leaves the room again.
    float mapWaitSeconds = 10.0f;
    /// The game's connection settings (configuration, not code).
    net::NetSettings connectionSettings;
    /// Where the connection status goes: the diagnostics overlay's status line, which lives above this
    /// layer and is handed in by the lobby.
    std::function<ui::Text*()> statusText;

    /// Connects with the game's settings and version; every member loads the room's map itself.
    void connect();
    /// Joins a random open room, or makes one when none has space, as one request, so players who press
    /// Play together share rooms. When the game fell back to
    /// offline mode because the server could not be reached, it first tries the server again; if that
    /// fails too, the room is a local one as before.
    void joinRoom();
    /// Whether the service is offline because a connection failed (not by choice): Play retries then.
    static bool offlineAfterFailure();
    /// Sets the nickname the element shows.
    void setNickname(const ui::Text* nickname);
    /// Sets the room nickname of this member, stores it under "Nickname" and shows it on the menu. The
    /// text is used as it is.
    void setNickname(const std::string& nickname);
    /// Loads map scene `sceneIndex` through the service (delivery is paused until it exists).
    void LoadArena(int sceneIndex);

    void onConnectedToMaster() override;
    void onDisconnected(net::DisconnectCause cause) override;
    void onJoinOrCreateFailed(const std::string& reason) override;
    void onJoinedRoom() override;
    void onLeftRoom() override;
    void onRoomPropertiesChanged(const net::ValueTable& changes) override;
    void onEvent(const net::NetEvent& event) override;

    /// A map build index chosen uniformly from the game's maps.
    static int pickMap();
    /// The map the room names, if it names one of the game's maps.
    static std::optional<int> roomMap(const net::ValueTable& properties);

    /// The engine's network client, or null.
    static net::NetClient* client();

  protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    void status(const std::string& text);
    /// Asks the service for a room: any open one, or a new one with this member's map and bot level.
    void play(net::NetClient& net);
    /// Closes the scene-change overlay, then loads the map.
    void goToMap(int sceneIndex);
    Routine waitForMap(uint64_t join);

    bool _firstEnable = true;
    /// Counts the rooms joined, so a wait that outlived its room does nothing.
    uint64_t _joins = 0;
    bool _waitingForMap = false;
    /// Play was pressed while offline after a failure: join a room once the retry has an outcome.
    bool _playAfterRetry = false;
};

}  // namespace zt
