#pragma once
// A room core of a given configuration driven as a transport would drive it: requests in as bytes at a
// clock the test moves, every message out decoded again and filed by receiver.
#include "server/core/RoomCore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace zt::net::test {

class CoreHarness {
  public:
    explicit CoreHarness(RoomCoreConfig config = {}) : core(std::move(config)) {}

    RoomCore core;
    std::map<PeerId, std::vector<ServerMessage>> inbox;
    std::set<PeerId> closed;
    double now = 1000;

    void connect(PeerId peer, std::string nickname = {}) {
        core.peerConnected(peer, now);
        send(peer, HelloRequest{kProtocolVersion, "zintar", "1", std::move(nickname)});
        inbox[peer].clear();
    }
    void send(PeerId peer, const Request& request) { sendBytes(peer, encodeRequest(request)); }
    void sendBytes(PeerId peer, const Bytes& bytes) {
        core.receive(peer, bytes, now);
        flush();
    }
    void flush() {
        for (Outgoing& out : core.takeOutgoing()) {
            const Bytes bytes = encodeServerMessage(out.message);
            for (PeerId peer : out.to) {
                Result<ServerMessage> m = decodeServerMessage(bytes);
                ASSERT_TRUE(m.ok()) << m.error();
                inbox[peer].push_back(m.value());
                if (out.closeAfter) closed.insert(peer);
            }
        }
    }
    template <typename M>
    std::vector<M> takeOf(PeerId peer) {
        std::vector<M> out;
        for (ServerMessage& m : std::exchange(inbox[peer], {}))
            if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
        return out;
    }
    /// `peers[0]` creates a room (with `properties`), the others join it; inboxes are emptied.
    void room(const std::vector<PeerId>& peers, ValueTable properties = {}) {
        for (PeerId p : peers)
            connect(p);
        send(peers[0], CreateRoomRequest{"", 8, true, true, std::move(properties)});
        for (std::size_t i = 1; i < peers.size(); ++i)
            send(peers[i], JoinRandomRoomRequest{});
        for (PeerId p : peers)
            inbox[p].clear();
    }
    /// The cause of the last disconnect message `peer` got, or none.
    DisconnectCause disconnectCause(PeerId peer) {
        DisconnectCause cause = DisconnectCause::none;
        for (const ServerMessage& m : inbox[peer])
            if (auto* d = std::get_if<DisconnectMessage>(&m)) cause = d->cause;
        return cause;
    }
};

}  // namespace zt::net::test
