#pragma once
// The networking service as game code sees it: connection, offline mode, rooms with properties and an
// event cache, members with actor numbers and a master client, custom events, networked views with
// observed streams and remote calls, a shared clock, and scene loads with message delivery paused.
//
// One NetClient per game process (several in tests). Behind it sits a NetTransport: the network, the
// in-memory hub of tests, or in offline mode a room of one in this process; game code never knows
// which, and every one of them runs the same code here. Nothing is delivered from inside a call: every
// notification, event, stream record and remote call waits in a queue until service(), which the
// engine calls at the start of each frame on the main thread (beginFrame). The one exception is spelled
// out where it happens (switching offline mode on).
//
// This file is the connection (its states, redirects, the room requests in flight) and the delivery
// queue; the room, the views, their streams, the listeners and the clock each have their own piece.
#include "platform/core/Subsystem.h"
#include "platform/net/ListenerList.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetTransport.h"
#include "platform/net/NetView.h"
#include "platform/net/RoomMirror.h"
#include "platform/net/ServerClock.h"
#include "platform/net/ViewRegistry.h"
#include "platform/net/ViewStreamWriter.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zt::net {

enum class ConnectionState {
    disconnected,
    connecting,         ///< transport opening, or waiting for the service's welcome
    connectedToMaster,  ///< connected, not in a room
    joining,
    inRoom,
    leaving,
};
std::string_view toString(ConnectionState state);

struct RoomOptions {
    uint8_t maxMembers = 0;  ///< 0: the service's limit
    bool open = true;        ///< others may join
    bool visible = true;     ///< random joins may pick it
    ValueTable properties;   ///< initial custom properties
};

/// Who gets a custom event and whether the room keeps it for later arrivals. Custom events always go
/// reliably and in order; only stream records are sent unreliably.
struct RaiseEventOptions {
    Receivers receivers = Receivers::others;
    EventCaching caching = EventCaching::doNotCache;
};

/// Makes the transport that offline mode plays through: a room service of one in this process, on the
/// client's clock. A fresh one each time offline mode is switched on.
using LocalRoomFactory = std::function<std::unique_ptr<NetTransport>(TimeSource clock)>;

class NetClient : public Subsystem {
  public:
    /// `transport` may be null: then connect() reports a disconnection. Without `localRoom`, offline
    /// mode cannot be switched on.
    explicit NetClient(std::unique_ptr<NetTransport> transport = nullptr,
                       TimeSource time = steadyTimeSource(), LocalRoomFactory localRoom = {});
    ~NetClient() override;
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // ---- Connection ----

    /// Announced to the service; members of different versions never share a room.
    const std::string& gameVersion() const { return _gameVersion; }
    void gameVersion(std::string version) { _gameVersion = std::move(version); }
    /// Starts connecting; onConnectedToMaster or onDisconnected follows. False when not allowed now
    /// (already connected or connecting, or in offline mode).
    bool connect(const NetSettings& settings);
    /// Ends the connection (or offline mode): onLeftRoom (when in a room) and onDisconnected follow.
    void disconnect();
    ConnectionState state() const { return _state; }
    /// Connected to the service, in or out of a room; always true in offline mode.
    bool connected() const {
        return _state != ConnectionState::disconnected && _state != ConnectionState::connecting;
    }
    DisconnectCause lastDisconnectCause() const { return _lastCause; }

    /// Offline mode: no server; the local member is alone in a local room and master client with actor
    /// number 1; every room request enters that room. Switching it on (when not connected) makes the
    /// client connected at once and calls onConnectedToMaster before returning. Switching it off leaves
    /// the local room quietly. The room is the same room service as online, in this process (made by
    /// the LocalRoomFactory), and it answers within each call: a room operation's outcome holds when
    /// the call returns, while its notifications wait for service() as always.
    bool offlineMode() const { return _localRoom != nullptr; }
    void offlineMode(bool enabled);

    // ---- The local member ----

    const std::string& nickname() const { return _nickname; }
    /// What other members see; sent at once when connected.
    void nickname(std::string name);
    /// 0 outside a room.
    int32_t localActor() const { return _room.localActor(); }
    const NetMember* localMember() const;
    bool isMasterClient() const { return _room.localIsMaster(); }

    // ---- Rooms ----

