// NetClient: the connection and its redirects, the room requests, and the delivery queue that hands
// what the service said to the room, the views and the listeners.
#include "platform/net/NetClient.h"

#include "platform/core/Log.h"
#include "platform/wire/HostPort.h"

#include <algorithm>
#include <limits>

namespace zt::net {

namespace {

// members() and roomProperties() return references, so outside a room they need empty objects that
// live as long as the program.
const std::vector<NetMember> kNoMembers;
const ValueTable kNoProperties;

}  // namespace

std::string_view toString(ConnectionState state) {
    switch (state) {
        case ConnectionState::disconnected:
            return "disconnected";
        case ConnectionState::connecting:
            return "connecting";
        case ConnectionState::connectedToMaster:
            return "connectedToMaster";
        case ConnectionState::joining:
            return "joining";
        case ConnectionState::inRoom:
            return "inRoom";
        case ConnectionState::leaving:
            return "leaving";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new state is not handled above.
    return "?";
}

// Without a time source the steady one is used. The clock is built from _time, so _time has to be
// declared before _clock in the class: members are initialised in declaration order.
NetClient::NetClient(std::unique_ptr<NetTransport> transport, TimeSource time, LocalRoomFactory localRoom)
    : _transport(std::move(transport)),
      _localRoomFactory(std::move(localRoom)),
      _time(time ? std::move(time) : steadyTimeSource()),
      _clock(_time) {}

NetClient::~NetClient() {
    // Only the link is closed; no onLeftRoom or onDisconnected is sent from here.
    if (_state != ConnectionState::disconnected) closeLink();
}

// ---- Connection ----

bool NetClient::connect(const NetSettings& settings) {
    // Returning true means only that the attempt has begun. Its outcome comes later, through
    // service(), as onConnectedToMaster or onDisconnected.
    if (offlineMode()) {
        log::warn("net: connect ignored in offline mode");
        return false;
    }
    if (_state != ConnectionState::disconnected) {
        log::warn("net: connect ignored while {}", toString(_state));
        return false;
    }
    _settings = settings;
    if (!_transport) {
        _state = ConnectionState::connecting;
        dropTransportEvents();
        // The missing transport is reported like any lost connection: service() takes this entry
        // from the queue and connectionLost() brings the state back to disconnected. With no link,
        // there is nothing to poll meanwhile.
        _queue.push_back(Pending{
            TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::noTransport}, {}});
        return true;
    }
    openLink(*_transport);
    return true;
}

// Starts a connection from nothing: no hello sent yet, no unsent request logged, no clock
// measurement and no events of an earlier link. All of that is set before open(), and the caller
// keeps ownership of the link.
void NetClient::openLink(NetTransport& link) {
    _link = &link;
    _state = ConnectionState::connecting;
    _greeted = false;
    _unsentLogged = false;
    dropTransportEvents();
    _clock.reset();
    // An attempt opened at 2000 with a timeout of 5000 fails in the first service() at or after
    // 7000 that still finds the state connecting.
    _connectDeadline = _time() + _settings.connectTimeoutMs;
    _link->open(_settings);
}

void NetClient::closeLink() {
    // The link may point into _localRoom, so it is closed and forgotten before that object is
    // destroyed.
    if (_link) _link->close();
    _link = nullptr;
    _localRoom.reset();
}

void NetClient::disconnect() {
    if (_state == ConnectionState::disconnected) return;
    // Read before the room is left, as it decides whether onLeftRoom is due.
    const bool wasInRoom = _room.present();
    closeLink();
    _state = ConnectionState::disconnected;
    _room.leave();
    // Cleared before the two notices are added, so whatever the service said earlier goes
    // undelivered but the notices do not. They run in a later delivery, never inside disconnect(),
    // and onLeftRoom comes before onDisconnected.
    _queue.clear();
    _lastCause = DisconnectCause::clientDisconnect;
    _roomRequest.reset();
    if (wasInRoom) queueLocal([this] { _listeners.notify([](NetListener& l) { l.onLeftRoom(); }); });
    queueLocal([this] {
        _listeners.notify([](NetListener& l) { l.onDisconnected(DisconnectCause::clientDisconnect); });
    });
}

void NetClient::offlineMode(bool enabled) {
    if (enabled == offlineMode()) return;
    // Leaving offline mode is silent: the queue is emptied and no listener hears that the room or
    // the connection ended.
    if (!enabled) {
        closeLink();
        _room.leave();
        _roomRequest.reset();
        _queue.clear();
        _state = ConnectionState::disconnected;
        return;
    }
    if (connected()) {
        log::warn("net: offline mode cannot start while connected to the service");
        return;
    }
    if (!_localRoomFactory) {
        log::error("net: offline mode needs a local room, and this client was made without one");
        return;
    }
    closeLink();
    _room.leave();
    _roomRequest.reset();
    _localRoom = _localRoomFactory(_time);
    openLink(*_localRoom);
    // At once, as callers rely on being connected right after; the welcome's notice too.
    _connectedNoticeAtOnce = true;
    takeAnswers();
    _connectedNoticeAtOnce = false;
    // A listener may have ended offline mode from inside the notice; then _localRoom is gone, and
    // being unconnected is no error.
    if (_localRoom && !connected()) log::error("net: the local room did not welcome this client");
}

// Handles the answers of a link that replies within send(), without waiting for service(). While
// the depth is above zero deliver() queues its actions, so the client's state changes now and
// those handlers run later. It is a counter because process() can send, which enters this method
// again.
void NetClient::takeAnswers() {
    if (!_link || !_link->answersAtOnce()) return;
    ++_answerDepth;
    // Remembered for comparison, since processing an event can close the connection and clear
    // _link.
    NetTransport* const link = _link;
    // Each send takes its own answers at once, so a batch holds the answers to one request (a join's
    // room and its cached events); one that asks something itself takes that answer inside, in order.
    while (_link == link) {
        std::vector<TransportEvent> batch;
        link->poll(batch);
        if (batch.empty()) break;
        for (TransportEvent& event : batch) {
            process(event);
            if (_link != link) break;  // the connection ended: what is left belongs to no one
        }
    }
    --_answerDepth;
}

void NetClient::nickname(std::string name) {
    // Stored even without a connection, as the hello carries it to the service.
    _nickname = std::move(name);
    if (connected()) send(SetNicknameRequest{_nickname});
}

const NetMember* NetClient::localMember() const {
    return member(localActor());
}

// ---- Rooms ----

bool NetClient::joinRandomRoom() {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: joinRandomRoom ignored while {}", toString(_state));
        return false;
    }
    // State and request are set before sending, here and in the methods below. A link that answers
    // at once delivers the join or failure inside send(), and onJoined() ignores a join that
    // arrives in any state but joining.
    _state = ConnectionState::joining;
    _roomRequest = RoomRequest{Operation::joinRandomRoom};
    send(JoinRandomRoomRequest{});
    return true;
}

