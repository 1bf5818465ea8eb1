#pragma once
// One server node's part in a pool that shares a room directory: it answers its room core's placement
// questions from the directory (a random join takes the oldest open, visible room with space on any
// node; a creation goes to the node with the fewest members), publishes its own rooms as they change
// and all of them at every heartbeat, and keeps the figures an operator watches.
//
// When the directory cannot be reached, the node decides as a node alone would (its own rooms only),
// so running matches and new members on this node go on; the next heartbeat that gets through makes
// the directory whole again.
//
// Like the room core it has no clock or thread: time comes with each call. Only the time a directory
// call takes is measured, by `stopwatch`, for the latency figures.
#include "platform/wire/NetTypes.h"
#include "server/core/RoomPlacement.h"
#include "server/directory/RoomDirectory.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zt::net {

struct DirectoryNodeConfig {
    std::string node;     ///< unique in the pool, e.g. "HOST:PORT" or a host name and a number
    std::string address;  ///< HOST:PORT where clients reach this node
    /// Milliseconds between two full publications. [Limits: > 0]
    double heartbeatMs = 1000;
    /// Milliseconds this node and its rooms stay listed after its last publication; a dead node leaves
    /// the directory this long after its last heartbeat. [Limits: > heartbeatMs]
    double ttlMs = 3000;
    /// Milliseconds a claimed place waits for its member to arrive. [Limits: > 0]
    double claimTtlMs = 10000;
    /// Seeds the tickets of claimed places.
    uint64_t seed = 1;
    /// Measures directory calls; defaults to the process's steady clock.
    TimeSource stopwatch;
    /// HOST:PORT where WebSocket members (browsers) reach this node; empty: it takes none, and none
    /// are sent here.
    std::string webSocketAddress;
};

/// Figures for the metrics page.
struct DirectoryFigures {
    bool reachable = false;       ///< the last directory call got through
    uint32_t nodesSeen = 0;       ///< alive nodes, this one included, at the last heartbeat
    uint32_t roomsListed = 0;     ///< rooms of all alive nodes at the last heartbeat
    uint64_t lookups = 0;         ///< placement questions asked of the directory
    uint64_t failures = 0;        ///< directory calls that did not get through
    uint64_t redirects = 0;       ///< members sent to another node
    double lookupsPerSecond = 0;  ///< over the last heartbeat interval
    /// Lookup latency: counts per bucket, bucket i holding calls up to kLatencyBucketsMs[i] (the last
    /// one everything slower), and their sum.
    static constexpr std::array<double, 8> kLatencyBucketsMs = {0.1, 0.25, 0.5, 1, 2.5, 5, 10, 50};
    std::array<uint64_t, kLatencyBucketsMs.size() + 1> latencyCounts{};
    double latencySumMs = 0;

    /// The upper bound of the bucket holding quantile `q` (0 to 1) of the lookups, in milliseconds;
    /// infinity when it falls among the slowest; 0 before the first lookup.
    double latencyAtMostMs(double q) const;
};

class DirectoryNode final : public RoomPlacement {
  public:
    /// `directory` is not owned and must outlive the node.
    DirectoryNode(RoomDirectory& directory, DirectoryNodeConfig config);

    PlacementAnswer joinRandom(const std::string& appKey, Carrier carrier, double nowMs) override;
    PlacementAnswer joinNamed(const std::string& appKey, Carrier carrier, const std::string& room,
                              const std::string& ticket, double nowMs) override;
    PlacementAnswer create(const std::string& appKey, Carrier carrier, const std::string& name,
                           const std::string& ticket, uint32_t maxMembers, double nowMs) override;
    PlacementAnswer joinOrCreate(const std::string& appKey, Carrier carrier, const std::string& room,
                                 const std::string& ticket, uint32_t maxMembers, double nowMs) override;
    void roomChanged(const RoomListing& room, const std::string& arrivedTicket, double nowMs) override;
    void roomRemoved(const std::string& appKey, const std::string& room, double nowMs) override;

    /// From the server loop, as often as it turns: publishes what changed, and everything at each
    /// heartbeat (the first call publishes at once).
    void tick(double nowMs);
    /// On a clean stop: this node and its rooms leave the directory at once.
    void withdraw(double nowMs);

    /// Where clients reach this node, when it is known only once the node listens (a port picked by
    /// the system). Before the first tick; an empty node id becomes this address.
    void address(std::string hostPort);
    /// Where WebSocket members reach this node (empty: nowhere), known as late as the address.
    void webSocketAddress(std::string hostPort) { _config.webSocketAddress = std::move(hostPort); }

    const DirectoryFigures& figures() const { return _figures; }
    const DirectoryNodeConfig& config() const { return _config; }

  private:
    using RoomKey = std::pair<std::string, std::string>;
    struct Local {
        RoomListing listing;
        uint64_t order = 0;  ///< creation order on this node
    };

    std::string newTicket();
    std::string newRoomName();
    /// Join or make `at.room` here (local) or there (remote), with the claim under `ticket`.
    PlacementAnswer placed(const Placement& at, const std::string& ticket, Carrier carrier);
    /// Runs one directory call, timing it and counting its outcome.
    template <typename F>
    auto timed(bool lookup, F&& call);
    void publish(bool full, double nowMs);
    uint32_t load() const;

    RoomDirectory& _directory;
    DirectoryNodeConfig _config;
    std::map<RoomKey, Local> _rooms;
    uint64_t _nextOrder = 1;
    std::map<RoomKey, RoomListing> _changed;
    std::vector<RoomListing> _removed;
    std::vector<SeatRelease> _released;
    bool _published = false;
    bool _outageReported = false;
    double _nextHeartbeat = 0;
    uint64_t _ticketState;
    DirectoryFigures _figures;
    uint64_t _lookupsAtHeartbeat = 0;
    double _lastHeartbeat = 0;
};

}  // namespace zt::net
