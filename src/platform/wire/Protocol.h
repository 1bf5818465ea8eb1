#pragma once
// The messages between a client and the room service. Each message is one Value array,
// [kind, field...], in the compact value encoding; every transport (the in-memory hub, the network)
// carries exactly these bytes. A member's requests name no sender: the room core knows who sent
// them and stamps its actor number on everything it passes on.
#include "platform/core/Result.h"
#include "platform/wire/NetTypes.h"
#include "platform/wire/ValueCodec.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zt::net {

/// Raised whenever a message changes shape; a client of another version is turned away at hello.
inline constexpr int32_t kProtocolVersion = 2;

// Each message lists its fields once, in wire order, in `fields`; the codec walks that list both ways.

struct MemberInfo {
    int32_t actor = 0;
    std::string nickname;
    ValueTable properties;
    static void fields(auto& self, auto&& field) {
        field(self.actor);
        field(self.nickname);
        field(self.properties);
    }
};

/// One observed-stream record: the values the view's owner wrote in one serialisation.
struct ViewRecord {
    int32_t viewId = 0;
    ValueArray values;
    static void fields(auto& self, auto&& field) {
        field(self.viewId);
        field(self.values);
    }
};

// ---- Client to room service ----

struct HelloRequest {
    static constexpr int32_t kind = 1;
    int32_t protocol = kProtocolVersion;
    std::string appId;
    std::string gameVersion;  ///< members of different versions never meet
    std::string nickname;
    static void fields(auto& self, auto&& field) {
        field(self.protocol);
        field(self.appId);
        field(self.gameVersion);
        field(self.nickname);
    }
};

struct PingRequest {
    static constexpr int32_t kind = 2;
    double clientTimeMs = 0;
    static void fields(auto& self, auto&& field) { field(self.clientTimeMs); }
};

struct JoinRandomRoomRequest {
    static constexpr int32_t kind = 3;
    static void fields(auto&, auto&&) {}
};

struct CreateRoomRequest {
    static constexpr int32_t kind = 4;
    std::string name;        ///< empty: the service names the room
    uint8_t maxMembers = 0;  ///< 0: the service's own limit
    bool open = true;
    bool visible = true;
    ValueTable properties;
    std::string ticket;  ///< from a RedirectMessage: this node was chosen to host the room
    static void fields(auto& self, auto&& field) {
        field(self.name);
        field(self.maxMembers);
        field(self.open);
        field(self.visible);
        field(self.properties);
        field(self.ticket);
    }
};

struct JoinRoomRequest {
    static constexpr int32_t kind = 5;
    std::string name;
    std::string ticket;  ///< from a RedirectMessage: the place claimed for this member
    static void fields(auto& self, auto&& field) {
        field(self.name);
        field(self.ticket);
    }
};

struct LeaveRoomRequest {
    static constexpr int32_t kind = 6;
    static void fields(auto&, auto&&) {}
};

struct SetNicknameRequest {
    static constexpr int32_t kind = 7;
    std::string nickname;
    static void fields(auto& self, auto&& field) { field(self.nickname); }
};

struct SetRoomPropertiesRequest {
    static constexpr int32_t kind = 8;
    ValueTable changes;  ///< merged into the room's properties; a nil value removes the key
    /// When not empty, the change applies only if each of these keys currently holds this value (nil:
    /// the key is absent).
    ValueTable expected;
    static void fields(auto& self, auto&& field) {
        field(self.changes);
        field(self.expected);
    }
};

struct SetMemberPropertiesRequest {
    static constexpr int32_t kind = 9;
    ValueTable changes;  ///< of the sender's own member
    static void fields(auto& self, auto&& field) { field(self.changes); }
};

struct SetRoomFlagsRequest {
    static constexpr int32_t kind = 10;
    std::optional<bool> open;
    std::optional<bool> visible;
    static void fields(auto& self, auto&& field) {
        field(self.open);
        field(self.visible);
    }
};

struct RaiseEventRequest {
    static constexpr int32_t kind = 11;
    uint8_t code = 0;
    Value content;
    Receivers receivers = Receivers::others;
    EventCaching caching = EventCaching::doNotCache;
    static void fields(auto& self, auto&& field) {
        field(self.code);
        field(self.content);
        field(self.receivers);
        field(self.caching);
    }
};

struct ViewRecordsRequest {
    static constexpr int32_t kind = 12;
    std::vector<ViewRecord> records;
    static void fields(auto& self, auto&& field) { field(self.records); }
};

struct RpcRequest {
    static constexpr int32_t kind = 13;
    int32_t viewId = 0;
    std::string method;
    ValueArray args;
    RpcTarget target = RpcTarget::owner;
    static void fields(auto& self, auto&& field) {
        field(self.viewId);
        field(self.method);
        field(self.args);
        field(self.target);
    }
};