bool NetClient::createRoom(std::string name, RoomOptions options) {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: createRoom ignored while {}", toString(_state));
        return false;
    }
    _state = ConnectionState::joining;
    CreateRoomRequest request{std::move(name), options.maxMembers, options.open, options.visible,
                              std::move(options.properties)};
    // A copy stays behind because a redirect to another node needs the whole request again, with
    // the redirect's ticket added.
    _roomRequest = RoomRequest{Operation::createRoom, request};
    send(request);
    return true;
}

bool NetClient::joinRoom(std::string name) {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: joinRoom ignored while {}", toString(_state));
        return false;
    }
    _state = ConnectionState::joining;
    JoinRoomRequest request{std::move(name)};
    _roomRequest = RoomRequest{Operation::joinRoom, std::nullopt, request};
    send(request);
    return true;
}

bool NetClient::joinOrCreateRoom(RoomOptions options, std::string name) {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: joinOrCreateRoom ignored while {}", toString(_state));
        return false;
    }
    _state = ConnectionState::joining;
    JoinOrCreateRoomRequest request{std::move(name), options.maxMembers, std::move(options.properties), {}};
    _roomRequest = RoomRequest{Operation::joinOrCreateRoom};
    // Kept for a redirect, which replaces the room name and ticket but leaves the other options as
    // asked.
    _roomRequest->joinOrCreate = request;
    send(request);
    return true;
}

