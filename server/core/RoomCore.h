#pragma once
// The room service's logic, free of any transport, thread or clock: the server executable, the
// in-memory hub and the tests all drive this same code. Input is "this peer sent these bytes (or this
// request) at this time"; output is a list of messages for peers, taken with takeOutgoing().
//
// Authority lives here. Every message passed on carries the actor number of the member that really
// sent it; a member can only stream and call others through the views it owns, and only the master
// client can close the room, disconnect a member or edit other members' cached events. The
// application's own rules for room properties come in as `RoomRules`; the quotas of what a member may
// send and keep are `RoomQuotas`. Refusals are logged with the member and the reason, at most one line a
// second for each member and kind of refusal.
#include "platform/wire/Protocol.h"
#include "server/core/PeerSink.h"
#include "server/core/RoomPlacement.h"
#include "server/core/RoomQuotas.h"
#include "server/core/RoomRules.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zt::net {

struct RoomCoreConfig {
    /// Upper bound of members in any room, in members, 1 to 255 (0 is taken as 1). A room created with
    /// 0 (no limit of its own) gets this; a larger limit of its own is lowered to it.
    uint8_t maxMembersPerRoom = 64;
    /// Seeds the generator of room names; any value.
    uint64_t seed = 0x5eed;
    /// Bounds on each message a peer sends (see DecodeLimits for their units).
    DecodeLimits limits;
    /// Game versions served; empty: every one. A hello of another version is refused (versionMismatch).
    std::vector<std::string> gameVersions;
    /// Set when this core is one node of a pool that shares a room directory; not owned, and must
    /// outlive the core. Null: a service alone, every room here.
    RoomPlacement* placement = nullptr;
    RoomQuotas quotas;
    /// The application's rules for room properties, and the maker of each room's referee (events, calls,
    /// records); none: anything the service itself allows is allowed.
    std::shared_ptr<const RoomRules> rules;
    /// The highest actor number a room hands out (at most kMaxActorNumber); a room whose numbers are
    /// used up takes nobody new. An application that gives other things numbers of its own keeps them
    /// clear of its members' this way.
    int32_t maxActorNumber = kMaxActorNumber;
    /// Draws a private room's code; none: the operating system's random source (room_code::generate).
    std::function<std::string()> newRoomCode;
};

/// One message for one or more peers. `closeAfter`: the transport ends those connections once the
/// message is sent (the core has already forgotten the peers).
struct Outgoing {
    std::vector<PeerId> to;
    ServerMessage message;
    bool closeAfter = false;
};

class RoomCore {
  public:
    explicit RoomCore(RoomCoreConfig config = {});
    ~RoomCore();
    RoomCore(const RoomCore&) = delete;
    RoomCore& operator=(const RoomCore&) = delete;

    /// A transport accepted a connection that travels on `carrier`.
    /// `address`: where it comes from (the host part counts toward the per-address limits; empty: a
    /// peer of its own).
    void peerConnected(PeerId peer, double nowMs, Carrier carrier = Carrier::datagram,
                       std::string_view address = {});
    /// The connection ended (closed or dropped): the member leaves its room. Unknown peers are ignored.
    void peerDisconnected(PeerId peer, double nowMs);
    /// Bytes from a peer: decoded under the configured limits and handled. Malformed input is logged
    /// and dropped; nothing a peer sends can crash the core.
    void receive(PeerId peer, std::span<const uint8_t> bytes, double nowMs);
    /// An already decoded request from a peer.
    void handle(PeerId peer, const Request& request, double nowMs);
    /// Ends connections that did not say hello in time or fell silent. Call it a few times a second.
    void tick(double nowMs);
    /// Carries on with the room requests whose placement answered since the last call (a placement
    /// that asks a directory off the loop answers later). Call it every turn when a placement is set.
    void resumePlacements(double nowMs);

    /// Everything produced since the last call, in order.
    std::vector<Outgoing> takeOutgoing();

    /// Told when a room is created (`created`, by the peer that created it) or closes (its last member
    /// left; `by` is 0). For the server's log and figures.
    using RoomWatcher = std::function<void(bool created, const std::string& room, PeerId by)>;
    void watchRooms(RoomWatcher watcher) { _roomWatcher = std::move(watcher); }

    // Inspection, for status pages and tests.
    std::size_t peerCount() const { return _peers.size(); }
    std::size_t roomCount() const { return _rooms.size(); }
    struct RoomSummary {
        std::string appKey;
        std::string name;
        std::vector<int32_t> actors;
        int32_t masterActor = 0;
        std::size_t cachedEvents = 0;
        std::size_t cachedBytes = 0;
        bool open = true;
        bool visible = true;
        std::string code;  ///< a private room's
    };
    std::vector<RoomSummary> rooms() const;

