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
// Like the room core it has no clock: time comes with each call. With `ownThread` (the server), the
// directory's calls run on a thread of their own: a placement question is answered `pending` and its
// answer comes a few turns later through takeAnswers(), publications go out in the background, and a
// directory that hangs holds up none of the loop's turns. A question the directory has not answered
// within `answerWithinMs` is answered from what the node knows itself: its own rooms (as while the
// directory is unreachable), or for a join by name of a room it does not host, a refusal that says the
// directory cannot be reached. Without `ownThread` every call runs at once on the caller's thread.
#include "platform/wire/NetTypes.h"
#include "server/core/RoomPlacement.h"
#include "server/directory/DirectoryCalls.h"
#include "server/directory/RoomDirectory.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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
    /// Directory calls on a thread of their own, never on the caller's (the server's loop).
    bool ownThread = false;
    /// Milliseconds a placement question waits for the directory before this node answers it alone.
    /// [Limits: > 0]
    double answerWithinMs = 500;
    /// HOST:PORT where WebSocket members (browsers) reach this node; empty: it takes none, and none
    /// are sent here.
    std::string webSocketAddress;
};

/// Figures for the metrics page.
struct DirectoryFigures {
    bool reachable = false;         ///< the last directory call got through
    uint32_t nodesSeen = 0;         ///< alive nodes, this one included, at the last heartbeat
    uint32_t roomsListed = 0;       ///< rooms of all alive nodes at the last heartbeat
    uint64_t lookups = 0;           ///< placement questions asked of the directory
    uint64_t failures = 0;          ///< directory calls that did not get through
    uint64_t redirects = 0;         ///< members sent to another node
    uint64_t unanswered = 0;        ///< questions answered here because the directory did not in time
    uint64_t skippedPublishes = 0;  ///< heartbeats that found the last publication still under way
    double lookupsPerSecond = 0;    ///< over the last heartbeat interval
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
    PlacementAnswer claimCode(const std::string& appKey, const std::vector<std::string>& codes,
                              double nowMs) override;
    PlacementAnswer joinByCode(const std::string& appKey, Carrier carrier, const std::string& code,
                               double nowMs) override;
    void roomChanged(const RoomListing& room, const std::string& arrivedTicket, double nowMs) override;
    void roomRemoved(const std::string& appKey, const std::string& room, double nowMs) override;
    std::vector<PlacementAnswer> takeAnswers() override;

    /// From the server loop, as often as it turns: collects what the directory answered, answers the
    /// questions it left waiting too long, publishes what changed, and everything at each heartbeat
    /// (the first call publishes at once).
    void tick(double nowMs);
    /// On a clean stop: this node and its rooms leave the directory at once (waiting for it at most
    /// `waitMs`).
    void withdraw(double nowMs, double waitMs = 1000);
    /// Placement questions waiting for the directory.
    std::size_t waiting() const { return _questions.size(); }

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

    /// How one directory call went, for the figures.
    struct CallOutcome {
        bool lookup = false;
        bool ok = false;
        std::string error;
        double ms = 0;
    };
    /// The calls of one question or chore, made on the calls' thread, and the answer they lead to.
    class Session;
    struct Outcome {
        PlacementAnswer answer;
        std::vector<CallOutcome> calls;
    };
    using Plan = std::function<PlacementAnswer(Session&)>;
    struct Question {
        uint64_t id = 0;
        std::shared_ptr<DirectoryCall> call;
        std::shared_ptr<Outcome> outcome;
        PlacementAnswer fallback;  ///< the answer when the directory does not give one in time
        double deadlineMs = 0;
    };
    /// Background work whose outcome the loop reads once it is done.
    struct Chore {
        std::shared_ptr<DirectoryCall> call;
        std::shared_ptr<Outcome> outcome;
        std::function<void(const Outcome&)> then;
    };

    std::string newTicket();
    std::string newRoomName();
    /// Answers with `plan`'s outcome now (inline calls), or `pending` until the directory gives it;
    /// `fallback` when it cannot be asked or does not answer within answerWithinMs.
    PlacementAnswer ask(Plan plan, PlacementAnswer fallback, double nowMs);
    /// The answer of a finished plan, counted in the figures.
    PlacementAnswer settle(const Outcome& outcome);
    /// The answer given without the directory, counted in the figures.
    PlacementAnswer unanswered(PlacementAnswer fallback);
    void account(const CallOutcome& call);
    /// Starts background work; false when the calls' queue is full.
    bool chore(std::function<void(Session&)> work, std::function<void(const Outcome&)> then);
    void finishChores();
    void publish(bool full, double nowMs);
    uint32_t load() const;

    DirectoryNodeConfig _config;
    DirectoryCalls _calls;
    std::deque<Question> _questions;
    std::vector<PlacementAnswer> _answers;
    std::vector<Chore> _chores;
    /// Calls of questions that ran out of time, still with the calls' thread: the first of them to
    /// finish says the directory moves again.
    std::vector<std::shared_ptr<DirectoryCall>> _overdue;
    uint64_t _nextQuestion = 1;
    /// A question ran out of time and the directory has finished nothing since: later questions are
    /// answered here at once.
    bool _stalled = false;
    bool _publishing = false;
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