bool NetClient::leaveRoom() {
    if (!requireRoom("leaveRoom")) return false;
    // The mirror of the room is kept until the service confirms; onLeft() then clears it and tells
    // the listeners.
    _state = ConnectionState::leaving;
    send(LeaveRoomRequest{});
    return true;
}

const std::vector<NetMember>& NetClient::members() const {
    return inRoom() ? _room.room()->members : kNoMembers;
}

const NetMember* NetClient::member(int32_t actor) const {
    return inRoom() ? _room.member(actor) : nullptr;
}

const NetMember* NetClient::masterClient() const {
    // Null when there is no room, and also when the master's actor number belongs to no member the
    // mirror knows.
    return _room.present() ? member(_room.room()->masterActor) : nullptr;
}

const ValueTable& NetClient::roomProperties() const {
    return inRoom() ? _room.room()->properties : kNoProperties;
}

// With expected values nothing is written here; the change shows once the service announces it. A
// refusal arrives in onOperationFailed(). The result says only whether the link took the request,
// not whether the service accepted it.
bool NetClient::setRoomProperties(const ValueTable& changes, const ValueTable& expected) {
    if (!requireRoom("setRoomProperties")) return false;
    // Without a check the change shows at once, so a read right after a write sees it; the service's
    // echo then brings every member, this one included, to the service's order of changes.
    if (expected.empty()) _room.writeProperties(changes);
    return send(SetRoomPropertiesRequest{changes, expected});
}

bool NetClient::setLocalMemberProperties(const ValueTable& changes) {
    if (!requireRoom("setLocalMemberProperties")) return false;
    _room.writeLocalMemberProperties(changes);
    return send(SetMemberPropertiesRequest{changes});
}

void NetClient::roomOpen(bool open) {
    if (!requireRoom("roomOpen") || !requireMaster("roomOpen")) return;
    // Written locally first, so a read right after sees the new flag. The request fills in only
    // this flag and leaves the other one empty.
    _room.writeOpen(open);
    send(SetRoomFlagsRequest{open, std::nullopt});
}

void NetClient::roomVisible(bool visible) {
    if (!requireRoom("roomVisible") || !requireMaster("roomVisible")) return;
    _room.writeVisible(visible);
    send(SetRoomFlagsRequest{std::nullopt, visible});
}

bool NetClient::disconnectMember(int32_t actor) {
    if (!requireRoom("disconnectMember") || !requireMaster("disconnectMember")) return false;
    // The master cannot remove itself this way, nor an actor who is not in the member list, such
    // as one who has just left.
    if (actor == localActor() || !member(actor)) {
        log::warn("net: disconnectMember: actor {} is not another member of the room", actor);
        return false;
    }
    return send(DisconnectMemberRequest{actor});
}

bool NetClient::raiseEvent(uint8_t code, const Value& content, const RaiseEventOptions& options) {
    if (!requireRoom("raiseEvent")) return false;
    return send(RaiseEventRequest{code, content, options.receivers, options.caching});
}

// ---- Views ----

void NetClient::registerView(NetView& view) {
    _views.add(view);
}

void NetClient::unregisterView(NetView& view) {
    // A view that is not registered must not touch the stream state kept under its id. For a
    // registered one, the stream state is forgotten before the view is removed.
    if (!_views.holds(view)) return;
    _streams.forget(view.viewId());
    _views.remove(view);
}

