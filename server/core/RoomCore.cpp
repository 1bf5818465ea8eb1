/*
 * Runs a multiplayer room service: it takes raw client messages, changes peers and rooms in
 * memory, and queues the replies for a transport to fetch. Bytes enter through receive, which
 * checks size and rate quotas before decoding, then pass to handle, which checks the session's
 * state and calls the handler for the request. Handlers share the peer table, the rooms and their
 * indexes by name and code, and they answer by appending to _outgoing, so queue order is the order
 * clients see. Refusals go through refuse, which can end the session, so a caller must stop using
 * its peer once that returns true. When a placement service is configured, a join or create may be
 * parked until its answer arrives, then replayed through handle from the start.
 */
#include "server/core/RoomCore.h"

#include "platform/core/Log.h"
#include "platform/wire/CleanText.h"

#include <algorithm>
#include <optional>

namespace zt::net {

namespace {

// Compared with name.size(), so the limit counts bytes, not visible characters.
constexpr std::size_t kMaxRoomNameLength = 128;

/// Whether a cached event's content is selected by a removal request's content filter.
bool matchesFilter(const Value& content, const Value& filter) {
    // A nil filter selects any content. A filter that is not a table must equal the content
    // exactly, while a table filter is a partial match.
    if (filter.isNil()) return true;
    const ValueTable* wanted = filter.as<ValueTable>();
    if (!wanted) return content == filter;
    const ValueTable* table = content.as<ValueTable>();
    if (!table) return false;
    // Keys the filter does not name are ignored: a filter {1: 5} selects content {1: 5, 2: "x"}
    // but not {1: 6} or {2: "x"}. An empty table therefore selects any table content, but not
    // content of another type.
    for (const auto& [key, value] : *wanted) {
        const Value* held = table->find(key);
        if (!held || !(*held == value)) return false;
    }
    return true;
}

MemberInfo infoOf(int32_t actor, const std::string& nickname, const ValueTable& properties) {
    return MemberInfo{actor, nickname, properties};
}

// Measures by encoding the whole value and taking the length, so quotas compare wire bytes. The
// cost grows with the value, so it suits checks on a change better than a loop over a room.
std::size_t encodedSize(const Value& value) {
    return encodeValue(value).size();
}

std::size_t encodedSize(const ValueTable& table) {
    return encodedSize(Value(table));
}

/// `base` with `changes` merged in, as the room would hold it.
ValueTable merged(const ValueTable& base, const ValueTable& changes) {
    // Works on a copy, so a caller can measure the result against a quota and drop it without
    // having touched the room's own table.
    ValueTable out = base;
    out.merge(changes);
    return out;
}

}  // namespace

// Returns a pointer into members, or null when no member has that number. Entering or leaving the
// room may invalidate it, so don't hold it across either.
RoomCore::Member* RoomCore::Room::member(int32_t actor) {
    auto it =
        std::find_if(members.begin(), members.end(), [actor](const Member& m) { return m.actor == actor; });
    return it == members.end() ? nullptr : &*it;
}

RoomCore::RoomCore(RoomCoreConfig config) : _config(config), _nameState(config.seed) {
    // A limit of zero would make rooms that hasSpace rejects from the start, so not even their
    // maker could count as fitting; the smallest limit is one.
    if (_config.maxMembersPerRoom == 0) _config.maxMembersPerRoom = 1;
    // Keeps the configured highest actor number between 1 and kMaxActorNumber, so a room can
    // number at least one member.
    _config.maxActorNumber = std::clamp(_config.maxActorNumber, 1, kMaxActorNumber);
}

RoomCore::~RoomCore() = default;

// Starts a session with full timing and quota state but no greeting; until hello arrives, handle
// accepts little more than a ping. A second connect under the same id first takes the old session
// out of its room, so no room keeps a member entry for a replaced session.
void RoomCore::peerConnected(PeerId peer, double nowMs, Carrier carrier, std::string_view address) {
    if (_peers.contains(peer)) {
        log::warn("room service: peer {} connected twice; the old session ends", peer);
        peerDisconnected(peer, 0);
    }
    const RoomQuotas& q = _config.quotas;
    Peer fresh;
    fresh.connectedMs = nowMs;
    fresh.lastHeardMs = nowMs;
    fresh.messages = TokenBucket(q.messagesPerSecond, q.messageBurst, nowMs);
    fresh.bytes = TokenBucket(q.bytesPerSecond, q.byteBurst, nowMs);
    // Far enough in the past that the first refusal of any kind is logged at once, whatever the
    // clock's starting value.
    fresh.lastLoggedMs.fill(-1e18);
    fresh.carrier = carrier;
    // "host:port" or "[v6]:port": the port differs between a phone's connections, the host does not.
    const auto colon = address.rfind(':');
    // The cut is at the last colon, so the colons inside a bracketed v6 host survive. An address
    // without a colon is kept whole.
    fresh.address = std::string(colon == std::string_view::npos ? address : address.substr(0, colon));
    // Without a host the peer's own id stands in, so peers that came without an address do not end
    // up sharing one empty string.
    if (fresh.address.empty()) fresh.address = fmt::format("peer {}", peer);
    // The quota is per minute but the bucket refills per second. With a quota of 6, it gains 0.1 a
    // second and can hold 6, so a full minute's worth may be spent in one go.
    fresh.privateRooms = TokenBucket(q.privateRoomsPerMinute / 60.0, q.privateRoomsPerMinute, nowMs);
    _peers.emplace(peer, std::move(fresh));
}

// For a connection that is already gone: the room is told, but no message is queued for the peer
// itself. An unknown id is ignored, which covers a transport reporting the close of a session that
// endSession has already erased.
void RoomCore::peerDisconnected(PeerId peer, double nowMs) {
    auto it = _peers.find(peer);
    if (it == _peers.end()) return;
    removeFromRoom(it->second, nowMs);
    _peers.erase(it);
}

// Checks run from cheapest to dearest: known peer, size, rate, then decoding. An oversized message
// is refused before it touches the buckets, and a malformed one has already been paid for.
void RoomCore::receive(PeerId id, std::span<const uint8_t> bytes, double nowMs) {
    auto it = _peers.find(id);
    if (it == _peers.end()) {
        log::warn("room service: {} bytes from unknown peer {} dropped", bytes.size(), id);
        return;
    }
    Peer& peer = it->second;
    // Set before the checks, so even a refused message counts as a sign of life for the idle
    // timeout in tick.
    peer.lastHeardMs = nowMs;
    const RoomQuotas& q = _config.quotas;
    if (bytes.size() > q.maxMessageBytes) {
        refuse(id, peer, Refused::tooLarge,
               fmt::format("{} bytes, more than {}", bytes.size(), q.maxMessageBytes), nowMs);
        return;
    }
    // Both buckets are charged only when both have room, so a refused message costs nothing.
    TokenBucket messages = peer.messages;
    // take works on copies, which are written back below after both succeed. Charging the real
    // buckets one after the other would spend a message token even when the byte bucket then
    // refused.
    TokenBucket volume = peer.bytes;
    if (!messages.take(1, nowMs) || !volume.take(static_cast<double>(bytes.size()), nowMs)) {
        refuse(id, peer, Refused::rate, "more messages or bytes a second than allowed", nowMs);
        return;
    }
    peer.messages = messages;
    peer.bytes = volume;
    Result<Request> request = decodeRequest(bytes, _config.limits);
    if (!request) {
        refuse(id, peer, Refused::malformed, request.error(), nowMs);
        return;
    }
    // Handed over by id rather than by reference; handle looks the peer up again, which also lets
    // resumePlacements call it with nothing but an id.
    handle(id, request.value(), nowMs);
}

void RoomCore::tick(double nowMs) {
    const RoomQuotas& q = _config.quotas;
    // Ids are collected first and ended afterwards, because endSession erases from _peers and must
    // not do so while that container is being walked.
    std::vector<std::pair<PeerId, const char*>> silent;
    for (const auto& [id, peer] : _peers) {
        // The handshake limit runs from the connection time, not from the last message, so a peer
        // that keeps pinging without a hello is still cut off.
        if (!peer.greeted && nowMs - peer.connectedMs > q.handshakeTimeoutMs)
            silent.emplace_back(id, "no hello in time");
        else if (nowMs - peer.lastHeardMs > q.idleTimeoutMs)
            silent.emplace_back(id, "silent for too long");
    }
    for (const auto& [id, why] : silent) {
        log::warn("room service: peer {} disconnected: {}", id, why);
        endSession(id, DisconnectCause::idleTimeout, nowMs);
    }
    sendDueAnswers(nowMs);
}

// Logs a dropped message and tracks how long the peer has been over its quotas. Returns true when
// it ended the session; the peer reference is then dangling and the caller must return at once.
// Kinds outside overQuota can't lead to that, so callers may go on using the peer after refusing
// for rules, authority or state.
bool RoomCore::refuse(PeerId id, Peer& peer, Refused kind, std::string_view reason, double nowMs) {
    // Indexed by the numeric value of Refused, so the names must stay in the enumerators' order
    // and a new kind needs its name here.
    static constexpr const char* kNames[kRefusalKinds] = {
        "oversize",      "over-rate",    "malformed",  "cache-full", "oversize-properties",
        "rule-breaking", "unauthorised", "out-of-turn"};
    const auto k = static_cast<std::size_t>(kind);
    // At most one line per kind and second for a peer; the rest are counted and reported with the
    // next line. Ten refusals of one kind within 500 ms give one line, and the next refusal after
    // the second is up adds "(9 more since the last line)".
    if (nowMs - peer.lastLoggedMs[k] >= 1000) {
        const std::string more = peer.unlogged[k] > 0
                                     ? fmt::format(" ({} more since the last line)", peer.unlogged[k])
                                     : std::string();
        log::warn("room service: {} message from peer {} (actor {}) dropped: {}{}", kNames[k], id, peer.actor,
                  reason.substr(0, 200), more);
        peer.lastLoggedMs[k] = nowMs;
        peer.unlogged[k] = 0;
    } else {
        ++peer.unlogged[k];
    }
    // Quota breaches count towards a kick. Rule, authority and state refusals do not, since an
    // honest client may cause them through lag, such as acting as master just after the role has
    // moved.
    const bool overQuota = kind == Refused::tooLarge || kind == Refused::rate || kind == Refused::malformed ||
                           kind == Refused::cacheFull || kind == Refused::propertiesTooLarge;
    if (!overQuota) return false;
    // A streak starts at the first breach and goes on while breaches come no more than 1000 ms
    // apart. With kickAfterMs at 5000, breaches every 900 ms from time 0 lead to a kick at 5400,
    // but a pause of 1100 ms starts the count afresh.
    if (peer.lastOverMs < 0 || nowMs - peer.lastOverMs > 1000) peer.overSinceMs = nowMs;
    peer.lastOverMs = nowMs;
    if (nowMs - peer.overSinceMs < _config.quotas.kickAfterMs) return false;
    log::warn("room service: peer {} (actor {}) disconnected: over its quotas for {} ms, last {}", id,
              peer.actor, nowMs - peer.overSinceMs, kNames[k]);
    endSession(id, DisconnectCause::overLimit, nowMs);
    return true;
}

// Ends a session from the server's side. The peer leaves its room first, so the others' notice is
// queued and a lone member's room is closed, then its state is erased. References to that peer are
// invalid afterwards.
void RoomCore::endSession(PeerId id, DisconnectCause cause, double nowMs) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    removeFromRoom(it->second, nowMs);
    _peers.erase(it);
    // Needs just the id, so it can be queued after the peer is erased. The final true asks for the
    // connection to be closed once this message is out.
    send(id, DisconnectMessage{cause}, true);
}