    /// Joins the oldest open, visible room with space (onJoinedRoom), or fails (onJoinRandomFailed).
    /// In offline mode it enters a local room at once: inRoom() is true when it returns.
    bool joinRandomRoom();
    /// An empty name lets the service name the room.
    bool createRoom(std::string name = {}, RoomOptions options = {});
    bool joinRoom(std::string name);
    /// Joins the oldest open, visible room with space, or makes one with `options` when there is none,
    /// as one decision of the service's (onJoinedRoom, or onJoinOrCreateFailed): players who press Play
    /// at the same moment share rooms. With `name`: that room, made when it does not exist. A room made
    /// here is open and visible. In offline mode it enters a local room at once.
    bool joinOrCreateRoom(RoomOptions options = {}, std::string name = {});
    bool leaveRoom();

    // Private rooms (NetClientPrivateRooms.cpp): never filled by random joins, reached by a short code.

    /// Makes a private room with a fresh code (onJoinedRoom with room()->code set, or
    /// onCreatePrivateRoomFailed). In offline mode a local room without a code, at once.
    bool createPrivateRoom(RoomOptions options = {});
    /// Joins the private room of `code`, as a player typed it (either case, spaces and dashes
    /// ignored): onJoinedRoom, or onJoinByCodeFailed with the service's reason. Not in offline mode.
    bool joinByCode(std::string_view code);
    /// Master client only: removes another member, who hears cause removedByHost.
    bool removeMember(int32_t actor);
    bool inRoom() const { return _state == ConnectionState::inRoom; }
    /// nullptr outside a room.
    const NetRoom* room() const { return inRoom() ? _room.room() : nullptr; }
    /// In actor-number order; empty outside a room.
    const std::vector<NetMember>& members() const;
    const NetMember* member(int32_t actor) const;
    const NetMember* masterClient() const;

    const ValueTable& roomProperties() const;
    /// Merges `changes` into the room's properties (a nil value removes a key); every member, this one
    /// included, gets onRoomPropertiesChanged. Without `expected` the change shows locally at once.
    /// With `expected`, it applies only if each expected key holds that value (nil: absent); otherwise
    /// onSetRoomPropertiesFailed.
    bool setRoomProperties(const ValueTable& changes, const ValueTable& expected = {});
    bool setLocalMemberProperties(const ValueTable& changes);
    bool roomOpen() const { return _room.present() && _room.room()->open; }
    /// Master client only: a closed room takes no new members.
    void roomOpen(bool open);
    bool roomVisible() const { return _room.present() && _room.room()->visible; }
    void roomVisible(bool visible);
    /// Master client only: ends another member's connection.
    bool disconnectMember(int32_t actor);

    // ---- Custom events ----

    /// Sends a custom event with a one-byte code. Every member that receives it gets onEvent with this
    /// client's actor number as sender. See Receivers and EventCaching for the options. False when it
    /// was not sent: outside a room, or the transport did not take it (logged once a connection).
    bool raiseEvent(uint8_t code, const Value& content, const RaiseEventOptions& options = {});

    // ---- Networked views ----

    void registerView(NetView& view);
    void unregisterView(NetView& view);
    /// Gives `view` a fresh id in the local member's block (registering it if needed). False outside a
    /// room or when every id of the block is taken.
    bool allocateViewId(NetView& view);
    /// The registered view with this id (the last one to take it), or nullptr.
    NetView* findView(int32_t viewId) const { return _views.find(viewId); }
    /// Registered views in registration order.
    std::vector<NetView*> views() const { return _views.all(); }
    /// A registered view's id changed (NetView::viewId tells its client).
    void viewIdChanged(NetView& view, int32_t oldId) { _views.reindex(view, oldId); }
    /// See NetView::rpc; false also when the transport did not take the call.
    bool rpc(const NetView& view, std::string_view method, RpcTarget target, ValueArray args);

    // ---- Listeners ----

    void addListener(NetListener& listener);
    void removeListener(NetListener& listener);

    // ---- The shared clock ----

    /// The service's clock in milliseconds, the same on every member of a room (within the measured
    /// latency), never running backwards; the local clock in offline mode.
    double serverTimeMs() const { return _clock.nowMs(); }
    double serverTime() const { return serverTimeMs() / 1000.0; }

    // ---- Frame and scene loading ----

    /// Polls the transport, delivers what is queued (unless delivery is paused), writes the owned
    /// views' stream records at the serialisation rate and keeps the clock measured.
    void service();
    void beginFrame() override { service(); }

    /// While false, received messages and local notifications are held in order (never dropped) and
    /// no stream records are written.
    bool messageQueueRunning() const { return _queueRunning; }
    void messageQueueRunning(bool running);

    /// How the client asks the engine to load a scene by build index.
    void sceneLoader(std::function<void(int)> loader) { _sceneLoader = std::move(loader); }
    /// Pauses delivery and asks the engine to load scene `buildIndex`; delivery resumes when the engine
    /// reports the new scene built (sceneLoaded), so no message falls between two scenes' listeners.
    void loadScene(int buildIndex);
    void sceneLoaded() override;