bool NetClient::allocateViewId(NetView& view) {
    if (!inRoom()) {
        log::warn("net: a view id can only be allocated in a room");
        return false;
    }
    // Ids are allocated for the local actor, whose number exists only in a room; hence the check
    // above.
    return _views.allocate(view, localActor());
}

bool NetClient::rpc(const NetView& view, std::string_view method, RpcTarget target, ValueArray args) {
    if (!requireRoom("rpc")) return false;
    const int32_t id = view.viewId();
    // The checks run before anything is sent: the id has to be valid, and a call to the others is
    // accepted only from the view's owner.
    if (!isValidViewId(id)) {
        log::warn("net: call \"{}\" through view {} that has no valid id", method, id);
        return false;
    }
    if (target == RpcTarget::others && view.ownerActor() != localActor()) {
        log::warn("net: call \"{}\" to others through view {} that this member does not own", method, id);
        return false;
    }
    return send(RpcRequest{id, std::string(method), std::move(args), target});
}

// ---- Listeners ----

void NetClient::addListener(NetListener& listener) {
    _listeners.add(listener);
}

void NetClient::removeListener(NetListener& listener) {
    _listeners.remove(listener);
}

// ---- Frame and delivery ----

void NetClient::service() {
    const double now = _time();
    if (_link && _state != ConnectionState::disconnected) {
        _polled.clear();
        _link->poll(_polled);
        // Polling goes on while the queue is paused, so events pile up in order and are delivered
        // when it runs again.
        for (TransportEvent& event : _polled)
            _queue.push_back(Pending{std::move(event), {}});
        if (_state == ConnectionState::connecting && now >= _connectDeadline) {
            _link->close();
            // While the queue is paused the state stays connecting, so without this each later
            // call would queue the same failure again.
            _connectDeadline = std::numeric_limits<double>::infinity();
            _queue.push_back(Pending{
                TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::connectFailed}, {}});
        }
    }
    deliverQueued();
    // Looked at after delivery, because a handler may have paused the queue. A paused client sends
    // neither pings nor view records from here; the checks below likewise see the state the
    // handlers left.
    if (!_queueRunning) return;
    if (connected() && _clock.due(now)) {
        send(PingRequest{now});
        _clock.measured(now, _settings.clockSyncIntervalMs);
    }
    if (inRoom()) {
        // The writer decides from the time, the rate and the number of members whether there is
        // anything to send; an empty result sends nothing.
        if (auto records = _streams.write(now, _views, localActor(), _settings.serializationRate,
                                          _room.room()->members.size()))
            send(*records);
    }
}

void NetClient::messageQueueRunning(bool running) {
    _queueRunning = running;
    // Resuming by hand also ends the wait for a scene, so a later sceneLoaded() changes nothing.
    if (running) _pausedForSceneLoad = false;
}

void NetClient::loadScene(int buildIndex) {
    if (!_sceneLoader) {
        log::error("net: loadScene({}) without a scene loader; nothing is loaded", buildIndex);
        return;
    }
    // Paused before the loader is called, so a loader that reports sceneLoaded() before it returns
    // finds the flag set and resumes the queue. Called from a handler, this also stops the
    // delivery loop before its next entry.
    _queueRunning = false;
    _pausedForSceneLoad = true;
    _sceneLoader(buildIndex);
}

void NetClient::sceneLoaded() {
    // Without this check, a scene loaded some other way would end a pause the game had set itself.
    if (!_pausedForSceneLoad) return;
    _pausedForSceneLoad = false;
    _queueRunning = true;
}

void NetClient::dropTransportEvents() {
    // What an earlier connection left undelivered; local notices (a disconnect's) still go out.
    std::erase_if(_queue, [](const Pending& p) { return p.transport.has_value(); });
}

// Answers taken inside send() are put in the queue, so a game call such as joinRoom() does not run
// these actions before it returns. Outside of that the action runs at once, since its message has
// already waited its turn in the queue.
void NetClient::deliver(std::function<void()> action) {
    if (_answerDepth > 0) {
        queueLocal(std::move(action));
    } else {
        action();
    }
}

