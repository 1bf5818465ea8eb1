/*
 * Carries one wish, to create or to join a private room, from the menu to the network client, even
 * when a connection has to be made first. playWithFriends() and joinByCode() record the wish and
 * call act(), which either sends it or starts connecting; onConnectedToMaster() then calls act()
 * again. The other callbacks turn results into the progress, failure and event texts, and bump the
 * revision that tells a screen to rebuild. Whether the room names a valid map separates waiting in
 * its lobby from playing.
 */
#include "network/lobby/FriendsRoom.h"

#include "match/BotSkill.h"
#include "network/contract/RoomKeys.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Log.h"
#include "platform/net/NetClient.h"
#include "platform/wire/RoomCode.h"

namespace zt {

namespace {
net::NetClient* netClient() {
    return ZintarLauncher::client();
}
}  // namespace

void FriendsRoom::onCreate() {
    instance = this;
}

void FriendsRoom::onEnable() {
    // Registered before the start code is used, so that this object is already listening when the
    // join it triggers is answered.
    if (net::NetClient* net = netClient()) net->addListener(*this);
    if (!codeAtStart.empty()) {
        // Asked for on the command line or in the page's address: as if typed once the lobby is up.
        joinByCode(std::exchange(codeAtStart, {}));
    }
}

void FriendsRoom::onDisable() {
    if (net::NetClient* net = netClient()) net->removeListener(*this);
}

void FriendsRoom::playWithFriends() {
    // There is a single wish, so a new request replaces one still waiting for a connection.
    _wish = Wish::create;
    _failure.clear();
    _progress = "Making a room for you and your friends...";
    changed();
    act();
}

void FriendsRoom::joinByCode(const std::string& typed) {
    _failure.clear();
    const std::optional<std::string> code = net::room_code::normalise(typed);
    if (!code) {
        // An unusable code also cancels an earlier wish; otherwise a connection completing later
        // would still carry that one out.
        _wish = Wish::none;
        _failure = "A room code is six letters and digits, like " + net::room_code::fromBits(0x2a5f1c3u);
        changed();
        return;
    }
    _wish = Wish::join;
    _wishedCode = *code;
    _progress = "Joining room " + *code + "...";
    changed();
    act();
}

void FriendsRoom::act() {
    net::NetClient* net = netClient();
    ZintarLauncher* launcher = ZintarLauncher::instance.get();
    if (!net || _wish == Wish::none) return;
    // Offline mode reports a connection too, so the state alone does not prove that a server is
    // there.
    if (net->state() == net::ConnectionState::connectedToMaster && !net->offlineMode()) {
        // The wish is taken before the request goes out, so a later onConnectedToMaster() cannot
        // send it twice.
        const Wish wish = std::exchange(_wish, Wish::none);
        if (wish == Wish::create) {
            // No map is set in these options. That absence is what makes inPrivateLobby() true and
            // keeps ZintarLauncher waiting after the join.
            net::RoomOptions options;
            options.maxMembers = launcher ? launcher->maxPlayersPerRoom : 8;
            // The maker's bot level, as in any room it makes; the map is named when it starts the match.
            options.properties.set(room_keys::botSkill, bot_skill::toValue(bot_skill::fromPrefs()));
            log::info("friends: making a private room");
            net->createPrivateRoom(options);
        } else {
            log::info("friends: joining the room of code {}", _wishedCode);
            net->joinByCode(_wishedCode);
        }
        return;
    }
    if (net->offlineMode() && !ZintarLauncher::offlineAfterFailure()) {
        // Offline by choice (--offline) or with no network at all: there is no service to ask.
        _wish = Wish::none;
        _progress.clear();
        _failure = "Offline: playing with friends needs the online service";
        changed();
        return;
    }
    if (net->offlineMode() || net->state() == net::ConnectionState::disconnected) {
        // The server was away: try it again; the wish goes on once connected.
        log::info("friends: connecting to the service first");
        // Offline mode is ended before connecting, the same order as in
        // ZintarLauncher::joinRoom(). _wish stays set, since it is all that act() has to go on
        // when it is called again.
        net->offlineMode(false);
        if (launcher) launcher->connect();
    }
    // Connecting or in some other step: onConnectedToMaster comes back here.
}

void FriendsRoom::start() {
    net::NetClient* net = netClient();
    // Once the room names a map, inPrivateLobby() turns false, so pressing start again does not
    // pick a second map.
    if (!net || !inPrivateLobby() || !net->isMasterClient()) return;
    const int map = ZintarLauncher::pickMap();
    log::info("friends: starting the match of room {} on map {}", code(), map);
    // Writing this property is the whole start: ZintarLauncher::onRoomPropertiesChanged() sees it
    // on a waiting member and loads the map.
    net->setRoomProperties(net::ValueTable{{room_keys::sceneIndex, net::Value(static_cast<int32_t>(map))}});
}

void FriendsRoom::remove(int32_t actor) {
    net::NetClient* net = netClient();
    if (net && net->room() && !net->room()->code.empty()) net->removeMember(actor);
}

void FriendsRoom::leave() {
    net::NetClient* net = netClient();
    if (net && net->inRoom()) net->leaveRoom();
}

bool FriendsRoom::inPrivateLobby() const {
    const net::NetClient* net = netClient();
    const net::NetRoom* room = net ? net->room() : nullptr;
    // roomMap() also returns nothing for a value that is not one of the game's maps, so such a
    // room still counts as waiting.
    return room && !room->code.empty() && !ZintarLauncher::roomMap(room->properties);
}

std::string FriendsRoom::code() const {
    const net::NetClient* net = netClient();
    const net::NetRoom* room = net ? net->room() : nullptr;
    return room ? room->code : std::string();
}

std::string FriendsRoom::link() const {
    const std::string roomCode = code();
    if (roomCode.empty() || pageAddress.empty()) return {};
    // An address that already has a query is extended with '&': "zintar.html" gives
    // "zintar.html?room=ABC234", while "zintar.html?x=1" gives "zintar.html?x=1&room=ABC234".
    const char joiner = pageAddress.find('?') == std::string::npos ? '?' : '&';
    return pageAddress + joiner + "room=" + roomCode;
}

std::string FriendsRoom::readable(const std::string& reason) {
    if (reason.empty()) return reason;
    std::string out = reason;
    // Only an ASCII lower-case first letter is raised, so "no room" becomes "No room", while a
    // digit, a capital or the first byte of a multi-byte character stays as it is.
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

void FriendsRoom::line(std::string text) {
    // Logged first, because the next statement moves the text away.
    log::info("friends: {}", text);
    _lines.push_back(std::move(text));
    // The oldest line goes first: with kLines at 4, a fifth line pushes out the first.
    while (_lines.size() > kLines)
        _lines.pop_front();
    changed();
}

void FriendsRoom::onConnectedToMaster() {
    act();
}

void FriendsRoom::onDisconnected(net::DisconnectCause cause) {
    // A wish is still set here only if its request was never sent, so this message means that the
    // connection itself failed.
    if (_wish != Wish::none) {
        _wish = Wish::none;
        _failure = "The online service cannot be reached";
    }
    // Comes after the general message so that a removal by the host replaces it.
    if (cause == net::DisconnectCause::removedByHost) _failure = "The host removed you from the room";
    _progress.clear();
    _lines.clear();
    changed();
}

void FriendsRoom::onJoinedRoom() {
    const net::NetClient* net = netClient();
    const net::NetRoom* room = net ? net->room() : nullptr;
    _progress.clear();
    // Emptied before line() adds the greeting, so a new room does not start with lines from the
    // last one.
    _lines.clear();
    // Ordinary rooms arrive through this callback too; they have no code and get no greeting.
    if (room && !room->code.empty()) {
        log::info("friends: in the private room of code {}", room->code);
        line(net->isMasterClient() ? "Room " + room->code + " is yours: share its code"
                                   : "You joined room " + room->code);
    }
    // Needed for rooms without a code, where line() has not bumped the revision; after a greeting
    // the extra bump does no harm.
    changed();
}

void FriendsRoom::onLeftRoom() {
    // _failure is left alone, so a reason already set for the menu survives leaving the room.
    _lines.clear();
    changed();
}

void FriendsRoom::onMemberEntered(const net::NetMember& member) {
    // The code test keeps arrivals in ordinary rooms out of the list; the two callbacks below do
    // the same.
    if (!code().empty()) line(member.nickname + " joined");
}

void FriendsRoom::onMemberLeft(const net::NetMember& member) {
    if (!code().empty()) line(member.nickname + " left");
}

void FriendsRoom::onMasterClientSwitched(const net::NetMember& newMaster) {
    if (!code().empty())
        line(newMaster.isLocal ? "You are the host now: you start the match"
                               : newMaster.nickname + " is the host now");
}

void FriendsRoom::onMemberPropertiesChanged(const net::NetMember&, const net::ValueTable&) {
    changed();  // a nickname changed: the list shows it
}

void FriendsRoom::onCreatePrivateRoomFailed(const std::string& reason) {
    log::warn("friends: no private room ({})", reason);
    // act() has already used up the wish, so a refused request is not repeated by itself; the
    // player has to ask again.
    _progress.clear();
    _failure = readable(reason);
    changed();
}

void FriendsRoom::onJoinByCodeFailed(const std::string& reason) {
    log::warn("friends: cannot join by code: {}", reason);
    _progress.clear();
    _failure = readable(reason);
    changed();
}

}  // namespace zt
