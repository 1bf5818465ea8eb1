// NetClient: connection, offline mode, rooms, properties, events and the delivery queue. Views, remote
// calls and the clock are in NetClientViews.cpp.
#include "platform/net/NetClient.h"

#include "platform/core/Log.h"
#include "platform/wire/HostPort.h"

#include <algorithm>
#include <limits>

namespace zt::net {

namespace {

constexpr int32_t kOfflineActor = 1;
const std::vector<NetMember> kNoMembers;
const ValueTable kNoProperties;

NetMember memberFrom(const MemberInfo& info, int32_t localActor) {
    return NetMember{info.actor, info.nickname, info.properties, info.actor == localActor};
}

}  // namespace

template <typename F>
void NetClient::notify(F&& f) {
    ++_notifyDepth;
    // Listeners added meanwhile hear from the next notification on; removed ones are skipped.
    const std::size_t count = _listeners.size();
    for (std::size_t i = 0; i < count && i < _listeners.size(); ++i) {
        if (NetListener* listener = _listeners[i]) f(*listener);
    }
    if (--_notifyDepth == 0) std::erase(_listeners, nullptr);
}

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
    return "?";
}

NetClient::NetClient(std::unique_ptr<NetTransport> transport, TimeSource time)
    : _transport(std::move(transport)), _time(time ? std::move(time) : steadyTimeSource()) {}

NetClient::~NetClient() {
    if (_transport && _state != ConnectionState::disconnected && !_offline) _transport->close();
    for (NetListener* listener : _listeners) {
        if (listener) listener->_client = nullptr;
    }
    for (NetView* view : _views)
        view->_client = nullptr;
}

// ---- Connection ----

bool NetClient::connect(const NetSettings& settings) {
    if (_offline) {
        log::warn("net: connect ignored in offline mode");
        return false;
    }
    if (_state != ConnectionState::disconnected) {
        log::warn("net: connect ignored while {}", toString(_state));
        return false;
    }
    _settings = settings;
    _state = ConnectionState::connecting;
    _greeted = false;
    dropTransportEvents();
    _clockSamples.clear();
    _clockOffsetMs = 0;
    _lastServerTimeMs = 0;
    if (!_transport) {
        _queue.push_back(Pending{
            TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::noTransport}, {}});
        return true;
    }
    _connectDeadline = _time() + settings.connectTimeoutMs;
    _transport->open(settings);
    return true;
}

void NetClient::disconnect() {
    if (_state == ConnectionState::disconnected) return;
    const bool wasInRoom = _room.has_value();
    if (_offline) {
        _offline = false;
    } else if (_transport) {
        _transport->close();
    }
    _state = ConnectionState::disconnected;
    _room.reset();
    _queue.clear();
    _lastCause = DisconnectCause::clientDisconnect;
    _roomRequest.reset();
    if (wasInRoom) queueLocal([this] { notify([](NetListener& l) { l.onLeftRoom(); }); });
    queueLocal(
        [this] { notify([](NetListener& l) { l.onDisconnected(DisconnectCause::clientDisconnect); }); });
}

bool NetClient::connected() const {
    return _offline || (_state != ConnectionState::disconnected && _state != ConnectionState::connecting);
}

void NetClient::offlineMode(bool enabled) {
    if (enabled == _offline) return;
    if (enabled) {
        if (connected()) {
            log::warn("net: offline mode cannot start while connected to the service");
            return;
        }
        if (_state == ConnectionState::connecting && _transport) _transport->close();
        dropTransportEvents();
        _room.reset();
        _offline = true;
        _state = ConnectionState::connectedToMaster;
        _lastServerTimeMs = 0;
        // At once, as a real connection would report it: callers rely on being connected right after.
        notify([](NetListener& l) { l.onConnectedToMaster(); });
        return;
    }
    _offline = false;
    _room.reset();
    _queue.clear();
    _state = ConnectionState::disconnected;
}