struct DisconnectMemberRequest {
    static constexpr int32_t kind = 14;
    int32_t actor = 0;
    static void fields(auto& self, auto&& field) { field(self.actor); }
};

/// Joins the oldest open, visible room with space, or makes one when there is none, as one decision of
/// the service's: members who ask at the same moment fill one room after another, where a random join
/// followed by a creation would give each of them a room of its own. With `name`: that room, made when
/// it does not exist. A room made here is open and visible. (Older clients' separate random join and
/// creation keep working.)
struct JoinOrCreateRoomRequest {
    static constexpr int32_t kind = 15;
    std::string name;        ///< empty: any open room, or a new one the service names
    uint8_t maxMembers = 0;  ///< of a room made now; 0: the service's own limit
    ValueTable properties;   ///< of a room made now
    std::string ticket;      ///< from a RedirectMessage: the place held (or the room to make) there
    static void fields(auto& self, auto&& field) {
        field(self.name);
        field(self.maxMembers);
        field(self.properties);
        field(self.ticket);
    }
};

// Private rooms: rooms that random joins never fill, reached by a short code that friends share. The
// code is the pool's, claimed in the directory while the room lives, and is not the room's name.

/// Makes a private room (open, not visible) with a fresh code; the maker hears RoomCodeMessage and
/// then JoinedMessage, or `Operation::createPrivateRoom` fails.
struct CreatePrivateRoomRequest {
    static constexpr int32_t kind = 16;
    uint8_t maxMembers = 0;  ///< 0: the service's own limit
    ValueTable properties;
    static void fields(auto& self, auto&& field) {
        field(self.maxMembers);
        field(self.properties);
    }
};

/// Joins the private room that holds `code` (normalised by the client; the service checks it again).
struct JoinByCodeRequest {
    static constexpr int32_t kind = 17;
    std::string code;
    std::string ticket;  ///< from a RedirectMessage: the place claimed for this member on that node
    static void fields(auto& self, auto&& field) {
        field(self.code);
        field(self.ticket);
    }
};

/// The master client removes another member of its room (cause `removedByHost`), as a room's host
/// does before or during a match among friends.
struct RemoveMemberRequest {
    static constexpr int32_t kind = 18;
    int32_t actor = 0;
    static void fields(auto& self, auto&& field) { field(self.actor); }
};

using Request =
    std::variant<HelloRequest, PingRequest, JoinRandomRoomRequest, CreateRoomRequest, JoinRoomRequest,
                 LeaveRoomRequest, SetNicknameRequest, SetRoomPropertiesRequest, SetMemberPropertiesRequest,
                 SetRoomFlagsRequest, RaiseEventRequest, ViewRecordsRequest, RpcRequest,
                 DisconnectMemberRequest, JoinOrCreateRoomRequest, CreatePrivateRoomRequest,
                 JoinByCodeRequest, RemoveMemberRequest>;

// ---- Room service to client ----

struct WelcomeMessage {
    static constexpr int32_t kind = 101;
    double serverTimeMs = 0;
    static void fields(auto& self, auto&& field) { field(self.serverTimeMs); }
};

struct PongMessage {
    static constexpr int32_t kind = 102;
    double clientTimeMs = 0;
    double serverTimeMs = 0;
    static void fields(auto& self, auto&& field) {
        field(self.clientTimeMs);
        field(self.serverTimeMs);
    }
};

/// The operations whose refusal the requester hears about.
enum class Operation : uint8_t {
    joinRandomRoom,
    createRoom,
    joinRoom,
    setRoomProperties,
    joinOrCreateRoom,
    createPrivateRoom,
    joinByCode,
};
inline constexpr uint8_t kOperationCount = 7;

struct OperationFailedMessage {
    static constexpr int32_t kind = 103;
    Operation operation = Operation::joinRandomRoom;
    std::string reason;
    static void fields(auto& self, auto&& field) {
        field(self.operation);
        field(self.reason);
    }
};

struct JoinedMessage {
    static constexpr int32_t kind = 104;
    std::string room;
    uint8_t maxMembers = 0;
    bool open = true;
    bool visible = true;
    ValueTable properties;
    std::vector<MemberInfo> members;  ///< in actor-number order, the joiner included
    int32_t localActor = 0;
    int32_t masterActor = 0;
    double serverTimeMs = 0;
    static void fields(auto& self, auto&& field) {
        field(self.room);
        field(self.maxMembers);
        field(self.open);
        field(self.visible);
        field(self.properties);
        field(self.members);
        field(self.localActor);
        field(self.masterActor);
        field(self.serverTimeMs);
    }
};

struct LeftRoomMessage {
    static constexpr int32_t kind = 105;
    static void fields(auto&, auto&&) {}
};

struct MemberEnteredMessage {
    static constexpr int32_t kind = 106;
    MemberInfo member;
    static void fields(auto& self, auto&& field) { field(self.member); }
};

