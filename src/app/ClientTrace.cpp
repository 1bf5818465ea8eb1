/*
 * Writes a member's view of the match to a text file: hits as RemoteHits reports them, fighters
 * and clocks whenever frame() is called.
 */
#include "app/ClientTrace.h"

#include <chrono>

#include "match/Character.h"
#include "match/NetworkView.h"
#include "match/OnlineDeathmatchManager.h"
#include "network/events/RemoteHits.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"

namespace zt::app {

ClientTrace::ClientTrace(const std::filesystem::path& file) : _out(std::fopen(file.c_str(), "w")) {
    if (!_out) return;
    // The hooks capture the FILE pointer by value, so they may only be called while the file is
    // open.
    RemoteHits::sent = [out = _out](int victim, int shooter, int damage) {
        std::fprintf(out, "h %.1f %d %d %d\n", monotonicMs(), victim, shooter, damage);
    };
    RemoteHits::arrived = [out = _out](int victim, int shooter, int damage, bool applied) {
        std::fprintf(out, "d %.1f %d %d %d %d\n", monotonicMs(), victim, shooter, damage, applied ? 1 : 0);
    };
}

ClientTrace::~ClientTrace() {
    if (!_out) return;
    // The hooks go before the file closes, or a later hit would write to a closed FILE.
    RemoteHits::sent = nullptr;
    RemoteHits::arrived = nullptr;
    std::fclose(_out);
}

double ClientTrace::monotonicMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ClientTrace::frame(const net::NetClient& net, const OnlineDeathmatchManager* match) {
    if (!_out || !match) return;
    const double now = monotonicMs();
    for (Character* c : World::findObjectsOfType<Character>()) {
        const auto* view = c->getComponent<NetworkView>();
        // A fighter without a NetworkView counts as this member's own.
        const bool own = !view || view->isMine();
        const glm::vec3 p = c->gameObject()->position();
        std::fprintf(_out, "f %.1f %d %d %.3f %.3f %.3f %d\n", now, c->id, own ? 1 : 0, p.x, p.y, p.z,
                     c->isDead ? 1 : 0);
    }
    // The post-increment writes the clocks at counts 0, 10, 20; calls without a match return
    // earlier and are not counted.
    if (_frames++ % 10 == 0) std::fprintf(_out, "c %.1f %.1f %.3f\n", now, net.serverTimeMs(), match->timer);
}

}  // namespace zt::app