void NetClient::nickname(std::string name) {
    _nickname = std::move(name);
    if (_offline) {
        if (NetMember* self = findMember(localActor())) {
            self->nickname = _nickname;
            queueLocal([this] {
                if (const NetMember* m = localMember()) {
                    const NetMember copy = *m;
                    notify([&](NetListener& l) { l.onMemberPropertiesChanged(copy, {}); });
                }
            });
        }
        return;
    }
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
    if (_offline) {
        enterOfflineRoom({}, RoomOptions{});
        return true;
    }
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
    if (_offline) {
        enterOfflineRoom(std::move(name), options);
        return true;
    }
    _state = ConnectionState::joining;
    CreateRoomRequest request{std::move(name), options.maxMembers, options.open, options.visible,
                              std::move(options.properties)};
    _roomRequest = RoomRequest{Operation::createRoom, request};
    send(request);
    return true;
}

bool NetClient::joinRoom(std::string name) {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: joinRoom ignored while {}", toString(_state));
        return false;
    }
    if (_offline) {
        enterOfflineRoom(std::move(name), RoomOptions{});
        return true;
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
    if (_offline) {
        enterOfflineRoom(std::move(name), options);
        return true;
    }
    _state = ConnectionState::joining;
    JoinOrCreateRoomRequest request{std::move(name), options.maxMembers, std::move(options.properties), {}};
    _roomRequest = RoomRequest{Operation::joinOrCreateRoom};
    _roomRequest->joinOrCreate = request;
    send(request);
    return true;
}

bool NetClient::leaveRoom() {
    if (!requireRoom("leaveRoom")) return false;
    if (_offline) {
        _room.reset();
        _state = ConnectionState::connectedToMaster;
        queueLocal([this] { notify([](NetListener& l) { l.onLeftRoom(); }); });
        return true;
    }
    _state = ConnectionState::leaving;
    send(LeaveRoomRequest{});
    return true;
}

const std::vector<NetMember>& NetClient::members() const {
    return inRoom() ? _room->members : kNoMembers;
}

const NetMember* NetClient::member(int32_t actor) const {
    if (!inRoom()) return nullptr;
    for (const NetMember& m : _room->members) {
        if (m.actorNumber == actor) return &m;
    }
    return nullptr;
}

NetMember* NetClient::findMember(int32_t actor) {
    return _room ? const_cast<NetMember*>(std::as_const(*this).member(actor)) : nullptr;
}

const NetMember* NetClient::masterClient() const {
    return _room ? member(_room->masterActor) : nullptr;
}

const ValueTable& NetClient::roomProperties() const {
    return inRoom() ? _room->properties : kNoProperties;
}

bool NetClient::setRoomProperties(const ValueTable& changes, const ValueTable& expected) {
    if (!requireRoom("setRoomProperties")) return false;
    if (_offline) {
        for (const auto& [key, value] : expected) {
            const Value* held = _room->properties.find(key);
            if (value.isNil() ? held != nullptr : held == nullptr || !(*held == value)) {
                std::string reason = "property \"" + key + "\" does not hold the expected value";
                queueLocal(
                    [this, reason] { notify([&](NetListener& l) { l.onSetRoomPropertiesFailed(reason); }); });
                return true;
            }
        }
        _room->properties.merge(changes);
        queueLocal([this, changes] { notify([&](NetListener& l) { l.onRoomPropertiesChanged(changes); }); });
        return true;
    }
    // Without a check the change shows at once, so a read right after a write sees it; the service's
    // echo then brings every member, this one included, to the service's order of changes.
    if (expected.empty()) _room->properties.merge(changes);
    send(SetRoomPropertiesRequest{changes, expected});
    return true;
}

bool NetClient::setLocalMemberProperties(const ValueTable& changes) {
    if (!requireRoom("setLocalMemberProperties")) return false;
    NetMember* self = findMember(localActor());
    if (self) self->properties.merge(changes);
    if (_offline) {
        queueLocal([this, changes] {
            if (const NetMember* m = localMember()) {
                const NetMember copy = *m;
                notify([&](NetListener& l) { l.onMemberPropertiesChanged(copy, changes); });
            }
        });
        return true;
    }
    send(SetMemberPropertiesRequest{changes});
    return true;
}