  private:
    int32_t maxActor() const { return _config.maxActorNumber; }
    struct Member {
        int32_t actor = 0;
        PeerId peer = 0;
        std::string nickname;
        ValueTable properties;
    };
    struct CachedEvent {
        int32_t sender = 0;
        uint8_t code = 0;
        Value content;
        std::size_t bytes = 0;  ///< encoded as the event message a joiner is sent
    };
    struct Room {
        uint64_t serial = 0;
        std::string appKey;
        std::string name;
        uint8_t maxMembers = 0;
        bool open = true;
        bool visible = true;
        ValueTable properties;
        std::vector<Member> members;  ///< in actor-number order, which is join order
        int32_t nextActor = 1;
        int32_t masterActor = 0;
        std::vector<CachedEvent> cache;
        std::size_t cacheBytes = 0;  ///< the sum of the cached events' bytes
        /// The application's judge of this room's match; null without rules.
        std::unique_ptr<RoomReferee> referee;
        std::string code;       ///< a private room's code; empty for other rooms
        int32_t hostActor = 0;  ///< a private room's maker

        Member* member(int32_t actor);
    };
    /// Kinds of refusal, each logged at most once a second per member.
    enum class Refused : uint8_t {
        tooLarge,
        rate,
        malformed,
        cacheFull,
        propertiesTooLarge,
        rules,
        authority,
        state
    };
    static constexpr std::size_t kRefusalKinds = 8;
    struct Peer {
        bool greeted = false;
        double connectedMs = 0;
        double lastHeardMs = 0;
        TokenBucket messages;
        TokenBucket bytes;
        /// The current run of over-quota refusals: its start and its latest, or negative for none.
        double overSinceMs = -1;
        double lastOverMs = -1;
        std::array<double, kRefusalKinds> lastLoggedMs{};
        std::array<uint32_t, kRefusalKinds> unlogged{};
        std::string appKey;  ///< application id and game version: rooms of other keys are invisible
        std::string nickname;
        Room* room = nullptr;
        int32_t actor = 0;
        Carrier carrier = Carrier::datagram;  ///< a redirect names the other node's address for it
        /// A room request waiting for the placement's answer to this question (0: none), and the request.
        uint64_t awaitedQuestion = 0;
        std::optional<Request> awaitedRequest;
        std::string address;             ///< the host part of where it connects from
        TokenBucket privateRooms;        ///< private rooms it may still make
        bool codeAnswerPending = false;  ///< a join by code of its waits for its slowed answer
    };

    void hello(PeerId id, Peer& peer, const HelloRequest& r, double nowMs);
    void joinRandom(PeerId id, Peer& peer, double nowMs);
    void create(PeerId id, Peer& peer, const CreateRoomRequest& r, double nowMs);
    void joinByName(PeerId id, Peer& peer, const JoinRoomRequest& r, double nowMs);
    void joinOrCreate(PeerId id, Peer& peer, const JoinOrCreateRoomRequest& r, double nowMs);
    /// Whether a room of this name and these properties may be made.
    Result<void> creationAllowed(const std::string& name, const ValueTable& properties) const;
    /// A room's member limit when `asked` (0: none of its own).
    uint8_t memberLimit(uint8_t asked) const;
    /// A new room, listed by name; `by` made it.
    Room& makeRoom(PeerId by, const std::string& appKey, std::string name, uint8_t maxMembers, bool open,
                   bool visible, const ValueTable& properties);
    /// Open, under its limit and with actor numbers left.
    bool hasSpace(const Room& room) const;
    void enter(PeerId id, Peer& peer, Room& room, double nowMs, const std::string& ticket = {});
    /// The oldest open, visible room of the key with space, here; null when none.
    Room* localRandomRoom(const std::string& appKey);
    /// The placement's answer: the one it gave later when the request resumes, else `ask`'s now.
    template <typename Ask>
    PlacementAnswer placementAnswer(Ask&& ask) {
        if (_resumedAnswer) return *std::exchange(_resumedAnswer, std::nullopt);
        return ask(*_config.placement);
    }
    /// Keeps a room request until the placement answers its question (`answer` is pending); whether
    /// it did (false: the answer is not pending).
    bool awaitPlacement(PeerId id, Peer& peer, const Request& request, const PlacementAnswer& answer);
    /// Sends the client to another node of the pool with its request.
    void redirect(PeerId id, Operation operation, const PlacementAnswer& answer);
    /// Tells the placement (if any) about the room's members and flags now.
    void listed(const Room& room, double nowMs, const std::string& arrivedTicket = {});
    /// Takes the peer's member out of its room: cache, master, notices, and the room itself when empty.
    void removeFromRoom(Peer& peer, double nowMs);
    void setNickname(Peer& peer, const SetNicknameRequest& r);
    /// `wanted` or, when another member of `room` goes by it, the same with the lowest free " (n)"
    /// suffix, within the nickname length.
    std::string uniqueNickname(const Room& room, const std::string& wanted, int32_t self) const;
    /// The room's sender record for a member's request.
    static RoomSender senderOf(const Room& room, const Peer& peer) {
        return RoomSender{peer.actor, room.masterActor == peer.actor};
    }
    /// Moves what passing an event on costs from the sender's quotas to the payer's; false (with the
    /// payer refused) when the payer has no room for it.
    bool chargeTo(int32_t payer, Peer& peer, const Value& content, double nowMs);
    void setRoomProperties(PeerId id, Peer& peer, const SetRoomPropertiesRequest& r, double nowMs);
    void setMemberProperties(PeerId id, Peer& peer, const SetMemberPropertiesRequest& r, double nowMs);
    void setRoomFlags(PeerId id, Peer& peer, const SetRoomFlagsRequest& r, double nowMs);
    void raiseEvent(PeerId id, Peer& peer, const RaiseEventRequest& r, double nowMs);
    void viewRecords(PeerId id, Peer& peer, ViewRecordsRequest r, double nowMs);
    void rpc(PeerId id, Peer& peer, const RpcRequest& r, double nowMs);
    void disconnectMember(PeerId id, Peer& peer, const DisconnectMemberRequest& r, double nowMs);
    void removeMember(PeerId id, Peer& peer, const RemoveMemberRequest& r, double nowMs);

