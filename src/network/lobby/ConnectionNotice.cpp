/*
 * Keeps at most one pending message about a lost connection and decides each frame whether its
 * plate may be seen. onDisconnected() turns a cause into text and post() stores it; nothing is
 * displayed until onFrame() finds the lobby active, starts the clock and later clears the text. A
 * non-empty _message is the whole "notice pending" state, which also holds back interstitials.
 */
#include "network/lobby/ConnectionNotice.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"

namespace zt {

namespace {

constexpr int kLobbyBuildIndex = 0;

net::NetClient* netClient() {
    return Engine::exists() ? Engine::current().subsystem<net::NetClient>() : nullptr;
}

bool lobbyShowing() {
    return World::exists() && World::current().activeScene().buildIndex() == kLobbyBuildIndex;
}

}  // namespace

std::string ConnectionNotice::textFor(net::DisconnectCause cause) {
    using C = net::DisconnectCause;
    switch (cause) {
        case C::serverShutdown:
            return "The server shut down: playing offline";
        case C::timeout:
        case C::idleTimeout:
        case C::transportError:
            return "Connection lost";
        case C::kickedByMaster:
            return "Kicked: room full";
        case C::serverFull:
            return "The server is full: playing offline";
        case C::versionMismatch:
        case C::protocolMismatch:
            return "The server runs another version of the game: playing offline";
        case C::overLimit:
            return "Disconnected by the server: too many messages";
        case C::removedByHost:
            return "The host removed you from the room";
        case C::none:
        case C::clientDisconnect:
        case C::connectFailed:
        case C::noTransport:
            return {};
    }
    // The switch has no default, so compilers that check enum switches can report a new cause;
    // this return serves values outside the enumerators.
    return {};
}

bool ConnectionNotice::serverGone(net::DisconnectCause cause) {
    return cause == net::DisconnectCause::serverShutdown;
}

bool ConnectionNotice::holdingInterstitial() {
    const ConnectionNotice* notice = instance.get();
    return notice && notice->holdsInterstitial();
}

void ConnectionNotice::onCreate() {
    // A later copy leaves before _live is set, so onEnable() never registers it as a second
    // listener.
    if (instance) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    _live = true;
    GameObject::dontDestroyOnLoad(gameObject());
    show(false);
}

void ConnectionNotice::onEnable() {
    if (!_live) return;
    if (net::NetClient* net = netClient()) net->addListener(*this);
}

void ConnectionNotice::onDisable() {
    if (net::NetClient* net = netClient()) net->removeListener(*this);
}

void ConnectionNotice::onDisconnected(net::DisconnectCause cause) {
    // A cause without text leaves an earlier pending notice untouched.
    if (std::string message = textFor(cause); !message.empty()) post(std::move(message));
}

void ConnectionNotice::post(std::string message) {
    log::info("notice: {}", message);
    _message = std::move(message);
    // Resetting the clock gives a replacement its full time, even if the previous notice was
    // nearly over.
    _shownAt = -1;
    if (ui::Text* t = text.get()) t->text(_message);
}

void ConnectionNotice::onFrame() {
    if (_message.empty()) return;
    // A match scene, or the load between two scenes: the notice waits for the lobby.
    if (!lobbyShowing()) {
        // _shownAt keeps its value here. A notice first shown at 100 s whose lobby closes at 102 s
        // is dropped, not shown again, if the lobby returns at 110 s.
        show(false);
        return;
    }
    const double now = Time::current().realtimeSinceStartup();
    if (_shownAt < 0) _shownAt = now;
    if (now - _shownAt >= showSeconds) {
        _message.clear();
        show(false);
        return;
    }
    show(true);
}

void ConnectionNotice::show(bool visible) {
    // onFrame() calls this every frame, so the state is compared first and setActive() runs only
    // on a real change.
    if (GameObject* p = plate.get(); p && p->activeSelf() != visible) p->setActive(visible);
}

}  // namespace zt