void NetClient::roomOpen(bool open) {
    if (!requireRoom("roomOpen") || !requireMaster("roomOpen")) return;
    _room->open = open;
    if (!_offline) send(SetRoomFlagsRequest{open, std::nullopt});
}

void NetClient::roomVisible(bool visible) {
    if (!requireRoom("roomVisible") || !requireMaster("roomVisible")) return;
    _room->visible = visible;
    if (!_offline) send(SetRoomFlagsRequest{std::nullopt, visible});
}

bool NetClient::disconnectMember(int32_t actor) {
    if (!requireRoom("disconnectMember") || !requireMaster("disconnectMember")) return false;
    if (actor == localActor() || !member(actor)) {
        log::warn("net: disconnectMember: actor {} is not another member of the room", actor);
        return false;
    }
    send(DisconnectMemberRequest{actor});
    return true;
}

bool NetClient::raiseEvent(uint8_t code, const Value& content, const RaiseEventOptions& options) {
    if (!requireRoom("raiseEvent")) return false;
    if (_offline) {
        // Alone and master: "all" and "master client" come straight back, "others" reach nobody, and the
        // cache has no one to serve.
        if (options.caching == EventCaching::removeFromRoomCache) return true;
        if (options.receivers == Receivers::all || options.receivers == Receivers::masterClient) {
            queueLocal([this, event = NetEvent{code, content, kOfflineActor}] {
                if (inRoom()) deliverEvent(event);
            });
        }
        return true;
    }
    send(RaiseEventRequest{code, content, options.receivers, options.caching});
    return true;
}

void NetClient::enterOfflineRoom(std::string name, const RoomOptions& options) {
    NetRoom room;
    room.name = name.empty() ? "offline room" : std::move(name);
    room.maxMembers = options.maxMembers;
    room.open = options.open;
    room.visible = options.visible;
    room.properties.merge(options.properties);
    room.members.push_back(NetMember{kOfflineActor, _nickname, {}, true});
    room.masterActor = kOfflineActor;
    room.localActor = kOfflineActor;
    room.offline = true;
    _room = JoinedRoom{std::move(room), {}};
    _state = ConnectionState::inRoom;
    _nextViewNumber = 1;
    queueLocal([this] { notify([](NetListener& l) { l.onJoinedRoom(); }); });
}

// ---- Listeners ----

void NetClient::addListener(NetListener& listener) {
    if (listener._client == this) return;
    if (listener._client) listener._client->removeListener(listener);
    listener._client = this;
    _listeners.push_back(&listener);
}

void NetClient::removeListener(NetListener& listener) {
    if (listener._client != this) return;
    listener._client = nullptr;
    auto it = std::find(_listeners.begin(), _listeners.end(), &listener);
    if (it == _listeners.end()) return;
    if (_notifyDepth > 0) {
        *it = nullptr;  // compacted when the notification is over
    } else {
        _listeners.erase(it);
    }
}

// ---- Frame and delivery ----

void NetClient::service() {
    const double now = _time();
    if (_transport && !_offline && _state != ConnectionState::disconnected) {
        _polled.clear();
        _transport->poll(_polled);
        for (TransportEvent& event : _polled)
            _queue.push_back(Pending{std::move(event), {}});
        if (_state == ConnectionState::connecting && now >= _connectDeadline) {
            _transport->close();
            _connectDeadline = std::numeric_limits<double>::infinity();
            _queue.push_back(Pending{
                TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::connectFailed}, {}});
        }
    }
    deliverQueued();
    if (!_queueRunning || _offline) return;
    if (connected() && now >= _nextClockSyncAt) {
        send(PingRequest{now});
        _nextClockSyncAt = now + _settings.clockSyncIntervalMs;
    }
    if (inRoom()) writeViewRecords(now);
}

void NetClient::messageQueueRunning(bool running) {
    _queueRunning = running;
    if (running) _pausedForSceneLoad = false;
}

void NetClient::loadScene(int buildIndex) {
    if (!_sceneLoader) {
        log::error("net: loadScene({}) without a scene loader; nothing is loaded", buildIndex);
        return;
    }
    _queueRunning = false;
    _pausedForSceneLoad = true;
    _sceneLoader(buildIndex);
}