// Counts one member's cached events and their bytes by walking the cache. The first number is
// events, the second bytes.
std::pair<std::size_t, std::size_t> RoomCore::cachedBy(const Room& room, int32_t actor) const {
    std::pair<std::size_t, std::size_t> held{0, 0};
    for (const CachedEvent& e : room.cache) {
        if (e.sender != actor) continue;
        ++held.first;
        held.second += e.bytes;
    }
    return held;
}

// Returns the reason an event may not be cached, or an empty string when it fits. The caller must
// have set event.sender and event.bytes, and the event must not be in the cache yet.
std::string RoomCore::cacheRefusal(const Room& room, const CachedEvent& event) const {
    const RoomQuotas& q = _config.quotas;
    const auto [events, bytes] = cachedBy(room, event.sender);
    // Uses >= because the new event is not counted yet: with a limit of 10, the tenth is accepted
    // at 9 held and the eleventh refused at 10.
    if (room.cache.size() >= q.cachedEventsPerRoom)
        return fmt::format("event {} would not fit the room's cache of {} events", event.code,
                           q.cachedEventsPerRoom);
    if (events >= q.cachedEventsPerMember)
        return fmt::format("event {} would pass the member's {} cached events", event.code,
                           q.cachedEventsPerMember);
    // Uses > because the new event's bytes are included, so filling the limit exactly is allowed:
    // 900 held plus 100 new fits a limit of 1000.
    if (room.cacheBytes + event.bytes > q.cachedBytesPerRoom)
        return fmt::format("event {} of {} bytes would take the room's cache over its {} bytes ({} held)",
                           event.code, event.bytes, q.cachedBytesPerRoom, room.cacheBytes);
    if (bytes + event.bytes > q.cachedBytesPerMember)
        return fmt::format(
            "event {} of {} bytes would take the member's cached events over {} bytes ({} held)", event.code,
            event.bytes, q.cachedBytesPerMember, bytes);
    return {};
}