void NetClient::deliverQueued() {
    if (_delivering) return;  // service() called from inside a handler: the outer loop goes on
    _delivering = true;
    while (_queueRunning && !_queue.empty()) {
        // Taken out before it runs, because a handler may add entries or, through disconnect(),
        // clear the whole queue.
        Pending next = std::move(_queue.front());
        _queue.pop_front();
        if (next.transport) {
            process(*next.transport);
        } else if (next.local) {
            next.local();
        }
    }
    _delivering = false;
}

bool NetClient::send(const Request& request) {
    if (!_link) return false;
    const bool sent = _link->send(request);
    // openLink() resets the flag, so each connection opened there logs at most one unsent request.
    if (!sent && !_unsentLogged) {
        _unsentLogged = true;
        log::warn("net: {} not sent: the connection did not take it (later ones on it go unlogged)",
                  nameOf(request));
    }
    // On a link that answers at once, the state may have changed by the time send() returns, so
    // callers set up theirs first.
    takeAnswers();
    return sent;
}

void NetClient::process(TransportEvent& event) {
    switch (event.kind) {
        case TransportEvent::Kind::connected:
            // A repeated connected event, or one outside an attempt, sends no second hello.
            if (_state != ConnectionState::connecting || _greeted) return;
            _greeted = true;
            // Noted before sending, as the welcome can be handled inside send() and uses this time
            // for the first clock sample.
            _helloSentAt = _time();
            send(HelloRequest{kProtocolVersion, _settings.appId, _gameVersion, _nickname});
            return;
        case TransportEvent::Kind::disconnected:
            connectionLost(event.cause);
            return;
        case TransportEvent::Kind::message:
            process(event.message);
            return;
    }
}

void NetClient::connectionLost(DisconnectCause cause) {
    // The first report wins: a DisconnectMessage followed by the transport's own disconnected
    // event gives one onDisconnected, with the cause of the first.
    if (_state == ConnectionState::disconnected) return;
    _roomRequest.reset();
    const bool wasInRoom = _room.present();
    closeLink();
    // All state is settled before the notices go out, so a listener may call connect() from
    // onDisconnected.
    _state = ConnectionState::disconnected;
    _room.leave();
    _lastCause = cause;
    if (cause != DisconnectCause::noTransport) log::info("net: disconnected ({})", toString(cause));
    if (wasInRoom) notify([](NetListener& l) { l.onLeftRoom(); });
    notify([cause](NetListener& l) { l.onDisconnected(cause); });
}