void NetClient::sceneLoaded() {
    if (!_pausedForSceneLoad) return;
    _pausedForSceneLoad = false;
    _queueRunning = true;
}

void NetClient::dropTransportEvents() {
    // What an earlier connection left undelivered; local notices (a disconnect's) still go out.
    std::erase_if(_queue, [](const Pending& p) { return p.transport.has_value(); });
}

void NetClient::deliverQueued() {
    if (_delivering) return;  // service() called from inside a handler: the outer loop goes on
    _delivering = true;
    while (_queueRunning && !_queue.empty()) {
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

void NetClient::process(TransportEvent& event) {
    switch (event.kind) {
        case TransportEvent::Kind::connected:
            if (_state != ConnectionState::connecting || _greeted) return;
            _greeted = true;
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
    if (_state == ConnectionState::disconnected) return;
    _roomRequest.reset();
    const bool wasInRoom = _room.has_value();
    if (_transport) _transport->close();
    _state = ConnectionState::disconnected;
    _room.reset();
    _lastCause = cause;
    if (cause != DisconnectCause::noTransport) log::info("net: disconnected ({})", toString(cause));
    if (wasInRoom) notify([](NetListener& l) { l.onLeftRoom(); });
    notify([cause](NetListener& l) { l.onDisconnected(cause); });
}

void NetClient::process(ServerMessage& message) {
    std::visit(
        [this](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, WelcomeMessage>) {
                onWelcome(m);
            } else if constexpr (std::is_same_v<M, PongMessage>) {
                clockSample(m.serverTimeMs, m.clientTimeMs);
            } else if constexpr (std::is_same_v<M, OperationFailedMessage>) {
                onOperationFailed(m);
            } else if constexpr (std::is_same_v<M, JoinedMessage>) {
                onJoined(m);
            } else if constexpr (std::is_same_v<M, LeftRoomMessage>) {
                if (_state != ConnectionState::leaving && _state != ConnectionState::inRoom) return;
                _room.reset();
                _state = ConnectionState::connectedToMaster;
                notify([](NetListener& l) { l.onLeftRoom(); });
            } else if constexpr (std::is_same_v<M, MemberEnteredMessage>) {
                onMemberEntered(m);
            } else if constexpr (std::is_same_v<M, MemberLeftMessage>) {
                onMemberLeft(m);
            } else if constexpr (std::is_same_v<M, RoomPropertiesChangedMessage>) {
                if (!_room) return;
                _room->properties.merge(m.changes);
                _room->serviceProperties.merge(m.changes);
                notify([&](NetListener& l) { l.onRoomPropertiesChanged(m.changes); });
            } else if constexpr (std::is_same_v<M, RoomFlagsChangedMessage>) {
                if (!_room) return;
                _room->open = m.open;
                _room->visible = m.visible;
            } else if constexpr (std::is_same_v<M, MemberChangedMessage>) {
                onMemberChanged(m);
            } else if constexpr (std::is_same_v<M, EventMessage>) {
                if (!_room) return;
                deliverEvent(NetEvent{m.code, std::move(m.content), m.sender});
            } else if constexpr (std::is_same_v<M, ViewRecordsMessage>) {
                if (_room) deliverRecords(m);
            } else if constexpr (std::is_same_v<M, RpcMessage>) {
                if (_room) deliverRpc(m.viewId, m.method, m.args, m.sender);
            } else if constexpr (std::is_same_v<M, RedirectMessage>) {
                onRedirect(m);
            } else if constexpr (std::is_same_v<M, RoomCodeMessage>) {
                if (_state == ConnectionState::joining) _arrivingCode = std::move(m);
            } else {
                static_assert(std::is_same_v<M, DisconnectMessage>);
                connectionLost(m.cause);
            }
        },
        message);
}

void NetClient::onWelcome(const WelcomeMessage& m) {
    if (_state != ConnectionState::connecting) return;
    _state = ConnectionState::connectedToMaster;
    clockSample(m.serverTimeMs, _helloSentAt);
    _nextClockSyncAt = _time() + _settings.clockSyncIntervalMs;
    if (_roomRequest && _roomRequest->hopping) {
        // Arrived at the node a redirect named: the room request goes on here, unseen by the game.
        _roomRequest->hopping = false;
        _state = ConnectionState::joining;
        resendRoomRequest();
        return;
    }
    notify([](NetListener& l) { l.onConnectedToMaster(); });
}

void NetClient::onRedirect(const RedirectMessage& m) {
    if (_state != ConnectionState::joining || !_roomRequest) {
        log::warn("net: redirect while {} ignored", toString(_state));
        return;
    }
    const Result<HostPort> to = parseHostPort(m.address);
    bool wellFormed = false;
    switch (m.operation) {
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
    _roomRequest->hopping = true;
    log::info("net: room request goes on at {}", m.address.substr(0, 64));
    // The old connection ends quietly; the game sees one room request that ends in a join or a failure.
    if (_transport) _transport->close();
    dropTransportEvents();
    _settings.host = to->host;
    _settings.port = to->port;
    _state = ConnectionState::connecting;
    _greeted = false;
    _clockSamples.clear();
    _clockOffsetMs = 0;
    _connectDeadline = _time() + _settings.connectTimeoutMs;
    if (_transport) _transport->open(_settings);
}

void NetClient::roomOperationFailed(Operation operation, const std::string& reason) {
    _roomRequest.reset();
    _arrivingCode.reset();
    if (_state == ConnectionState::joining) _state = ConnectionState::connectedToMaster;
    switch (operation) {
        case Operation::joinRandomRoom:
            notify([&](NetListener& l) { l.onJoinRandomFailed(reason); });
            break;
        case Operation::createRoom:
            notify([&](NetListener& l) { l.onCreateRoomFailed(reason); });
            break;
        case Operation::joinRoom:
            notify([&](NetListener& l) { l.onJoinRoomFailed(reason); });
            break;
        case Operation::joinOrCreateRoom:
            notify([&](NetListener& l) { l.onJoinOrCreateFailed(reason); });
            break;
        case Operation::createPrivateRoom:
            notify([&](NetListener& l) { l.onCreatePrivateRoomFailed(reason); });
            break;
        case Operation::joinByCode:
            notify([&](NetListener& l) { l.onJoinByCodeFailed(reason); });
            break;
        case Operation::setRoomProperties:
            break;
    }
}

std::string NetClient::nodeAddress() const {
    if (_offline || !connected()) return {};
    return formatHostPort(_settings.host, _settings.port);
}

void NetClient::onOperationFailed(const OperationFailedMessage& m) {
    if (m.operation == Operation::setRoomProperties) {
        restoreServiceProperties();
        notify([&](NetListener& l) { l.onSetRoomPropertiesFailed(m.reason); });
        return;
    }
    // A random join that a redirect turned into a join by name fails as the random join it was.
    const Operation asked = _roomRequest ? _roomRequest->asked : m.operation;
    roomOperationFailed(
        m.operation == Operation::joinRoom && asked == Operation::joinRandomRoom ? asked : m.operation,
        m.reason);
}

void NetClient::restoreServiceProperties() {
    // The service answers requests in order, so its word so far includes every write it took before
    // the refused one; writes of ours after it show again with their echoes.
    if (!_room || _room->properties == _room->serviceProperties) return;
    ValueTable changes;
    for (const auto& [key, value] : _room->properties) {
        const Value* held = _room->serviceProperties.find(key);
        if (!held)
            changes.set(key, Value());
        else if (!(*held == value))
            changes.set(key, *held);
    }
    for (const auto& [key, value] : _room->serviceProperties)
        if (!_room->properties.contains(key)) changes.set(key, value);
    _room->properties = _room->serviceProperties;
    notify([&](NetListener& l) { l.onRoomPropertiesChanged(changes); });
}

void NetClient::onJoined(JoinedMessage& m) {
    if (_state != ConnectionState::joining) {
        log::warn("net: joined room \"{}\" while {}; ignored", m.room.substr(0, 64), toString(_state));
        return;
    }
    NetRoom room;
    room.name = std::move(m.room);
    room.maxMembers = m.maxMembers;
    room.open = m.open;
    room.visible = m.visible;
    room.properties = std::move(m.properties);
    for (const MemberInfo& info : m.members)
        room.members.push_back(memberFrom(info, m.localActor));
    std::sort(room.members.begin(), room.members.end(),
              [](const NetMember& a, const NetMember& b) { return a.actorNumber < b.actorNumber; });
    room.masterActor = m.masterActor;
    room.localActor = m.localActor;
    if (_arrivingCode) {
        room.code = std::move(_arrivingCode->code);
        room.hostActor = _arrivingCode->hostActor;
        _arrivingCode.reset();
    }
    _room = JoinedRoom{std::move(room), {}};
    _room->serviceProperties = _room->properties;
    _roomRequest.reset();
    _state = ConnectionState::inRoom;
    _nextViewNumber = 1;
    _nextSerializeAt = 0;
    _sentRecords.clear();
    notify([](NetListener& l) { l.onJoinedRoom(); });
}

void NetClient::onMemberEntered(MemberEnteredMessage& m) {
    if (!_room || findMember(m.member.actor)) return;
    NetMember member = memberFrom(m.member, _room->localActor);
    auto& list = _room->members;
    auto at = std::upper_bound(list.begin(), list.end(), member.actorNumber,
                               [](int32_t actor, const NetMember& x) { return actor < x.actorNumber; });
    list.insert(at, member);
    _sentRecords.clear();  // the newcomer has heard nothing yet: the next records all go
    notify([&](NetListener& l) { l.onMemberEntered(member); });
}

void NetClient::onMemberLeft(const MemberLeftMessage& m) {
    if (!_room) return;
    auto& list = _room->members;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const NetMember& x) { return x.actorNumber == m.actor; });
    if (it == list.end()) return;
    const NetMember gone = std::move(*it);
    list.erase(it);
    const int32_t oldMaster = _room->masterActor;
    _room->masterActor = m.masterActor;
    log::info("net: actor {} left the room; the master client is actor {}", gone.actorNumber, m.masterActor);
    notify([&](NetListener& l) { l.onMemberLeft(gone); });
    endViewsOf(gone.actorNumber);
    if (m.masterActor != oldMaster) {
        if (const NetMember* master = masterClient()) {
            const NetMember copy = *master;
            notify([&](NetListener& l) { l.onMasterClientSwitched(copy); });
        }
    }
}

void NetClient::endViewsOf(int32_t actor) {
    // A snapshot with lifetime tokens: a handler may destroy or register views.
    std::vector<std::pair<NetView*, std::weak_ptr<int>>> leaving;
    for (NetView* view : _views)
        if (view->_ownerLeft && isValidViewId(view->viewId()) && view->ownerActor() == actor)
            leaving.emplace_back(view, view->_alive);
    for (auto& [view, alive] : leaving) {
        if (alive.expired() || view->_client != this || view->ownerActor() != actor) continue;
        const std::function<void()> handler = view->_ownerLeft;
        handler();
    }
}

void NetClient::onMemberChanged(MemberChangedMessage& m) {
    NetMember* member = findMember(m.actor);
    if (!member) return;
    if (m.nickname) member->nickname = *m.nickname;
    member->properties.merge(m.changes);
    const NetMember copy = *member;
    notify([&](NetListener& l) { l.onMemberPropertiesChanged(copy, m.changes); });
}

void NetClient::deliverEvent(const NetEvent& event) {
    notify([&](NetListener& l) { l.onEvent(event); });
}

void NetClient::send(const Request& request) {
    if (_offline || !_transport) return;
    _transport->send(request);
}

bool NetClient::requireRoom(std::string_view operation) const {
    if (inRoom()) return true;
    log::warn("net: {} ignored outside a room", operation);
    return false;
}

bool NetClient::requireMaster(std::string_view operation) const {
    if (isMasterClient()) return true;
    log::warn("net: {} is for the master client only", operation);
    return false;
}

}  // namespace zt::net