template <typename Drop>
void RoomCore::uncache(Room& room, Drop&& drop) {
    // Removing an event and subtracting its bytes happen together here, which keeps cacheBytes
    // equal to the sum over the cache. Removing entries any other way would leave the total too
    // high and make cacheRefusal turn events away early.
    std::erase_if(room.cache, [&](const CachedEvent& e) {
        if (!drop(e)) return false;
        room.cacheBytes -= e.bytes;
        return true;
    });
}

void RoomCore::replayCache(PeerId id, Peer& peer, const Room& room, double nowMs) {
    // The joiner meets what is already in the room, in the order it was cached. Every join makes the
    // server send the whole cache again, so its bytes count against the joiner's byte rate as if the
    // joiner had sent them: a member that joins and leaves again and again to have the cache sent
    // runs into its rate, then into a kick, like any flooder.
    for (const CachedEvent& e : room.cache)
        send(id, EventMessage{e.code, e.content, e.sender});
    // cacheBytes is the sum of the encoded sizes of these same messages, as measured in
    // raiseEvent, so it matches what was just queued for the joiner.
    if (room.cacheBytes > 0) peer.bytes.charge(static_cast<double>(room.cacheBytes), nowMs);
}

// Routes a decoded request by session state: ping and hello first, then requests that need a
// greeting, then those that need a room. Called by receive for new messages and by
// resumePlacements for parked ones, so handlers must tolerate a request running from the top
// twice.
void RoomCore::handle(PeerId id, const Request& request, double nowMs) {
    auto it = _peers.find(id);
    if (it == _peers.end()) {
        log::warn("room service: {} from unknown peer {} dropped", nameOf(request), id);
        return;
    }
    Peer& peer = it->second;

    // Answered even before hello, so a client can measure the clock early. It does not mark the
    // peer as greeted.
    if (auto* ping = std::get_if<PingRequest>(&request)) {
        send(id, PongMessage{ping->clientTimeMs, nowMs});
        return;
    }
    if (auto* h = std::get_if<HelloRequest>(&request)) {
        hello(id, peer, *h, nowMs);
        return;
    }
    if (!peer.greeted) {
        refuse(id, peer, Refused::state, fmt::format("{} before hello", nameOf(request)), nowMs);
        return;
    }

    // Operations of a member that is not in a room.
    const bool roomRequest = std::holds_alternative<JoinRandomRoomRequest>(request) ||
                             std::holds_alternative<CreateRoomRequest>(request) ||
                             std::holds_alternative<JoinRoomRequest>(request) ||
                             std::holds_alternative<JoinOrCreateRoomRequest>(request) ||
                             std::holds_alternative<CreatePrivateRoomRequest>(request) ||
                             std::holds_alternative<JoinByCodeRequest>(request);
    // awaitedQuestion is 0 when nothing is pending. A peer has one slot for a parked request, and
    // a second would overwrite the first, so it is refused until the placement answer comes.
    if (roomRequest && peer.awaitedQuestion != 0) {
        refuse(id, peer, Refused::state,
               fmt::format("{} while another waits for its placement", nameOf(request)), nowMs);
        return;
    }
    if (std::holds_alternative<JoinRandomRoomRequest>(request)) {
        joinRandom(id, peer, nowMs);
        return;
    }
    if (auto* r = std::get_if<CreateRoomRequest>(&request)) {
        create(id, peer, *r, nowMs);
        return;
    }
    if (auto* r = std::get_if<JoinRoomRequest>(&request)) {
        joinByName(id, peer, *r, nowMs);
        return;
    }
    if (auto* r = std::get_if<JoinOrCreateRoomRequest>(&request)) {
        joinOrCreate(id, peer, *r, nowMs);
        return;
    }
    if (auto* r = std::get_if<CreatePrivateRoomRequest>(&request)) {
        createPrivate(id, peer, *r, nowMs);
        return;
    }
    if (auto* r = std::get_if<JoinByCodeRequest>(&request)) {
        joinByCode(id, peer, *r, nowMs);
        return;
    }
    // Allowed both inside and outside a room, and also while a placement is pending, so it sits
    // above the room check.
    if (auto* r = std::get_if<SetNicknameRequest>(&request)) {
        setNickname(peer, *r);
        return;
    }

    // Operations inside a room.
    if (!peer.room) {
        // The handlers below dereference peer.room without testing it and rely on this check.
        refuse(id, peer, Refused::state, fmt::format("{} outside a room", nameOf(request)), nowMs);
        return;
    }
    if (std::holds_alternative<LeaveRoomRequest>(request)) {
        // The others' notice is queued by removeFromRoom, and the leaver then gets its own
        // confirmation, having already been dropped from the member list.
        removeFromRoom(peer, nowMs);
        send(id, LeftRoomMessage{});
    } else if (auto* props = std::get_if<SetRoomPropertiesRequest>(&request)) {
        setRoomProperties(id, peer, *props, nowMs);
    } else if (auto* memberProps = std::get_if<SetMemberPropertiesRequest>(&request)) {
        setMemberProperties(id, peer, *memberProps, nowMs);
    } else if (auto* flags = std::get_if<SetRoomFlagsRequest>(&request)) {
        setRoomFlags(id, peer, *flags, nowMs);
    } else if (auto* event = std::get_if<RaiseEventRequest>(&request)) {
        raiseEvent(id, peer, *event, nowMs);
    } else if (auto* records = std::get_if<ViewRecordsRequest>(&request)) {
        viewRecords(id, peer, *records, nowMs);
    } else if (auto* call = std::get_if<RpcRequest>(&request)) {
        rpc(id, peer, *call, nowMs);
    } else if (auto* kick = std::get_if<DisconnectMemberRequest>(&request)) {
        disconnectMember(id, peer, *kick, nowMs);
    } else if (auto* removal = std::get_if<RemoveMemberRequest>(&request)) {
        removeMember(id, peer, *removal, nowMs);
    }
}

std::vector<Outgoing> RoomCore::takeOutgoing() {
    // Hands the queue to the caller and leaves an empty one behind, so a message is taken once and
    // in the order it was queued.
    return std::exchange(_outgoing, {});
}

std::vector<RoomCore::RoomSummary> RoomCore::rooms() const {
    std::vector<RoomSummary> out;
    for (const auto& [serial, room] : _rooms) {
        // Filled by position, so the values must follow the field order of RoomSummary. The result
        // is a copy and does not follow later changes.
        RoomSummary s{room->appKey,      room->name,         {},
                      room->masterActor, room->cache.size(), room->cacheBytes,
                      room->open,        room->visible,      room->code};
        for (const Member& m : room->members)
            s.actors.push_back(m.actor);
        out.push_back(std::move(s));
    }
    return out;
}