// Sends each message type to its handler. The message is not const, so handlers can move large
// contents out of it instead of copying them.
void NetClient::process(ServerMessage& message) {
    std::visit(
        [this](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, WelcomeMessage>) {
                onWelcome(m);
            } else if constexpr (std::is_same_v<M, PongMessage>) {
                _clock.sample(m.serverTimeMs, m.clientTimeMs);
            } else if constexpr (std::is_same_v<M, OperationFailedMessage>) {
                onOperationFailed(m);
            } else if constexpr (std::is_same_v<M, JoinedMessage>) {
                onJoined(m);
            } else if constexpr (std::is_same_v<M, LeftRoomMessage>) {
                onLeft();
            } else if constexpr (std::is_same_v<M, MemberEnteredMessage>) {
                onMemberEntered(m);
            } else if constexpr (std::is_same_v<M, MemberLeftMessage>) {
                onMemberLeft(m);
            } else if constexpr (std::is_same_v<M, RoomPropertiesChangedMessage>) {
                if (!_room.present()) return;
                _room.propertiesChanged(m.changes);
                notify([changes = m.changes](NetListener& l) { l.onRoomPropertiesChanged(changes); });
            } else if constexpr (std::is_same_v<M, RoomFlagsChangedMessage>) {
                _room.flagsChanged(m.open, m.visible);
            } else if constexpr (std::is_same_v<M, MemberChangedMessage>) {
                onMemberChanged(m);
            } else if constexpr (std::is_same_v<M, EventMessage>) {
                onEventMessage(m);
            } else if constexpr (std::is_same_v<M, ViewRecordsMessage>) {
                if (!_room.present()) return;
                deliver([this, records = std::move(m)] {
                    // Checked a second time because a queued action can run after the room has
                    // been left; the same holds for calls and events.
                    if (_room.present()) _views.readRecords(records);
                });
            } else if constexpr (std::is_same_v<M, RpcMessage>) {
                if (!_room.present()) return;
                deliver([this, call = std::move(m)] {
                    if (_room.present()) _views.invoke(call.viewId, call.method, call.args, call.sender);
                });
            } else if constexpr (std::is_same_v<M, RedirectMessage>) {
                onRedirect(m);
            } else if constexpr (std::is_same_v<M, RoomCodeMessage>) {
                // The code comes ahead of the join it belongs to; onJoined() hands it to the room,
                // and a failed request discards it.
                if (_state == ConnectionState::joining) _arrivingCode = std::move(m);
            } else {
                // A message type added to the variant without a branch above stops the build here.
                static_assert(std::is_same_v<M, DisconnectMessage>);
                connectionLost(m.cause);
            }
        },
        message);
}

void NetClient::onWelcome(const WelcomeMessage& m) {
    // A welcome counts only during an attempt, so a late or repeated one cannot pull the client
    // out of a room.
    if (_state != ConnectionState::connecting) return;
    _state = ConnectionState::connectedToMaster;
    _clock.sample(m.serverTimeMs, _helloSentAt);
    _clock.measured(_time(), _settings.clockSyncIntervalMs);
    if (_roomRequest && _roomRequest->hopping) {
        // Arrived at the node a redirect named: the room request goes on here, unseen by the game.
        _roomRequest->hopping = false;
        _state = ConnectionState::joining;
        resendRoomRequest();
        return;
    }
    if (_connectedNoticeAtOnce) {
        _connectedNoticeAtOnce = false;
        // Called directly, since deliver() would queue it: this welcome is being handled inside
        // takeAnswers(). The flag is cleared first, so it covers this one notice.
        _listeners.notify([](NetListener& l) { l.onConnectedToMaster(); });
        return;
    }
    notify([](NetListener& l) { l.onConnectedToMaster(); });
}

