#pragma once
// A bad network between game members and a room server, in user space on loopback (the kernel here has
// no traffic shaping): one UDP port and one TCP port that relay to the server's, each direction with its
// own conditions, every packet's fate drawn from one seed. Single-threaded: run() waits on every socket
// and on the next packet due, and returns when its time is up or `stop` is set.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "support/linksim/DatagramRelay.h"
#include "support/linksim/LinkConditions.h"
#include "support/linksim/StreamRelay.h"

namespace zt::linksim {

struct LinkSimulatorConfig {
    /// The server's ports on 127.0.0.1; 0 leaves that carrier out.
    uint16_t udpTarget = 0;
    uint16_t tcpTarget = 0;
    /// Member to server, and server to member.
    LinkConditions up, down;
    uint64_t seed = 1;
};

class LinkSimulator {
  public:
    explicit LinkSimulator(const LinkSimulatorConfig& config);

    /// Whether every carrier asked for listens; error() says why not.
    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    /// The ports members connect to instead of the server's (0 for a carrier left out).
    uint16_t udpPort() const { return _datagrams ? _datagrams->port() : 0; }
    uint16_t tcpPort() const { return _streams ? _streams->port() : 0; }

    /// Relays for at most `seconds`, or until `stop` is set.
    void run(double seconds, const std::atomic<bool>& stop);

    /// One line of what each direction of each carrier did.
    std::string summary() const;

    /// How long a stream takes to resend a lost segment under these conditions: about a round trip and
    /// a quarter, with room for the jitter, as the fast retransmit and the tail-loss probe that recover
    /// most of a real connection's losses (a full retransmission timeout, 200 ms at least, is rarer).
    static double retransmitMs(const LinkConditions& up, const LinkConditions& down);

  private:
    std::unique_ptr<DatagramRelay> _datagrams;
    std::unique_ptr<StreamRelay> _streams;
    std::string _error;
};

double steadyNowMs();

}  // namespace zt::linksim