    // Private rooms (RoomCorePrivate.cpp).
    void createPrivate(PeerId id, Peer& peer, const CreatePrivateRoomRequest& r, double nowMs);
    void joinByCode(PeerId id, Peer& peer, const JoinByCodeRequest& r, double nowMs);
    /// Codes drawn afresh that no room here holds, for the pool to choose from.
    std::vector<std::string> drawRoomCodes();
    /// Answers a join by a code no room holds, slowly, and counts it against the peer's address.
    void wrongCode(PeerId id, Peer& peer, const std::string& typed, double nowMs);
    /// Whether the peer's address may still try a code; false: turned away, slowly.
    bool mayTryCode(PeerId id, Peer& peer, double nowMs);
    struct CodeGuesses;
    /// One line for what an address guessed since its last line, at most one a second.
    void logGuesses(const std::string& address, CodeGuesses& guesses, double nowMs);
    /// Sends a failure of a join by code once `wrongCodeDelayMs` has passed.
    void failSlowly(PeerId id, Peer& peer, std::string reason, double nowMs);
    void sendDueAnswers(double nowMs);

    /// Drops a request with a log line (rate-limited). Refusals over a quota count toward a kick; a
    /// member kicked here is gone when this returns true.
    bool refuse(PeerId id, Peer& peer, Refused kind, std::string_view reason, double nowMs);
    /// Ends a peer's session: it leaves its room and hears why.
    void endSession(PeerId id, DisconnectCause cause, double nowMs);
    /// Events and bytes that the member `actor` keeps in the room's cache.
    std::pair<std::size_t, std::size_t> cachedBy(const Room& room, int32_t actor) const;
    /// Why the cache may not take `event` from `actor`; empty when it may.
    std::string cacheRefusal(const Room& room, const CachedEvent& event) const;
    /// Takes the cached events that `drop` selects out of the room's cache.
    template <typename Drop>
    static void uncache(Room& room, Drop&& drop);
    /// Sends the room's cache to a member that just entered, charging its bytes to the member.
    void replayCache(PeerId id, Peer& peer, const Room& room, double nowMs);

    void send(PeerId to, ServerMessage message, bool closeAfter = false);
    void sendTo(std::vector<PeerId> to, ServerMessage message);
    /// Peers of every member of `room`, except the one with actor number `except` (0: none).
    std::vector<PeerId> membersOf(const Room& room, int32_t except = 0) const;
    void fail(PeerId to, Operation operation, std::string reason);
    std::string newRoomName(const std::string& appKey);

    RoomCoreConfig _config;
    std::unordered_map<PeerId, Peer> _peers;
    /// Rooms in creation order; a random join fills the oldest room with space.
    std::map<uint64_t, std::unique_ptr<Room>> _rooms;
    std::map<std::pair<std::string, std::string>, Room*> _roomsByName;  ///< (app key, name)
    uint64_t _nextRoomSerial = 1;
    uint64_t _nameState;
    std::vector<Outgoing> _outgoing;
    RoomWatcher _roomWatcher;
    /// Pending placement questions and the peers whose requests wait for them.
    std::unordered_map<uint64_t, PeerId> _awaiting;
    /// The answer a resumed request takes instead of asking the placement.
    std::optional<PlacementAnswer> _resumedAnswer;

    std::map<std::string, Room*> _roomsByCode;
    /// Wrong codes an address may still try, and when it last tried one (idle entries are dropped).
    struct CodeGuesses {
        TokenBucket allowed;
        double lastMs = 0;
        // Not logged yet:
        uint32_t wrong = 0;
        uint32_t turnedAway = 0;
        std::string lastCode;
        double lastLoggedMs = -1e18;
    };
    std::unordered_map<std::string, CodeGuesses> _codeGuesses;
    struct SlowAnswer {
        double dueMs = 0;
        PeerId peer = 0;
        std::string reason;
    };
    std::vector<SlowAnswer> _slowAnswers;  ///< in the order they fall due
};

}  // namespace zt::net