// Moves a pending room request to another node: check the redirect, put its room and ticket into
// the stored request, then reopen the same transport at the new address. onWelcome() sends the
// request again once that node has greeted the client.
void NetClient::onRedirect(const RedirectMessage& m) {
    if (_state != ConnectionState::joining || !_roomRequest) {
        log::warn("net: redirect while {} ignored", toString(_state));
        return;
    }
    const Result<HostPort> to = parseHostPort(m.address);
    bool wellFormed = false;
    switch (m.operation) {
        // Needs only a room name, because a random join can also be redirected to a room by name.
        // The other kinds change a request stored earlier, so that request has to exist.
        case Operation::joinRoom:
            wellFormed = !m.room.empty();
            break;
        case Operation::createRoom:
            wellFormed = _roomRequest->create.has_value();
            break;
        case Operation::joinOrCreateRoom:
            wellFormed = !m.room.empty() && _roomRequest->joinOrCreate.has_value();
            break;
        case Operation::joinByCode:
            wellFormed = !m.room.empty() && _roomRequest->joinCode.has_value();
            break;
        default:
            break;
    }
    if (!to || !wellFormed) {
        log::warn("net: malformed redirect to \"{}\" dropped", m.address.substr(0, 64));
        roomOperationFailed(_roomRequest->asked, "the service sent a malformed redirect");
        return;
    }
    // Counted before comparing: from zero, a limit of 3 would follow three redirects and fail on
    // the fourth. This ends a chain of nodes that keep pointing at each other.
    if (++_roomRequest->redirects > kMaxRedirects) {
        roomOperationFailed(_roomRequest->asked, "too many redirects");
        return;
    }
    if (m.operation == Operation::joinByCode) {
        _roomRequest->joinCode = JoinByCodeRequest{m.room, m.ticket};
    } else if (m.operation == Operation::joinOrCreateRoom) {
        _roomRequest->joinOrCreate->name = m.room;
        _roomRequest->joinOrCreate->ticket = m.ticket;
    } else if (m.operation == Operation::joinRoom) {
        _roomRequest->join = JoinRoomRequest{m.room, m.ticket};
    } else {
        _roomRequest->create->ticket = m.ticket;
    }
    // Tells onWelcome() to go on with the room request instead of reporting a new connection.
    _roomRequest->hopping = true;
    log::info("net: room request goes on at {}", m.address.substr(0, 64));
    // The old connection ends quietly; the game sees one room request that ends in a join or a failure.
    NetTransport* link = _link;
    if (link) link->close();
    // Events still queued from the old node, such as its disconnect, would otherwise be taken for
    // the new connection's.
    dropTransportEvents();
    // The settings now name the new node, which is what nodeAddress() reports from here on.
    _settings.host = to->host;
    _settings.port = to->port;
    _state = ConnectionState::connecting;
    // Allows a new hello, as the next node has not been greeted; it also gets a full connect
    // timeout of its own.
    _greeted = false;
    _clock.remeasure();
    _connectDeadline = _time() + _settings.connectTimeoutMs;
    if (link) link->open(_settings);
}

void NetClient::roomOperationFailed(Operation operation, const std::string& reason) {
    // The request is dropped and the state returned to connectedToMaster before the notice, so a
    // listener can start another room request from its failure handler.
    _roomRequest.reset();
    _arrivingCode.reset();
    if (_state == ConnectionState::joining) _state = ConnectionState::connectedToMaster;
    switch (operation) {
        case Operation::joinRandomRoom:
            notify([reason](NetListener& l) { l.onJoinRandomFailed(reason); });
            break;
        case Operation::createRoom:
            notify([reason](NetListener& l) { l.onCreateRoomFailed(reason); });
            break;
        case Operation::joinRoom:
            notify([reason](NetListener& l) { l.onJoinRoomFailed(reason); });
            break;
        case Operation::joinOrCreateRoom:
            notify([reason](NetListener& l) { l.onJoinOrCreateFailed(reason); });
            break;
        case Operation::createPrivateRoom:
            notify([reason](NetListener& l) { l.onCreatePrivateRoomFailed(reason); });
            break;
        case Operation::joinByCode:
            notify([reason](NetListener& l) { l.onJoinByCodeFailed(reason); });
            break;
        // No room request failed here; onOperationFailed() handles this operation before coming to
        // this method.
        case Operation::setRoomProperties:
            break;
    }
}

std::string NetClient::nodeAddress() const {
    if (offlineMode() || !connected()) return {};
    return formatHostPort(_settings.host, _settings.port);
}

void NetClient::onOperationFailed(const OperationFailedMessage& m) {
    if (m.operation == Operation::setRoomProperties) {
        // Undoes what was written ahead of the service. Listeners hear of the restored values
        // first and of the refusal second.
        restoreServiceProperties();
        notify([reason = m.reason](NetListener& l) { l.onSetRoomPropertiesFailed(reason); });
        return;
    }
    // A random join that a redirect turned into a join by name fails as the random join it was.
    const Operation asked = _roomRequest ? _roomRequest->asked : m.operation;
    roomOperationFailed(
        m.operation == Operation::joinRoom && asked == Operation::joinRandomRoom ? asked : m.operation,
        m.reason);
}

void NetClient::restoreServiceProperties() {
    ValueTable changes = _room.restoreServiceProperties();
    // Nothing differed from the service's values, so there is no change to announce.
    if (changes.empty()) return;
    notify([changes = std::move(changes)](NetListener& l) { l.onRoomPropertiesChanged(changes); });
}

