#include "server/hub/LocalRoom.h"

#include "server/hub/MemoryHub.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace zt::net {

namespace {

/// A room of one has nobody to protect from its member: no quota or size bound of the service applies
/// (only the nesting bound, which no message of the game comes near).
RoomCoreConfig unlimited() {
    constexpr double kNoEnd = std::numeric_limits<double>::infinity();
    RoomCoreConfig config;
    config.limits.maxBytes = config.limits.maxElements = config.limits.maxStringBytes = SIZE_MAX;
    RoomQuotas& q = config.quotas;
    q.maxMessageBytes = SIZE_MAX;
    q.messagesPerSecond = q.messageBurst = kNoEnd;
    q.bytesPerSecond = q.byteBurst = kNoEnd;
    q.cachedEventsPerMember = q.cachedEventsPerRoom = SIZE_MAX;
    q.cachedBytesPerMember = q.cachedBytesPerRoom = SIZE_MAX;
    q.maxRoomPropertiesBytes = q.maxMemberPropertiesBytes = SIZE_MAX;
    q.handshakeTimeoutMs = q.idleTimeoutMs = q.kickAfterMs = kNoEnd;
    return config;
}

/// The room request that enters the local room for what the game asked; nothing when `request` goes
/// as it is.
std::optional<Request> intoTheLocalRoom(const Request& request) {
    auto orLocal = [](const std::string& name) { return name.empty() ? std::string(kLocalRoomName) : name; };
    if (std::holds_alternative<JoinRandomRoomRequest>(request))
        return JoinOrCreateRoomRequest{kLocalRoomName, 0, {}, {}};
    if (const auto* join = std::get_if<JoinRoomRequest>(&request))
        return JoinOrCreateRoomRequest{orLocal(join->name), 0, {}, {}};
    if (const auto* create = std::get_if<CreateRoomRequest>(&request); create && create->name.empty()) {
        CreateRoomRequest named = *create;
        named.name = kLocalRoomName;
        return named;
    }
    if (const auto* made = std::get_if<CreatePrivateRoomRequest>(&request)) {
        // A private room offline is the local room, hidden and without a code: nobody could use one.
        CreateRoomRequest local;
        local.name = kLocalRoomName;
        local.maxMembers = made->maxMembers;
        local.visible = false;
        local.properties = made->properties;
        return local;
    }
    if (const auto* joinOrCreate = std::get_if<JoinOrCreateRoomRequest>(&request);
        joinOrCreate && joinOrCreate->name.empty()) {
        JoinOrCreateRoomRequest named = *joinOrCreate;
        named.name = kLocalRoomName;
        return named;
    }
    return std::nullopt;
}

class LocalRoomTransport final : public NetTransport {
  public:
    explicit LocalRoomTransport(TimeSource clock)
        : _hub(unlimited(), std::move(clock)), _link(_hub.makeTransport()) {}

    void open(const NetSettings& settings) override { _link->open(settings); }
    void close() override {
        _link->close();
        _answers.clear();
    }
    bool send(const Request& request) override {
        if (std::holds_alternative<JoinByCodeRequest>(request)) {
            // Another player's private room is on a server, and there is none.
            _answers.push_back(TransportEvent{
                TransportEvent::Kind::message,
                OperationFailedMessage{Operation::joinByCode, "offline: no server to find the room on"},
                DisconnectCause::none});
            return true;
        }
        if (std::optional<Request> room = intoTheLocalRoom(request)) return _link->send(*room);
        return _link->send(request);
    }
    void poll(std::vector<TransportEvent>& out) override {
        _link->poll(out);
        for (TransportEvent& answer : _answers)
            out.push_back(std::move(answer));
        _answers.clear();
    }
    bool answersAtOnce() const override { return true; }

  private:
    MemoryHub _hub;
    std::unique_ptr<NetTransport> _link;
    std::vector<TransportEvent> _answers;  ///< what this transport answers itself
};

}  // namespace

std::unique_ptr<NetTransport> makeLocalRoom(TimeSource clock) {
    return std::make_unique<LocalRoomTransport>(std::move(clock));
}

}  // namespace zt::net