    /// The online transport (not offline mode's room).
    NetTransport* transport() const { return _transport.get(); }
    /// Where the client connects now: after a redirect, the node that hosts its room.
    const NetSettings& settings() const { return _settings; }
    /// HOST:PORT of the node this client is connected to; empty when not connected or offline.
    std::string nodeAddress() const;

    /// A request that a redirect may take to another node at most this many times in a row.
    static constexpr int kMaxRedirects = 3;

  private:
    /// One queued delivery: something from the transport, or a local notification (a client-side
    /// disconnect, or what the answers of a room in this process tell the game).
    struct Pending {
        std::optional<TransportEvent> transport;
        std::function<void()> local;
    };

    void queueLocal(std::function<void()> action) {
        _queue.push_back(Pending{std::nullopt, std::move(action)});
    }
    /// Runs what reaches game code now, or queues it while answers are taken inside a call.
    void deliver(std::function<void()> action);
    template <typename F>
    void notify(F f) {
        deliver([this, f = std::move(f)] { _listeners.notify(f); });
    }
    void deliverQueued();
    void dropTransportEvents();

    /// Starts a connection over `link` with the current settings.
    void openLink(NetTransport& link);
    /// Ends the connection at once, and lets offline mode's room go.
    void closeLink();
    /// A transport that answers within the call (a room in this process): takes its answers now.
    void takeAnswers();

    void process(TransportEvent& event);
    void process(ServerMessage& message);
    void connectionLost(DisconnectCause cause);
    bool send(const Request& request);
    bool requireRoom(std::string_view operation) const;
    bool requireMaster(std::string_view operation) const;

    void onWelcome(const WelcomeMessage& m);
    void onRedirect(const RedirectMessage& m);
    /// Reports the pending room operation as failed (the room request's failure notification).
    void roomOperationFailed(Operation operation, const std::string& reason);
    void onOperationFailed(const OperationFailedMessage& m);
    void onJoined(JoinedMessage& m);
    void onLeft();
    void onMemberEntered(const MemberEnteredMessage& m);
    void onMemberLeft(const MemberLeftMessage& m);
    void onMemberChanged(MemberChangedMessage& m);
    void onEventMessage(EventMessage& m);
    void restoreServiceProperties();

    std::unique_ptr<NetTransport> _transport;
    LocalRoomFactory _localRoomFactory;
    /// Offline mode's room while it is on.
    std::unique_ptr<NetTransport> _localRoom;
    /// The transport of the current connection: `_transport`, `_localRoom` or none.
    NetTransport* _link = nullptr;
    TimeSource _time;
    NetSettings _settings;
    std::string _gameVersion;
    std::string _nickname;
    ConnectionState _state = ConnectionState::disconnected;
    bool _greeted = false;
    DisconnectCause _lastCause = DisconnectCause::none;
    double _connectDeadline = 0;
    double _helloSentAt = 0;
    /// Switching offline mode on reports the connection before it returns.
    bool _connectedNoticeAtOnce = false;
    /// Answers of a room in this process are being taken inside a call (nested this deep): what they
    /// tell the game waits in the queue.
    int _answerDepth = 0;
    /// A send the transport refused has been logged on this connection.
    bool _unsentLogged = false;

    /// The room request in flight, kept so that a redirect can take it to another node.
    struct RoomRequest {
        Operation asked = Operation::joinRandomRoom;  ///< what the game called, for its failure notice
        std::optional<CreateRoomRequest> create;
        std::optional<JoinRoomRequest> join;  ///< set by a redirect to a room
        std::optional<JoinOrCreateRoomRequest> joinOrCreate;
        std::optional<CreatePrivateRoomRequest> createPrivate;
        std::optional<JoinByCodeRequest> joinCode;
        int redirects = 0;
        bool hopping = false;  ///< reconnecting to the node the last redirect named
    };
    std::optional<RoomRequest> _roomRequest;
    /// Sends the room request again at the node a redirect named.
    void resendRoomRequest();
    /// A private room's code, heard just before the room's JoinedMessage.
    std::optional<RoomCodeMessage> _arrivingCode;
    std::deque<Pending> _queue;
    std::vector<TransportEvent> _polled;
    bool _queueRunning = true;
    bool _pausedForSceneLoad = false;
    bool _delivering = false;
    std::function<void(int)> _sceneLoader;

    RoomMirror _room;
    ListenerList _listeners{*this};
    ViewRegistry _views{*this};
    ViewStreamWriter _streams;
    ServerClock _clock;
};

}  // namespace zt::net
