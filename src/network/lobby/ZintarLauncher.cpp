#include "network/lobby/ZintarLauncher.h"

#include <algorithm>

#include "match/BotSkill.h"
#include "match/GameConstants.h"
#include "match/MatchInterfaces.h"
#include "match/VariousPrefabs.h"
#include "network/contract/RoomKeys.h"
#include "network/lobby/ConnectionNotice.h"
#include "network/lobby/MainMenuManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"

namespace zt {

net::NetClient* ZintarLauncher::client() {
    return Engine::exists() ? Engine::current().subsystem<net::NetClient>() : nullptr;
}

void ZintarLauncher::onCreate() {
    instance = this;
}

void ZintarLauncher::onEnable() {
    net::NetClient* net = client();
    if (!net) {
        log::error("launcher: the game has no network client; play is not possible");
        return;
    }
    net->addListener(*this);
    if (!_firstEnable) return;
    _firstEnable = false;
    if (net->connected()) {
        // Started offline (--offline, the page's ?offline), the service reported its connection before
        // this lobby listened: the log still says which mode the lobby is in, as the other starts do.
        if (net->offlineMode())
            log::info("launcher: offline mode is ready (no server: a local room with bots)");
        if (MainMenuManager* menu = MainMenuManager::instance.get()) menu->gameConnected();
        // Back from a match: the service still counts as connected, but in offline mode there is no
        // server to be online with.
        status(net->offlineMode() ? "Offline mode" : "Online");
    } else if (ConnectionNotice::serverGone(net->lastDisconnectCause())) {
        // Back from a match whose server shut down: asking it again now would only keep the player
        // waiting. Offline at once, as the notice says; Play tries the server again.
        net->offlineMode(true);
    } else {
        connect();
        status("Connecting to online service...");
    }
}

void ZintarLauncher::onDisable() {
    if (net::NetClient* net = client()) net->removeListener(*this);
}

void ZintarLauncher::status(const std::string& text) {
    if (!statusText) return;
    if (ui::Text* line = statusText()) line->text(text);
}

void ZintarLauncher::connect() {
    net::NetClient* net = client();
    if (!net) return;
    net->gameVersion(gameVersion);
    net->connect(connectionSettings);
}

// True when the client is offline because a connection failed, outside a room. Only then does Play
// try the server again; offline play that was chosen, or that has no transport, goes straight to a
// local room.
bool ZintarLauncher::offlineAfterFailure() {
    const net::NetClient* net = client();
    if (!net || !net->offlineMode() || net->inRoom()) return false;
    switch (net->lastDisconnectCause()) {
        case net::DisconnectCause::none:         // offline by choice (--offline)
        case net::DisconnectCause::noTransport:  // no network in this build or run
        case net::DisconnectCause::clientDisconnect:
            return false;
        default:
            return true;
    }
}

void ZintarLauncher::joinRoom() {
    net::NetClient* net = client();
    if (!net) return;
    if (offlineAfterFailure()) {
        log::info("launcher: trying the server again");
        _playAfterRetry = true;
        net->offlineMode(false);
        connect();
        status("Connecting to online service...");
        return;
    }
    play(*net);
}

void ZintarLauncher::setNickname(const ui::Text* nickname) {
    if (nickname) setNickname(nickname->text());
}

void ZintarLauncher::setNickname(const std::string& nickname) {
    if (net::NetClient* net = client()) net->nickname(nickname);
    Prefs::global().setString(nicknameKey, nickname);
    // The menu only updates its label in reply, so the two classes calling each other does not
    // loop.
    if (MainMenuManager* menu = MainMenuManager::instance.get()) menu->nicknameChanged(nickname);
}

void ZintarLauncher::LoadArena(int sceneIndex) {
    if (net::NetClient* net = client()) net->loadScene(sceneIndex);
}

void ZintarLauncher::onConnectedToMaster() {
    // Switching to offline mode reports a connection too; the log and the status line say which it is.
    net::NetClient* net = client();
    if (net && net->offlineMode()) {
        log::info("launcher: offline mode is ready (no server: a local room with bots)");
        status("Offline mode");
    } else {
        log::info("launcher: connected to the master server");
        status("Online");
    }
    if (MainMenuManager* menu = MainMenuManager::instance.get()) menu->gameConnected();
    // A retry that reached the server goes on to the room Play asked for.
    if (_playAfterRetry && net && !net->offlineMode()) {
        _playAfterRetry = false;
        play(*net);
    }
}

void ZintarLauncher::onDisconnected(net::DisconnectCause cause) {
    log::warn("launcher: disconnected ({}); switching to offline mode", net::toString(cause));
    net::NetClient* net = client();
    if (net) net->offlineMode(true);
    status("Offline mode");
    // Play was pressed: the failed retry still gives the player a match, a local one.
    if (_playAfterRetry && net) {
        _playAfterRetry = false;
        play(*net);
    }
}

void ZintarLauncher::play(net::NetClient& net) {
    net::RoomOptions options;
    options.maxMembers = maxPlayersPerRoom;
    // A room made for this member names its map at once, so that no joiner ever finds a room without one.
    options.properties.set(room_keys::sceneIndex, net::Value(static_cast<int32_t>(pickMap())));
    // So does the bots' level: every member plays the maker's choice.
    options.properties.set(room_keys::botSkill, bot_skill::toValue(bot_skill::fromPrefs()));
    log::info("launcher: joining an open room, or making one");
    net.joinOrCreateRoom(options);
}

void ZintarLauncher::onJoinOrCreateFailed(const std::string& reason) {
    // Nothing to join and nothing could be made: the menu stays, and Play asks again.
    log::warn("launcher: no room to join or make ({})", reason);
}

int ZintarLauncher::pickMap() {
    const auto& maps = GameConstants::mapBuildIndices;
    const int i = Random::global().range(0, static_cast<int>(maps.size()));
    return maps[static_cast<std::size_t>(i)];
}

std::optional<int> ZintarLauncher::roomMap(const net::ValueTable& properties) {
    const net::Value* property = properties.find(room_keys::sceneIndex);
    const int32_t* stored = property ? property->as<int32_t>() : nullptr;
    if (!stored) return std::nullopt;
    const auto& maps = GameConstants::mapBuildIndices;
    if (std::find(maps.begin(), maps.end(), *stored) == maps.end()) return std::nullopt;
    return *stored;
}

void ZintarLauncher::onJoinedRoom() {
    net::NetClient* net = client();
    if (!net) return;
    log::info("launcher: joined a room");
    ++_joins;
    if (const net::NetRoom* room = net->room(); room && !room->code.empty() && !roomMap(room->properties)) {
        // A private room before its match: everyone waits in its lobby, with no time limit, until the
        // host starts the match by naming the map.
        log::info("launcher: in private room {}; the match starts when its host starts it", room->code);
        _waitingForMap = true;
        return;
    }
    if (net->isMasterClient()) {
        // A room this member created names its map already; a room without one (offline) gets one now.
        std::optional<int> sceneIndex = roomMap(net->roomProperties());
        if (!sceneIndex) {
            sceneIndex = pickMap();
            net->setRoomProperties(
                net::ValueTable{{room_keys::sceneIndex, net::Value(static_cast<int32_t>(*sceneIndex))}});
        }
        if (!net->roomProperties().contains(room_keys::botSkill))
            net->setRoomProperties(
                net::ValueTable{{room_keys::botSkill, bot_skill::toValue(bot_skill::fromPrefs())}});
        goToMap(*sceneIndex);
        return;
    }
    if (const std::optional<int> sceneIndex = roomMap(net->roomProperties())) {
        log::info("get scene index {}", *sceneIndex);
        goToMap(*sceneIndex);
        return;
    }
    log::warn("launcher: the room names no map (\"{}\" is missing or not a map); waiting {} s for it",
              room_keys::sceneIndex, mapWaitSeconds);
    _waitingForMap = true;
    startRoutine(waitForMap(_joins));
}

void ZintarLauncher::onRoomPropertiesChanged(const net::ValueTable& changes) {
    if (!_waitingForMap || !changes.contains(room_keys::sceneIndex)) return;
    net::NetClient* net = client();
    const std::optional<int> sceneIndex = net ? roomMap(net->roomProperties()) : std::nullopt;
    if (!sceneIndex) return;
    _waitingForMap = false;
    log::info("get scene index {}", *sceneIndex);
    goToMap(*sceneIndex);
}

Routine ZintarLauncher::waitForMap(uint64_t join) {
    co_await waitRealSeconds(mapWaitSeconds);
    // The flag alone is not enough: if the member leaves room 1 while waiting and then waits in
    // room 2, the first timer wakes with `join` 1 against `_joins` 2 and must not end the second
    // wait.
    if (!_waitingForMap || join != _joins) co_return;
    _waitingForMap = false;
    log::warn("launcher: the room named no map within {} s; leaving it", mapWaitSeconds);
    if (net::NetClient* net = client(); net && net->inRoom()) net->leaveRoom();
    status("That room had no map; back in the lobby");
}

void ZintarLauncher::onLeftRoom() {
    _waitingForMap = false;
    // What arrived for a room this member never played in is not for the next one.
    if (VariousPrefabs* prefabs = VariousPrefabs::instance.get()) prefabs->outOfGameCache.clear();
}

void ZintarLauncher::goToMap(int sceneIndex) {
    // The tween may run `load` later, so it holds a handle rather than `this`; if the launcher is
    // gone by then, nothing is loaded.
    Handle<ZintarLauncher> self(this);
    auto load = [self, sceneIndex] {
        if (ZintarLauncher* launcher = self.get()) launcher->LoadArena(sceneIndex);
    };
    VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    GameObject* overlay = prefabs ? prefabs->changeSceneCanvas.get() : nullptr;
    Tweenable* tween = overlay ? overlay->getComponentInChildren<Tweenable>(true) : nullptr;
    if (tween)
        tween->startTween(load, false);
    else
        load();  // no overlay to close: load at once
}

void ZintarLauncher::onEvent(const net::NetEvent& event) {
    // Events that arrive while the launcher is listening are kept in order of arrival, and
    // onLeftRoom empties the list.
    if (VariousPrefabs* prefabs = VariousPrefabs::instance.get()) prefabs->outOfGameCache.push_back(event);
}

}  // namespace zt