void RoomCore::hello(PeerId id, Peer& peer, const HelloRequest& r, double nowMs) {
    // A repeated hello changes nothing, so the appKey and nickname taken from the first one stay
    // as they are.
    if (peer.greeted) {
        log::warn("room service: second hello from peer {} ignored", id);
        return;
    }
    if (r.protocol != kProtocolVersion) {
        log::warn("room service: peer {} speaks protocol {}, this service {}", id, r.protocol,
                  kProtocolVersion);
        send(id, DisconnectMessage{DisconnectCause::protocolMismatch}, true);
        // Erased directly instead of through endSession, because a peer that has not been greeted
        // can't have entered a room. The peer reference is dead after this, so the function
        // returns.
        _peers.erase(id);
        return;
    }
    // An empty list of game versions means that any version is served.
    if (!_config.gameVersions.empty() && std::find(_config.gameVersions.begin(), _config.gameVersions.end(),
                                                   r.gameVersion) == _config.gameVersions.end()) {
        log::warn("room service: peer {} runs game version \"{}\", which this service does not serve", id,
                  r.gameVersion.substr(0, 64));
        send(id, DisconnectMessage{DisconnectCause::versionMismatch}, true);
        _peers.erase(id);
        return;
    }
    peer.greeted = true;
    // The separator cannot be confused with text inside either part.
    peer.appKey = r.appId + '\0' + r.gameVersion;
    peer.nickname = cleanText(r.nickname, _config.quotas.maxNicknameLength);
    send(id, WelcomeMessage{nowMs});
}

// Finds any open, visible room with space. Placement decides first if configured; when it is
// unavailable, or names a local room that can't take the peer, the choice falls back to this
// process's own rooms. It does not create a room.
void RoomCore::joinRandom(PeerId id, Peer& peer, double nowMs) {
    if (peer.room) {
        fail(id, Operation::joinRandomRoom, "already in a room");
        return;
    }
    if (_config.placement) {
        const PlacementAnswer answer =
            placementAnswer([&](RoomPlacement& p) { return p.joinRandom(peer.appKey, peer.carrier, nowMs); });
        // Once parked, the client gets no reply yet; the request is replayed when the answer
        // arrives.
        if (awaitPlacement(id, peer, JoinRandomRoomRequest{}, answer)) return;
        switch (answer.kind) {
            case PlacementAnswer::Kind::remote:
                redirect(id, Operation::joinRoom, answer);
                return;
            case PlacementAnswer::Kind::refused:
                fail(id, Operation::joinRandomRoom, "no open room with space");
                return;
            case PlacementAnswer::Kind::local: {
                // The answer names a room, which may have closed or filled since it was listed, so
                // its existence and space are checked again before entering.
                auto it = _roomsByName.find({peer.appKey, answer.room});
                Room* room = it == _roomsByName.end() ? nullptr : it->second;
                if (room && hasSpace(*room)) {
                    enter(id, peer, *room, nowMs, answer.ticket);
                    return;
                }
                break;  // the listing was behind this core: choose here
            }
            case PlacementAnswer::Kind::unavailable:
            case PlacementAnswer::Kind::pending:
                break;
        }
    }
    if (Room* room = localRandomRoom(peer.appKey)) {
        enter(id, peer, *room, nowMs);
        return;
    }
    fail(id, Operation::joinRandomRoom, "no open room with space");
}

// Takes the first match in _rooms order instead of drawing one at random, which tends to fill a
// room before using the next. Invisible rooms are skipped here but can still be joined by name.
RoomCore::Room* RoomCore::localRandomRoom(const std::string& appKey) {
    for (auto& [serial, room] : _rooms) {
        if (room->appKey == appKey && room->visible && hasSpace(*room)) return room.get();
    }
    return nullptr;
}

// Parks the request if placement has no answer yet. True means the caller must return without
// replying. The question number is stored both on the peer and in _awaiting so that
// resumePlacements can check that the two still agree.
bool RoomCore::awaitPlacement(PeerId id, Peer& peer, const Request& request, const PlacementAnswer& answer) {
    if (answer.kind != PlacementAnswer::Kind::pending) return false;
    peer.awaitedQuestion = answer.question;
    peer.awaitedRequest = request;
    _awaiting[answer.question] = id;
    return true;
}

// Replays each parked request whose answer has arrived. Answers to questions nobody waits for are
// skipped.
void RoomCore::resumePlacements(double nowMs) {
    if (!_config.placement) return;
    for (PlacementAnswer& answer : _config.placement->takeAnswers()) {
        auto waiting = _awaiting.find(answer.question);
        if (waiting == _awaiting.end()) continue;
        const PeerId id = waiting->second;
        _awaiting.erase(waiting);
        // The peer may have gone meanwhile (its place claimed for it runs out by itself), or come back
        // as a new session under the same id.
        auto it = _peers.find(id);
        if (it == _peers.end() || it->second.awaitedQuestion != answer.question) continue;
        Peer& peer = it->second;
        // The parked state is cleared before handle runs. With awaitedQuestion still set, handle
        // would refuse the request as a second one waiting, and handle may also erase the peer, so
        // nothing is read from it afterwards.
        const Request request = std::move(*peer.awaitedRequest);
        peer.awaitedRequest.reset();
        peer.awaitedQuestion = 0;
        // A pending answer would make awaitPlacement park the request again, so one arriving here
        // is turned into unavailable and the request is decided locally.
        if (answer.kind == PlacementAnswer::Kind::pending) answer.kind = PlacementAnswer::Kind::unavailable;
        _resumedAnswer = std::move(answer);
        handle(id, request, nowMs);
        // Cleared after the replay so that one peer's answer can't carry over to another peer's
        // request.
        _resumedAnswer.reset();
    }
}

void RoomCore::redirect(PeerId id, Operation operation, const PlacementAnswer& answer) {
    send(id, RedirectMessage{operation, answer.address, answer.room, answer.ticket});
}

// Checks a room that does not exist yet, before anything is made or asked of placement. The order
// is name length, encoded size of the properties, then the configured rules.
Result<void> RoomCore::creationAllowed(const std::string& name, const ValueTable& properties) const {
    if (name.size() > kMaxRoomNameLength) return Result<void>::failure("room name too long");
    if (encodedSize(properties) > _config.quotas.maxRoomPropertiesBytes)
        return Result<void>::failure("room properties too large");
    if (_config.rules) {
        const ValueTable none;
        // Seen by the rules as a write onto an empty table by the master client, with nothing
        // expected; the last flag marks a creation, where setRoomProperties passes false.
        return _config.rules->checkRoomProperties({none, properties, none, true, true});
    }
    return Result<void>::success();
}

uint8_t RoomCore::memberLimit(uint8_t asked) const {
    // Zero means no wish. With a server limit of 20, a request for 0 gives 20, for 8 gives 8 and
    // for 50 gives 20.
    return asked == 0 ? _config.maxMembersPerRoom : std::min(asked, _config.maxMembersPerRoom);
}