struct MemberLeftMessage {
    static constexpr int32_t kind = 107;
    int32_t actor = 0;
    int32_t masterActor = 0;  ///< the master client after the departure
    static void fields(auto& self, auto&& field) {
        field(self.actor);
        field(self.masterActor);
    }
};

struct RoomPropertiesChangedMessage {
    static constexpr int32_t kind = 108;
    ValueTable changes;
    int32_t sender = 0;
    static void fields(auto& self, auto&& field) {
        field(self.changes);
        field(self.sender);
    }
};

struct RoomFlagsChangedMessage {
    static constexpr int32_t kind = 109;
    bool open = true;
    bool visible = true;
    static void fields(auto& self, auto&& field) {
        field(self.open);
        field(self.visible);
    }
};

struct MemberChangedMessage {
    static constexpr int32_t kind = 110;
    int32_t actor = 0;
    std::optional<std::string> nickname;  ///< set when the nickname changed
    ValueTable changes;                   ///< changed member properties
    static void fields(auto& self, auto&& field) {
        field(self.actor);
        field(self.nickname);
        field(self.changes);
    }
};

struct EventMessage {
    static constexpr int32_t kind = 111;
    uint8_t code = 0;
    Value content;
    int32_t sender = 0;
    static void fields(auto& self, auto&& field) {
        field(self.code);
        field(self.content);
        field(self.sender);
    }
};

struct ViewRecordsMessage {
    static constexpr int32_t kind = 112;
    int32_t sender = 0;
    double serverTimeMs = 0;  ///< when the service passed the records on
    std::vector<ViewRecord> records;
    static void fields(auto& self, auto&& field) {
        field(self.sender);
        field(self.serverTimeMs);
        field(self.records);
    }
};

struct RpcMessage {
    static constexpr int32_t kind = 113;
    int32_t viewId = 0;
    std::string method;
    ValueArray args;
    int32_t sender = 0;
    static void fields(auto& self, auto&& field) {
        field(self.viewId);
        field(self.method);
        field(self.args);
        field(self.sender);
    }
};

/// The last message on a connection that the service ends.
struct DisconnectMessage {
    static constexpr int32_t kind = 114;
    DisconnectCause cause = DisconnectCause::none;
    static void fields(auto& self, auto&& field) { field(self.cause); }
};

/// The room asked for is hosted by another node of the pool: the client connects to `address`
/// (HOST:PORT) and sends its request there again, with `ticket`. For a join (`operation` joinRoom, also
/// the answer to a random join) `room` names the room, whose place is held for a few seconds; for a
/// creation (`operation` createRoom) `room` is empty and the client sends its own creation request; for
/// a join-or-create (`operation` joinOrCreateRoom) `room` names the room to join there, or to make
/// there when it does not stand yet; for a join by code (`operation` joinByCode) `room` is the code,
/// which the client asks for there with the ticket.
struct RedirectMessage {
    static constexpr int32_t kind = 115;
    Operation operation = Operation::joinRoom;
    std::string address;
    std::string room;
    std::string ticket;
    static void fields(auto& self, auto&& field) {
        field(self.operation);
        field(self.address);
        field(self.room);
        field(self.ticket);
    }
};

/// Sent just before JoinedMessage to every member entering a private room: the room's code and the
/// actor number of the member that made it (its host, whose team friends join).
struct RoomCodeMessage {
    static constexpr int32_t kind = 116;
    std::string code;
    int32_t hostActor = 0;
    static void fields(auto& self, auto&& field) {
        field(self.code);
        field(self.hostActor);
    }
};

using ServerMessage =
    std::variant<WelcomeMessage, PongMessage, OperationFailedMessage, JoinedMessage, LeftRoomMessage,
                 MemberEnteredMessage, MemberLeftMessage, RoomPropertiesChangedMessage,
                 RoomFlagsChangedMessage, MemberChangedMessage, EventMessage, ViewRecordsMessage, RpcMessage,
                 DisconnectMessage, RedirectMessage, RoomCodeMessage>;

Value toValue(const Request& request);
Value toValue(const ServerMessage& message);
Result<Request> requestFromValue(const Value& value);
Result<ServerMessage> serverMessageFromValue(const Value& value);

Bytes encodeRequest(const Request& request);
Bytes encodeServerMessage(const ServerMessage& message);
Result<Request> decodeRequest(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});
Result<ServerMessage> decodeServerMessage(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

/// Observed-stream records may be dropped or superseded; everything else is reliable and ordered.
Delivery deliveryOf(const Request& request);
Delivery deliveryOf(const ServerMessage& message);

/// The message's name for log lines, e.g. "RaiseEventRequest".
std::string_view nameOf(const Request& request);
std::string_view nameOf(const ServerMessage& message);

}  // namespace zt::net
