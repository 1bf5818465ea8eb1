// The client's side of private rooms: making one, joining one by its code (across a redirect to the
// node that holds it) and the master removing a member.
#include "platform/core/Log.h"
#include "platform/net/NetClient.h"
#include "platform/wire/RoomCode.h"

namespace zt::net {

bool NetClient::createPrivateRoom(RoomOptions options) {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: createPrivateRoom ignored while {}", toString(_state));
        return false;
    }
    _state = ConnectionState::joining;
    CreatePrivateRoomRequest request{options.maxMembers, std::move(options.properties)};
    _roomRequest = RoomRequest{Operation::createPrivateRoom};
    _roomRequest->createPrivate = request;
    send(request);
    return true;
}

bool NetClient::joinByCode(std::string_view typed) {
    if (_state != ConnectionState::connectedToMaster) {
        log::warn("net: joinByCode ignored while {}", toString(_state));
        return false;
    }
    const std::optional<std::string> code = room_code::normalise(typed);
    _state = ConnectionState::joining;
    _roomRequest = RoomRequest{Operation::joinByCode};
    if (!code) {
        // Answered as the service answers, from the queue, so the caller meets one path.
        queueLocal([this] { roomOperationFailed(Operation::joinByCode, std::string(kNoSuchCode)); });
        return true;
    }
    JoinByCodeRequest request{*code, {}};
    _roomRequest->joinCode = request;
    send(request);
    return true;
}

bool NetClient::removeMember(int32_t actor) {
    if (!requireRoom("removeMember") || !requireMaster("removeMember")) return false;
    if (actor == localActor() || !member(actor)) {
        log::warn("net: removeMember: actor {} is not another member of the room", actor);
        return false;
    }
    return send(RemoveMemberRequest{actor});
}

void NetClient::resendRoomRequest() {
    const RoomRequest& r = *_roomRequest;
    if (r.joinCode) {
        send(*r.joinCode);
    } else if (r.joinOrCreate) {
        send(*r.joinOrCreate);
    } else if (r.join) {
        send(*r.join);
    } else if (r.create) {
        send(*r.create);
    } else if (r.createPrivate) {
        send(*r.createPrivate);
    }
}

}  // namespace zt::net