// Makes a new room and puts its maker in it; unlike joinOrCreate, it fails if the name is taken. A
// parked request runs through here again from the top, so a room that took the requested name
// during the wait is noticed.
void RoomCore::create(PeerId id, Peer& peer, const CreateRoomRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::createRoom, "already in a room");
        return;
    }
    if (Result<void> allowed = creationAllowed(r.name, r.properties); !allowed) {
        fail(id, Operation::createRoom, allowed.error());
        return;
    }
    std::string name = r.name.empty() ? newRoomName(peer.appKey) : r.name;
    if (_roomsByName.contains({peer.appKey, name})) {
        fail(id, Operation::createRoom, "a room of that name exists");
        return;
    }
    const uint8_t maxMembers = memberLimit(r.maxMembers);
    // Starts as the ticket the client brought, for example from a redirect, and is replaced below
    // if the placement answer carries its own.
    std::string ticket = r.ticket;
    if (_config.placement) {
        const PlacementAnswer answer = placementAnswer([&](RoomPlacement& p) {
            return p.create(peer.appKey, peer.carrier, r.name, r.ticket, maxMembers, nowMs);
        });
        if (awaitPlacement(id, peer, r, answer)) return;
        if (answer.kind == PlacementAnswer::Kind::remote) {
            redirect(id, Operation::createRoom, answer);
            return;
        }
        if (answer.kind == PlacementAnswer::Kind::refused) {
            fail(id, Operation::createRoom, answer.reason);
            return;
        }
        // The name held for this node in the pool: the maker's arrival releases the hold.
        if (answer.kind == PlacementAnswer::Kind::local && !answer.ticket.empty()) ticket = answer.ticket;
    }
    // An unavailable placement also ends up here: the room is then made locally, as on a node
    // without placement.
    Room& room = makeRoom(id, peer.appKey, std::move(name), maxMembers, r.open, r.visible, r.properties);
    enter(id, peer, room, nowMs, ticket);
}

// Builds and registers a room without members. The name must be free within the appKey, since the
// index entry is assigned and would replace an older one. The caller must enter a peer straight
// away, because a room is taken down when its last member leaves, and an empty one would have
// nobody to leave.
RoomCore::Room& RoomCore::makeRoom(PeerId by, const std::string& appKey, std::string name, uint8_t maxMembers,
                                   bool open, bool visible, const ValueTable& properties) {
    auto room = std::make_unique<Room>();
    room->serial = _nextRoomSerial++;
    room->appKey = appKey;
    room->name = std::move(name);
    room->maxMembers = maxMembers;
    room->open = open;
    room->visible = visible;
    room->properties.merge(properties);
    if (_config.rules) room->referee = _config.rules->newReferee(_config.quotas);
    Room& ref = *room;
    _roomsByName[{ref.appKey, ref.name}] = &ref;
    // The room is held by unique_ptr, so its address stays the same as the map grows. The raw
    // pointers in _roomsByName and in Peer::room depend on that.
    _rooms.emplace(ref.serial, std::move(room));
    if (_roomWatcher) _roomWatcher(true, ref.name, by);
    return ref;
}

bool RoomCore::hasSpace(const Room& room) const {
    // Actor numbers are not given back when members leave, so a long-lived room can run out. With
    // a highest number of 100 and nextActor at 101, it takes nobody, even with two members inside.
    return room.open && room.members.size() < room.maxMembers && room.nextActor <= maxActor();
}

// Joins the named room or makes it; with no name, joins any room with space or makes one. The
// properties are checked up front even if the peer ends up joining, and they are used only when a
// room is made.
void RoomCore::joinOrCreate(PeerId id, Peer& peer, const JoinOrCreateRoomRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::joinOrCreateRoom, "already in a room");
        return;
    }
    if (Result<void> allowed = creationAllowed(r.name, r.properties); !allowed) {
        fail(id, Operation::joinOrCreateRoom, allowed.error());
        return;
    }
    const uint8_t maxMembers = memberLimit(r.maxMembers);
    std::string name = r.name;
    std::string ticket;
    if (_config.placement) {
        const PlacementAnswer answer = placementAnswer([&](RoomPlacement& p) {
            return p.joinOrCreate(peer.appKey, peer.carrier, r.name, r.ticket, maxMembers, nowMs);
        });
        if (awaitPlacement(id, peer, r, answer)) return;
        switch (answer.kind) {
            case PlacementAnswer::Kind::remote:
                redirect(id, Operation::joinOrCreateRoom, answer);
                return;
            case PlacementAnswer::Kind::refused:
                fail(id, Operation::joinOrCreateRoom, answer.reason);
                return;
            case PlacementAnswer::Kind::local:
                // The pool chose this node: the room it named, which is made here if it does not stand.
                name = answer.room;
                ticket = answer.ticket;
                break;
            case PlacementAnswer::Kind::unavailable:
            case PlacementAnswer::Kind::pending:
                break;  // decide as a node alone
        }
    }
    // Reached with an empty name when the client gave none and placement did not choose either.
    if (name.empty()) {
        if (Room* room = localRandomRoom(peer.appKey)) {
            enter(id, peer, *room, nowMs, ticket);
            return;
        }
        name = newRoomName(peer.appKey);
    }
    if (auto it = _roomsByName.find({peer.appKey, name}); it != _roomsByName.end()) {
        Room& room = *it->second;
        // Whether a full or closed room is an error depends on r.name, what the client asked for,
        // not on name, which placement may have filled in. Say the client gave no name and
        // placement chose a room that is now full: another local room is tried, then a new one is
        // made. A client that asked for that room by name gets a failure.
        if (hasSpace(room)) {
            enter(id, peer, room, nowMs, ticket);
        } else if (Room* other = r.name.empty() ? localRandomRoom(peer.appKey) : nullptr) {
            enter(id, peer, *other, nowMs);  // the pool's listing was behind this node's rooms
        } else if (r.name.empty()) {
            enter(id, peer,
                  makeRoom(id, peer.appKey, newRoomName(peer.appKey), maxMembers, true, true, r.properties),
                  nowMs);
        } else {
            fail(id, Operation::joinOrCreateRoom, room.open ? "the room is full" : "the room is closed");
        }
        return;
    }
    enter(id, peer, makeRoom(id, peer.appKey, std::move(name), maxMembers, true, true, r.properties), nowMs,
          ticket);
}

// Joins an existing room by its exact name, whether or not it is visible. Unless placement
// redirects, refuses or defers, the room must stand in this process.
void RoomCore::joinByName(PeerId id, Peer& peer, const JoinRoomRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::joinRoom, "already in a room");
        return;
    }
    auto it = _roomsByName.find({peer.appKey, r.name});
    if (_config.placement) {
        const PlacementAnswer answer = placementAnswer([&](RoomPlacement& p) {
            return p.joinNamed(peer.appKey, peer.carrier, r.name, r.ticket, nowMs);
        });
        if (awaitPlacement(id, peer, r, answer)) return;
        if (answer.kind == PlacementAnswer::Kind::remote) {
            redirect(id, Operation::joinRoom, answer);
            return;
        }
        if (answer.kind == PlacementAnswer::Kind::refused) {
            fail(id, Operation::joinRoom, answer.reason);
            return;
        }
    }
    if (it == _roomsByName.end()) {
        fail(id, Operation::joinRoom, "no such room");
        return;
    }
    Room& room = *it->second;
    if (!room.open) {
        fail(id, Operation::joinRoom, "the room is closed");
    } else if (room.members.size() >= room.maxMembers || room.nextActor > maxActor()) {
        fail(id, Operation::joinRoom, "the room is full");
    } else {
        enter(id, peer, room, nowMs, r.ticket);
    }
}