void NetClient::onJoined(JoinedMessage& m) {
    if (_state != ConnectionState::joining) {
        log::warn("net: joined room \"{}\" while {}; ignored", m.room.substr(0, 64), toString(_state));
        return;
    }
    // The exchange empties _arrivingCode, so a code is used for one room and cannot carry over to
    // the next.
    _room.enter(m, offlineMode(), std::exchange(_arrivingCode, std::nullopt));
    _roomRequest.reset();
    _state = ConnectionState::inRoom;
    // Restarted before onJoinedRoom, so a listener that allocates view ids there gets them from
    // the new room's numbering.
    _views.restartNumbering();
    _streams.restart();
    notify([](NetListener& l) { l.onJoinedRoom(); });
}

void NetClient::onLeft() {
    // Accepted in a room as well as while leaving, so the service can end a stay this client did
    // not ask to end.
    if (_state != ConnectionState::leaving && _state != ConnectionState::inRoom) return;
    _room.leave();
    _state = ConnectionState::connectedToMaster;
    notify([](NetListener& l) { l.onLeftRoom(); });
}

void NetClient::onMemberEntered(const MemberEnteredMessage& m) {
    const NetMember* member = _room.memberEntered(m.member);
    if (!member) return;
    _streams.everyoneListens();  // the newcomer has heard nothing yet: the next records all go
    // The member is copied, as the mirror may change or be cleared before a queued notice runs.
    notify([copy = *member](NetListener& l) { l.onMemberEntered(copy); });
}

void NetClient::onMemberLeft(const MemberLeftMessage& m) {
    std::optional<RoomMirror::Departure> departure = _room.memberLeft(m.actor, m.masterActor);
    if (!departure) return;
    log::info("net: actor {} left the room; the master client is actor {}", m.actor, m.masterActor);
    // The mirror is updated already; this part may run later. The order is fixed: listeners hear
    // of the departure, the views learn that their owner left, and only then is a new master
    // announced.
    deliver([this, gone = std::move(departure->member), switched = departure->masterSwitched] {
        _listeners.notify([&](NetListener& l) { l.onMemberLeft(gone); });
        _views.ownerLeft(gone.actorNumber);
        if (!switched) return;
        // Looked up at delivery time: if a handler above has left the room, there is no master and
        // no notice.
        if (const NetMember* master = masterClient()) {
            // Copied because a listener may change the room while the others are still being told.
            const NetMember copy = *master;
            _listeners.notify([&](NetListener& l) { l.onMasterClientSwitched(copy); });
        }
    });
}

void NetClient::onMemberChanged(MemberChangedMessage& m) {
    const NetMember* member = _room.memberChanged(m);
    if (!member) return;
    // The mirror has applied the changes by now, so they can be moved into the notice.
    notify([copy = *member, changes = std::move(m.changes)](NetListener& l) {
        l.onMemberPropertiesChanged(copy, changes);
    });
}

void NetClient::onEventMessage(EventMessage& m) {
    if (!_room.present()) return;
    // Content is moved into the action, which owns the event until every listener has heard it.
    deliver([this, event = NetEvent{m.code, std::move(m.content), m.sender}] {
        if (_room.present()) _listeners.notify([&](NetListener& l) { l.onEvent(event); });
    });
}

// Shared guard of the room operations: it logs the refused call by name and leaves the state as it
// was.
bool NetClient::requireRoom(std::string_view operation) const {
    if (inRoom()) return true;
    log::warn("net: {} ignored outside a room", operation);
    return false;
}

// A local check that spares a request; callers test requireRoom() first, so outside a room only
// that warning is logged.
bool NetClient::requireMaster(std::string_view operation) const {
    if (isMasterClient()) return true;
    log::warn("net: {} is for the master client only", operation);
    return false;
}

}  // namespace zt::net
