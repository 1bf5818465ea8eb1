#pragma once
// The team score in the room property "score": an array with one int per team (index = team number).
//
// Several members add to it: whoever owns a fighter that dies adds one for the shooter's team. A plain
// read-increment-write loses a point whenever two members write from the same value, so this writer
// makes every write conditional on the value it read (the room's expected-value check) and, when the
// check fails, adds its point again on top of the newer value (a point the room's rules refuse for
// another reason is dropped: it would be refused again, and hold back every later point). Every write carries
// exactly one point (the room refuses anything else), so the score passes through every value on its way and
// the kill target is met exactly; one write is in flight at a time, and points scored meanwhile wait their
// turn.
//
// Knowing when a conditional write has succeeded: the room reports a refused write to its sender only,
// and an accepted one as an ordinary change that could also have come from another member writing the
// same value. So each write is followed by a change of this member's own property "scoreAck"; the
// room answers requests in order, so by the time that change comes back, a refusal of the write would
// have arrived before it.
#include <cstdint>
#include <vector>

#include "platform/net/NetClient.h"

namespace zt {

class TeamScoreWriter : public net::NetListener {
  public:
    /// Listens to `client` for as long as it lives.
    TeamScoreWriter(net::NetClient& client, int numOfTeams);
    ~TeamScoreWriter() override;

    /// The room's "score" as `numOfTeams` ints; missing or malformed entries read as 0 (a malformed
    /// property is logged).
    static std::vector<int32_t> read(const net::ValueTable& properties, int numOfTeams);
    /// The property value for a score.
    static net::Value toValue(const std::vector<int32_t>& score);

    /// Adds one point to `team` (ignored, with a log line, for a team number out of range or outside a
    /// room).
    void addPoint(int team);
    /// The room's score as this member knows it, with its own points that are not yet confirmed.
    std::vector<int32_t> knownScore() const;
    /// Nothing waiting and nothing in flight.
    bool idle() const { return !_inFlight && !anyPending(); }

    void onSetRoomPropertiesFailed(const std::string& reason) override;
    void onMemberPropertiesChanged(const net::NetMember& member, const net::ValueTable& changes) override;
    void onLeftRoom() override;

  private:
    bool anyPending() const;
    void sendNext();

    net::NetClient& _client;
    int _numOfTeams;
    std::vector<int32_t> _pending;           ///< points not yet sent, per team
    int _inFlightTeam = -1;                  ///< the team of the point in flight
    std::vector<int32_t> _inFlightProposal;  ///< the score that write proposes
    bool _inFlight = false;
    bool _inFlightRefused = false;  ///< refused as stale: sent again on the newer score
    bool _inFlightDropped = false;  ///< refused by the room's rules: sending it again would not help
    int32_t _ackSequence = 0;
};

}  // namespace zt