// Adds a peer to a room and queues what it and the others need to know. The caller must have made
// sure that the peer is in no room and that the room can take it; nothing is checked again here.
void RoomCore::enter(PeerId id, Peer& peer, Room& room, double nowMs, const std::string& ticket) {
    const int32_t actor = room.nextActor++;
    // Taken before the newcomer is added, so it receives the joined message and not also the
    // notice that it entered.
    const std::vector<PeerId> others = membersOf(room);
    // Any suffix goes into the member entry alone. peer.nickname keeps the name the player asked
    // for, so the plain one can be used again in the next room.
    const std::string nickname = uniqueNickname(room, peer.nickname, actor);
    room.members.push_back(Member{actor, id, nickname, {}});
    if (room.referee) room.referee->memberNamed(actor, nickname);
    // 0 stands for no master yet, so the first member of a new room gets the role.
    if (room.masterActor == 0) room.masterActor = actor;
    peer.room = &room;
    peer.actor = actor;

    // A private room's code comes first, so the member knows it as it hears that it joined.
    if (!room.code.empty()) send(id, RoomCodeMessage{room.code, room.hostActor});
    JoinedMessage joined{room.name, room.maxMembers, room.open,        room.visible, room.properties,
                         {},        actor,           room.masterActor, nowMs};
    for (const Member& m : room.members)
        joined.members.push_back(infoOf(m.actor, m.nickname, m.properties));
    // Queued ahead of the cached events, so the client knows the room and its members before
    // events from those members arrive.
    send(id, std::move(joined));
    if (!others.empty()) sendTo(others, MemberEnteredMessage{infoOf(actor, nickname, {})});
    replayCache(id, peer, room, nowMs);
    // Comes last so that the reported member count includes the newcomer along with the ticket it
    // arrived on.
    listed(room, nowMs, ticket);
}

void RoomCore::listed(const Room& room, double nowMs, const std::string& arrivedTicket) {
    if (!_config.placement) return;
    // A room that has run out of actor numbers is reported as not open, though its own flag is
    // unchanged, so that placement does not send peers who would be turned away.
    _config.placement->roomChanged(
        RoomListing{room.appKey, room.name, static_cast<uint32_t>(room.members.size()), room.maxMembers,
                    room.open && room.nextActor <= maxActor(), room.visible, room.code},
        arrivedTicket, nowMs);
}

// The common exit for leaving, disconnecting and being kicked; does nothing for a peer outside a
// room. If the last member leaves, the room is destroyed, so callers must not use a Room reference
// for it afterwards.
void RoomCore::removeFromRoom(Peer& peer, double nowMs) {
    Room* room = peer.room;
    if (!room) return;
    const int32_t actor = peer.actor;
    peer.room = nullptr;
    peer.actor = 0;

    std::erase_if(room->members, [actor](const Member& m) { return m.actor == actor; });
    // What a member cached (its fighters' announcements) leaves with it.
    uncache(*room, [actor](const CachedEvent& e) { return e.sender == actor; });
    if (room->referee) room->referee->memberLeft(actor, nowMs);

    // The watcher, the placement service and both indexes use the room's name or code, so they
    // come before _rooms.erase, which frees the room.
    if (room->members.empty()) {
        if (_roomWatcher) _roomWatcher(false, room->name, 0);
        if (_config.placement) _config.placement->roomRemoved(room->appKey, room->name, nowMs);
        _roomsByName.erase({room->appKey, room->name});
        if (!room->code.empty()) _roomsByCode.erase(room->code);
        _rooms.erase(room->serial);
        return;
    }
    // Members are appended on entry, so the front one has been in the room longest. If 1, 2 and 3
    // are present and master 1 leaves, 2 takes over.
    if (room->masterActor == actor) room->masterActor = room->members.front().actor;
    // Carries the master's number even if it did not change, so clients learn of the departure and
    // the new master in one message.
    sendTo(membersOf(*room), MemberLeftMessage{actor, room->masterActor});
    listed(*room, nowMs);
}

void RoomCore::setNickname(Peer& peer, const SetNicknameRequest& r) {
    // Stored even outside a room, where it takes effect at the next entry.
    peer.nickname = cleanText(r.nickname, _config.quotas.maxNicknameLength);
    if (!peer.room) return;
    Room& room = *peer.room;
    const std::string nickname = uniqueNickname(room, peer.nickname, peer.actor);
    if (Member* m = room.member(peer.actor)) m->nickname = nickname;
    if (room.referee) room.referee->memberNamed(peer.actor, nickname);
    // The sender is included, since its name may have gained a suffix it did not ask for.
    sendTo(membersOf(room), MemberChangedMessage{peer.actor, nickname, {}});
}

// Returns the wanted name, or a variant with " (2)", " (3)" and so on if another member holds it.
// The member numbered self is left out of the comparison, so asking again for one's own name adds
// no suffix. Empty names are returned as they are and may occur more than once.
std::string RoomCore::uniqueNickname(const Room& room, const std::string& wanted, int32_t self) const {
    const auto taken = [&](const std::string& name) {
        return std::any_of(room.members.begin(), room.members.end(),
                           [&](const Member& m) { return m.actor != self && m.nickname == name; });
    };
    if (wanted.empty() || !taken(wanted)) return wanted;
    // A room holds at most 255 members, so a free suffix is always found below 257.
    for (int n = 2;; ++n) {
        const std::string suffix = fmt::format(" ({})", n);
        const std::size_t limit = _config.quotas.maxNicknameLength;
        // Makes room for the suffix within the length limit: with a limit of 16 and the four
        // characters of " (2)", 12 are left for the name. The subtraction is guarded because the
        // sizes are unsigned and would wrap around.
        const std::size_t keep = limit > suffix.size() ? limit - suffix.size() : 0;
        const std::string name = cleanText(wanted, keep) + suffix;
        if (!taken(name)) return name;
    }
}

