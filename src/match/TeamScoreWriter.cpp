/*
 * Sends this member's points to the room's score one at a time. addPoint() queues a point in
 * _pending, and sendNext() moves one into the in-flight fields and sends two writes: the score,
 * then the acknowledgement. A refusal that arrives in between only sets a flag;
 * onMemberPropertiesChanged() acts on it when the acknowledgement returns, then sends the next
 * point. knownScore() adds the queue and the write in flight to the room's copy.
 */
#include "match/TeamScoreWriter.h"

#include <algorithm>

#include "network/contract/RoomKeys.h"
#include "platform/core/Log.h"

namespace zt {

namespace {

/// The room's answer to a write whose expected score is no longer the room's.
constexpr const char* kStaleWrite = "does not hold the expected value";

}  // namespace

TeamScoreWriter::TeamScoreWriter(net::NetClient& client, int numOfTeams)
    : _client(client), _numOfTeams(numOfTeams), _pending(numOfTeams, 0) {
    _client.addListener(*this);
}

TeamScoreWriter::~TeamScoreWriter() = default;  // NetListener unregisters itself

std::vector<int32_t> TeamScoreWriter::read(const net::ValueTable& properties, int numOfTeams) {
    std::vector<int32_t> score(numOfTeams, 0);
    const net::Value* held = properties.find(room_keys::score);
    if (!held) return score;
    const net::ValueArray* array = held->as<net::ValueArray>();
    if (!array) {
        log::warn("match: room property \"score\" is {}, not an array; read as zeros", net::toString(*held));
        return score;
    }
    // Stops at the shorter length: for three teams, [4, 7] reads as {4, 7, 0}, and elements past
    // numOfTeams are ignored.
    for (int i = 0; i < numOfTeams && i < static_cast<int>(array->size()); ++i) {
        if (const int32_t* v = (*array)[i].as<int32_t>())
            score[i] = *v;
        else
            log::warn("match: room property \"score\"[{}] is not an int; read as 0", i);
    }
    return score;
}

net::Value TeamScoreWriter::toValue(const std::vector<int32_t>& score) {
    net::ValueArray array;
    array.reserve(score.size());
    for (int32_t s : score)
        array.emplace_back(s);
    return net::Value(std::move(array));
}

void TeamScoreWriter::addPoint(int team) {
    if (team < 0 || team >= _numOfTeams) {
        log::warn("match: a point for team {} ignored: no such team", team);
        return;
    }
    if (!_client.inRoom()) {
        log::warn("match: a point for team {} ignored outside a room", team);
        return;
    }
    ++_pending[team];
    // With a write in flight the point just waits; the acknowledgement handler calls sendNext()
    // for it.
    if (!_inFlight) sendNext();
}

// Counts the point in flight exactly once. With room {3, 5}, proposal {4, 5} and pending {1, 0},
// the maximum gives {4, 5} whether or not the write has landed, and the result is {5, 5}.
std::vector<int32_t> TeamScoreWriter::knownScore() const {
    std::vector<int32_t> score = read(_client.roomProperties(), _numOfTeams);
    for (int t = 0; t < _numOfTeams; ++t) {
        // Until the acknowledgement, the room's copy may or may not hold the write in flight yet; a
        // stale one will be sent again, one the rules refused never counts.
        if (_inFlight && _inFlightRefused)
            score[t] += t == _inFlightTeam ? 1 : 0;
        else if (_inFlight && !_inFlightDropped)
            score[t] = std::max(score[t], _inFlightProposal[t]);
        score[t] += _pending[t];
    }
    return score;
}

bool TeamScoreWriter::anyPending() const {
    for (int32_t p : _pending)
        if (p != 0) return true;
    return false;
}

void TeamScoreWriter::sendNext() {
    if (!anyPending() || !_client.inRoom()) return;
    // The lowest team number with waiting points goes first; the check above guarantees that there
    // is one.
    const auto team = static_cast<int>(
        std::find_if(_pending.begin(), _pending.end(), [](int32_t p) { return p != 0; }) - _pending.begin());
    const net::ValueTable& properties = _client.roomProperties();
    const net::Value* held = properties.find(room_keys::score);
    std::vector<int32_t> proposal = read(properties, _numOfTeams);
    ++proposal[team];
    --_pending[team];
    _inFlightTeam = team;
    _inFlightProposal = proposal;
    _inFlight = true;
    _inFlightRefused = false;
    _inFlightDropped = false;
    // The expected value is the property exactly as the room holds it, not the cleaned-up array
    // from read(), so a malformed or missing score can still match and be replaced.
    _client.setRoomProperties(net::ValueTable{{room_keys::score, toValue(proposal)}},
                              net::ValueTable{{room_keys::score, held ? *held : net::Value()}});
    _client.setLocalMemberProperties(net::ValueTable{{member_keys::scoreAck, net::Value(++_ackSequence)}});
}

// Records the outcome only. _inFlight stays set until the acknowledgement, so no other write
// starts in the meantime.
void TeamScoreWriter::onSetRoomPropertiesFailed(const std::string& reason) {
    if (!_inFlight) return;
    // Only a write behind the room's score is worth sending again: the server refuses a point it
    // has no kill for every time, and retrying it would hold back every later point.
    if (reason.find(kStaleWrite) == std::string::npos) {
        log::warn("match: score write refused ({}); the point is dropped", reason);
        _inFlightDropped = true;
        return;
    }
    log::info("match: score write refused ({}); trying again on the newer score", reason);
    _inFlightRefused = true;
}

void TeamScoreWriter::onMemberPropertiesChanged(const net::NetMember& member,
                                                const net::ValueTable& changes) {
    if (!_inFlight || !member.isLocal) return;
    const net::Value* ack = changes.find(member_keys::scoreAck);
    // An older number belongs to an earlier round and must not end this one.
    if (!ack || !ack->as<int32_t>() || *ack->as<int32_t>() != _ackSequence) return;
    // sendNext() took the point out of the queue, so only a stale write puts it back; this has to
    // happen before _inFlightTeam is reset.
    if (_inFlightRefused) ++_pending[_inFlightTeam];
    _inFlightTeam = -1;
    _inFlight = false;
    _inFlightRefused = false;
    _inFlightDropped = false;
    sendNext();
}

// Unsent points are not carried into another room. _ackSequence keeps counting, so a number used
// before cannot match a later write.
void TeamScoreWriter::onLeftRoom() {
    std::fill(_pending.begin(), _pending.end(), 0);
    _inFlightTeam = -1;
    _inFlight = false;
    _inFlightRefused = false;
}

}  // namespace zt
