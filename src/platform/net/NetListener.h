#pragma once
// The notifications of the networking service. A component that wants them derives from NetListener,
// overrides what it needs and registers with NetClient::addListener. Every notification arrives on the
// main thread from NetClient::service(), except onConnectedToMaster when offline mode is switched on,
// which arrives at once, inside that call. A listener unregisters itself when it is destroyed.
#include "platform/net/NetClientKey.h"
#include "platform/wire/NetTypes.h"

#include <string>

namespace zt::net {

class NetClient;

/// A member of the current room as this client sees it.
struct NetMember {
    int32_t actorNumber = 0;  ///< from 1, in join order; never reused within a room
    std::string nickname;
    ValueTable properties;
    bool isLocal = false;
};

/// A custom event as delivered: its one-byte code, its content and the actor number of the member that
/// really sent it.
struct NetEvent {
    uint8_t code = 0;
    Value content;
    int32_t senderActor = 0;
};

class NetListener {
  public:
    NetListener() = default;
    NetListener(const NetListener&) = delete;
    NetListener& operator=(const NetListener&) = delete;
    virtual ~NetListener();

    /// Connected to the service and ready for room operations (also on switching offline mode on).
    virtual void onConnectedToMaster() {}
    /// The connection ended or could not be made. When this client was in a room, onLeftRoom came first.
    virtual void onDisconnected(DisconnectCause /*cause*/) {}
    /// No open, visible room with space exists.
    virtual void onJoinRandomFailed(const std::string& /*reason*/) {}
    virtual void onCreateRoomFailed(const std::string& /*reason*/) {}
    virtual void onJoinRoomFailed(const std::string& /*reason*/) {}
    /// A join-or-create found no room and could make none (a refused name or properties, a full room
    /// asked for by name).
    virtual void onJoinOrCreateFailed(const std::string& /*reason*/) {}
    /// A private room could not be made (too many made lately, no code free).
    virtual void onCreatePrivateRoomFailed(const std::string& /*reason*/) {}
    /// A join by code failed: no room has the code, the room is full, its match has ended, too many
    /// wrong codes; `reason` is the service's, fit to show.
    virtual void onJoinByCodeFailed(const std::string& /*reason*/) {}
    /// This client is in a room. The room's cached events follow, as onEvent, in cache order.
    virtual void onJoinedRoom() {}
    virtual void onLeftRoom() {}
    virtual void onMemberEntered(const NetMember& /*member*/) {}
    /// `member` is no longer in the room's member list. When it was the master client, the new master
    /// is already in place (isMasterClient() answers for it) and onMasterClientSwitched follows.
    virtual void onMemberLeft(const NetMember& /*member*/) {}
    /// Only the changed keys; a nil value means the key was removed.
    virtual void onRoomPropertiesChanged(const ValueTable& /*changes*/) {}
    /// A room property change with expected values was refused (a value did not match).
    virtual void onSetRoomPropertiesFailed(const std::string& /*reason*/) {}
    /// A member's properties or nickname changed. `changes` is empty for a nickname change.
    virtual void onMemberPropertiesChanged(const NetMember& /*member*/, const ValueTable& /*changes*/) {}
    virtual void onMasterClientSwitched(const NetMember& /*newMaster*/) {}
    virtual void onEvent(const NetEvent& /*event*/) {}

    /// The client this listener is registered with (NetClient::addListener), or nullptr.
    NetClient* registeredClient() const { return _client; }
    /// Kept by the client's listener list; nobody else holds the key.
    void registeredWith(NetClient* client, NetClientKey) { _client = client; }

  private:
    NetClient* _client = nullptr;
};

}  // namespace zt::net