// Applies a property change as a compare-and-set. Rules, expected values, size and referee are
// checked in turn, and the room stays untouched until they have passed, so a failed request leaves
// no partial change.
void RoomCore::setRoomProperties(PeerId id, Peer& peer, const SetRoomPropertiesRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (_config.rules) {
        const Result<void> allowed = _config.rules->checkRoomProperties(
            {room.properties, r.changes, r.expected, room.masterActor == peer.actor, false});
        if (!allowed) {
            refuse(id, peer, Refused::rules, allowed.error(), nowMs);
            fail(id, Operation::setRoomProperties, allowed.error());
            return;
        }
    }
    for (const auto& [key, value] : r.expected) {
        const Value* held = room.properties.find(key);
        // An expected nil means the key must be absent. Expected values let members race: if two
        // send "turn" from 3 to 4 expecting 3, the first succeeds, and the second finds 4 and
        // fails.
        const bool matches = value.isNil() ? held == nullptr : held != nullptr && *held == value;
        if (!matches) {
            fail(id, Operation::setRoomProperties,
                 "property \"" + key + "\" does not hold the expected value");
            return;
        }
    }
    if (r.changes.empty()) return;
    ValueTable next = merged(room.properties, r.changes);
    if (encodedSize(next) > _config.quotas.maxRoomPropertiesBytes) {
        // True means the session was ended for staying over quota. The peer has then left and the
        // room may be gone with it, so no failure reply is sent.
        if (refuse(id, peer, Refused::propertiesTooLarge, "the room's properties would be too large", nowMs))
            return;
        fail(id, Operation::setRoomProperties, "the room's properties would be too large");
        return;
    }
    // Asked last, so a write that the referee allows is also carried out.
    if (room.referee) {
        const Result<void> allowed =
            room.referee->allowPropertyWrite(senderOf(room, peer), room.properties, r.changes, nowMs);
        if (!allowed) {
            refuse(id, peer, Refused::rules, allowed.error(), nowMs);
            fail(id, Operation::setRoomProperties, allowed.error());
            return;
        }
    }
    room.properties = std::move(next);
    // Sends just the changes, to the writer too, so that members apply them in the same order as
    // the server.
    sendTo(membersOf(room), RoomPropertiesChangedMessage{r.changes, peer.actor});
}

// A member can change its own properties alone, as the target is taken from the session and not
// from the request. An oversized change is dropped without a failure reply.
void RoomCore::setMemberProperties(PeerId id, Peer& peer, const SetMemberPropertiesRequest& r, double nowMs) {
    if (r.changes.empty()) return;
    Room& room = *peer.room;
    Member* m = room.member(peer.actor);
    if (!m) return;
    ValueTable next = merged(m->properties, r.changes);
    if (encodedSize(next) > _config.quotas.maxMemberPropertiesBytes) {
        refuse(id, peer, Refused::propertiesTooLarge, "the member's properties would be too large", nowMs);
        return;
    }
    m->properties = std::move(next);
    // The nullopt says that the nickname is unchanged; setNickname sends the same message with a
    // name and no properties.
    sendTo(membersOf(room), MemberChangedMessage{peer.actor, std::nullopt, r.changes});
}

void RoomCore::setRoomFlags(PeerId id, Peer& peer, const SetRoomFlagsRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (room.masterActor != peer.actor) {
        refuse(id, peer, Refused::authority, "room flags from a member that is not the master client", nowMs);
        return;
    }
    // A flag missing from the request keeps its value, while the message to members carries both.
    if (r.open) room.open = *r.open;
    if (r.visible) room.visible = *r.visible;
    sendTo(membersOf(room), RoomFlagsChangedMessage{room.open, room.visible});
    // Placement must hear of this, since open and visible are both part of the listing.
    listed(room, nowMs);
}

// Delivers an event to the chosen receivers and, on request, caches it for later joiners. The same
// request type also withdraws cached events; that path sends nothing to the members.
void RoomCore::raiseEvent(PeerId id, Peer& peer, const RaiseEventRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (r.caching == EventCaching::removeFromRoomCache) {
        // Any member may withdraw what it cached itself; only the master client edits everyone's.
        const bool master = room.masterActor == peer.actor;
        // Code 0 matches any code. For a member that is not master, code 5 with a nil filter drops
        // its own cached events of code 5 and leaves those of others in place.
        uncache(room, [&](const CachedEvent& e) {
            return (master || e.sender == peer.actor) && (r.code == 0 || e.code == r.code) &&
                   matchesFilter(e.content, r.content);
        });
        return;
    }
    // Whether it fits the cache is decided before the referee sees it, so that what the referee lets
    // through also goes out (a name it rewrites changes the size by a nickname at most).
    std::optional<CachedEvent> cached;
    if (r.caching == EventCaching::addToRoomCache) {
        cached = CachedEvent{peer.actor, r.code, r.content, 0};
        // Measured as the complete message that replayCache will send, not just the content, so
        // that the quota and the joiner's charge use the same figure.
        cached->bytes = encodeServerMessage(EventMessage{r.code, r.content, peer.actor}).size();
        if (std::string why = cacheRefusal(room, *cached); !why.empty()) {
            refuse(id, peer, Refused::cacheFull, why, nowMs);
            return;
        }
    }
    // The referee may rewrite the content (a name cleaned): what the cache and the receivers get.
    Value content = r.content;
    if (room.referee) {
        const RoomSender from = senderOf(room, peer);
        if (Result<void> allowed = room.referee->allowEvent(from, r.code, content, nowMs); !allowed) {
            refuse(id, peer, Refused::rules, allowed.error(), nowMs);
            return;
        }
        const int32_t payer = room.referee->payerOf(from, r.code, content);
        // When another member asked for this event, the cost moves to that member. If it can't
        // pay, the event is neither cached nor sent.
        if (payer != peer.actor && !chargeTo(payer, peer, content, nowMs)) return;
    }
    if (cached) {
        // The referee works on a separate copy, so a difference means it rewrote the content; the
        // cached event takes the new version and is measured again, which keeps cacheBytes exact.
        if (!(content == cached->content)) {
            cached->content = content;
            cached->bytes = encodeServerMessage(EventMessage{r.code, content, peer.actor}).size();
        }
        room.cacheBytes += cached->bytes;
        // Added only after the referee and the payment have passed, so a refused event can't reach
        // later joiners through the cache.
        room.cache.push_back(std::move(*cached));
    }

    std::vector<PeerId> to;
    switch (r.receivers) {
        case Receivers::others:
            to = membersOf(room, peer.actor);
            break;
        case Receivers::all:
            to = membersOf(room);
            break;
        case Receivers::masterClient:
            if (Member* m = room.member(room.masterActor)) to.push_back(m->peer);
            break;
    }
    // The content is moved away here, which is possible because the cache took its own copy above.
    if (!to.empty()) sendTo(std::move(to), EventMessage{r.code, std::move(content), peer.actor});
}

// Forwards view updates to the other members after dropping the records that may not pass. Bad
// records are removed one by one, so the rest of the batch still goes out. The request is taken by
// value because its list is edited in place.
void RoomCore::viewRecords(PeerId id, Peer& peer, ViewRecordsRequest r, double nowMs) {
    const int32_t actor = peer.actor;
    // Ownership is worked out from the view id itself, not from anything the sender claims. This
    // runs before the referee, which therefore sees records of the sender's own views alone.
    const auto foreign = std::erase_if(r.records, [actor](const ViewRecord& record) {
        return !isValidViewId(record.viewId) || ownerOfViewId(record.viewId) != actor;
    });
    if (foreign > 0)
        refuse(id, peer, Refused::authority, fmt::format("{} record(s) for views it does not own", foreign),
               nowMs);
    if (RoomReferee* referee = peer.room->referee.get()) {
        const RoomSender from = senderOf(*peer.room, peer);
        std::string why;
        const auto refused = std::erase_if(r.records, [&](const ViewRecord& record) {
            Result<void> allowed = referee->allowRecord(from, record, nowMs);
            // Keeps the reason of the last refused record, so one log entry covers the batch.
            if (!allowed) why = allowed.error();
            return !allowed;
        });
        if (refused > 0)
            refuse(id, peer, Refused::rules, fmt::format("{} record(s): {}", refused, why), nowMs);
    }
    if (r.records.empty()) return;
    std::vector<PeerId> to = membersOf(*peer.room, actor);
    if (!to.empty()) sendTo(std::move(to), ViewRecordsMessage{actor, nowMs, std::move(r.records)});
}

// Forwards a remote call. A member may reach the others only through a view it owns, but may call
// the owner of any valid view.
void RoomCore::rpc(PeerId id, Peer& peer, const RpcRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (!isValidViewId(r.viewId)) {
        refuse(id, peer, Refused::authority,
               fmt::format("call \"{}\" names no valid view", r.method.substr(0, 64)), nowMs);
        return;
    }
    const int32_t owner = ownerOfViewId(r.viewId);
    if (r.target != RpcTarget::owner && owner != peer.actor) {
        refuse(id, peer, Refused::authority,
               fmt::format("call to others through view {}, not its own", r.viewId), nowMs);
        return;
    }
    if (room.referee) {
        if (Result<void> allowed = room.referee->allowCall(senderOf(room, peer), r, nowMs); !allowed) {
            refuse(id, peer, Refused::rules, allowed.error(), nowMs);
            return;
        }
    }
    RpcMessage message{r.viewId, r.method, r.args, peer.actor};
    if (r.target == RpcTarget::owner) {
        // If the owner is no longer in the room, the call is dropped without an error.
        if (Member* m = room.member(owner)) send(m->peer, std::move(message));
        return;
    }
    // Any target other than the owner goes to the members except the caller; the server does not
    // send a caller its own call.
    std::vector<PeerId> to = membersOf(room, peer.actor);
    if (!to.empty()) sendTo(std::move(to), std::move(message));
}

// Lets the master client end another member's session. The target is looked up in the caller's own
// room, so the role gives no reach into other rooms.
void RoomCore::disconnectMember(PeerId id, Peer& peer, const DisconnectMemberRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (room.masterActor != peer.actor) {
        refuse(id, peer, Refused::authority, "disconnecting a member, not being the master client", nowMs);
        return;
    }
    Member* target = room.member(r.actor);
    // Excluding the caller also means the room keeps at least one member, so it outlives the
    // endSession below.
    if (!target || r.actor == peer.actor) {
        refuse(id, peer, Refused::authority,
               fmt::format("disconnecting actor {}, who is not another member", r.actor), nowMs);
        return;
    }
    endSession(target->peer, DisconnectCause::kickedByMaster, nowMs);
}

// Moves the cost of an event from its sender to the member that asked for it. Returns false if the
// asker can't pay, and the event must then be dropped.
bool RoomCore::chargeTo(int32_t payer, Peer& peer, const Value& content, double nowMs) {
    const Member* member = peer.room->member(payer);
    auto it = member ? _peers.find(member->peer) : _peers.end();
    if (it == _peers.end()) return true;  // the asker has gone: the answer is the sender's own again
    Peer& asker = it->second;
    const double bytes = static_cast<double>(encodedSize(content));
    // The sender is refunded either way: an answer the asker cannot pay for is the asker's refusal.
    peer.messages.give(1);
    // Gives back the encoded content, not the whole request: for 300 bytes of content in a
    // 320-byte message, 20 bytes stay charged to the sender.
    peer.bytes.give(bytes);
    TokenBucket messages = asker.messages;
    TokenBucket volume = asker.bytes;
    if (!messages.take(1, nowMs) || !volume.take(bytes, nowMs)) {
        // May end the asker's session and so invalidate both asker and member, which is why
        // nothing touches them afterwards. The sender is someone else and stays valid.
        refuse(member->peer, asker, Refused::rate, "more answers asked of another member than allowed",
               nowMs);
        return false;
    }
    asker.messages = messages;
    asker.bytes = volume;
    return true;
}

// Follows the same checks as disconnectMember, but gives the target a different cause and writes a
// log line.
void RoomCore::removeMember(PeerId id, Peer& peer, const RemoveMemberRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (room.masterActor != peer.actor) {
        refuse(id, peer, Refused::authority, "removing a member, not being the master client", nowMs);
        return;
    }
    Member* target = room.member(r.actor);
    if (!target || r.actor == peer.actor) {
        refuse(id, peer, Refused::authority,
               fmt::format("removing actor {}, who is not another member", r.actor), nowMs);
        return;
    }
    log::info("room service: actor {} removed actor {} from room {}", peer.actor, r.actor, room.name);
    endSession(target->peer, DisconnectCause::removedByHost, nowMs);
}

// Queues for one peer and does not look it up, so it also works for an id that has just been
// erased from _peers.
void RoomCore::send(PeerId to, ServerMessage message, bool closeAfter) {
    _outgoing.push_back(Outgoing{{to}, std::move(message), closeAfter});
}

void RoomCore::sendTo(std::vector<PeerId> to, ServerMessage message) {
    _outgoing.push_back(Outgoing{std::move(to), std::move(message), false});
}

// Lists connections in the order the members joined, leaving out the given actor number.
std::vector<PeerId> RoomCore::membersOf(const Room& room, int32_t except) const {
    std::vector<PeerId> out;
    out.reserve(room.members.size());
    for (const Member& m : room.members) {
        if (m.actor != except) out.push_back(m.peer);
    }
    return out;
}

void RoomCore::fail(PeerId to, Operation operation, std::string reason) {
    send(to, OperationFailedMessage{operation, std::move(reason)});
}

std::string RoomCore::newRoomName(const std::string& appKey) {
    for (;;) {
        // splitmix64: unpredictable enough that names of invisible rooms are not guessed in passing.
        uint64_t z = (_nameState += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // Keeps the low 48 bits as exactly 12 hex digits with leading zeros: 0xabc becomes
        // "000000000abc". A name needs to be free only within its appKey.
        std::string name = fmt::format("{:012x}", z & 0xffffffffffffull);
        if (!_roomsByName.contains({appKey, name})) return name;
    }
}

}  // namespace zt::net
