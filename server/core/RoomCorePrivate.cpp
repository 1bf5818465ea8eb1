// Private rooms: made with a code, never filled by random joins (not visible), joined by the code.
// A wrong code costs the guesser time: its answer waits, one guess at a time per connection, and an
// address that keeps guessing is turned away without a look, so a room's code is not found by trying.
#include "platform/core/Log.h"
#include "platform/wire/CleanText.h"
#include "platform/wire/RoomCode.h"
#include "server/core/RoomCore.h"

#include <algorithm>

namespace zt::net {

namespace {
constexpr int kCodeAttempts = 16;
constexpr std::string_view kMatchEnded = "the room's match has ended";
constexpr std::string_view kTooManyGuesses = "too many wrong codes from this address; try again in a minute";
}  // namespace

std::vector<std::string> RoomCore::drawRoomCodes() {
    std::vector<std::string> codes;
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        std::string code = _config.newRoomCode ? _config.newRoomCode() : room_code::generate();
        if (room_code::isCode(code) && !_roomsByCode.contains(code) &&
            std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(std::move(code));
    }
    return codes;
}

void RoomCore::createPrivate(PeerId id, Peer& peer, const CreatePrivateRoomRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::createPrivateRoom, "already in a room");
        return;
    }
    if (Result<void> allowed = creationAllowed({}, r.properties); !allowed) {
        fail(id, Operation::createPrivateRoom, allowed.error());
        return;
    }
    // A request resumed with the pool's answer was counted when it first came.
    if (!_resumedAnswer && !peer.privateRooms.take(1, nowMs)) {
        refuse(id, peer, Refused::rate, "more private rooms a minute than allowed", nowMs);
        fail(id, Operation::createPrivateRoom, "too many private rooms made; try again in a minute");
        return;
    }
    std::vector<std::string> codes = drawRoomCodes();
    std::string code;
    if (_config.placement && !codes.empty()) {
        const PlacementAnswer answer =
            placementAnswer([&](RoomPlacement& p) { return p.claimCode(peer.appKey, codes, nowMs); });
        if (awaitPlacement(id, peer, r, answer)) return;
        if (answer.kind == PlacementAnswer::Kind::refused) {
            fail(id, Operation::createPrivateRoom, answer.reason);
            return;
        }
        if (answer.kind == PlacementAnswer::Kind::local && room_code::isCode(answer.room) &&
            !_roomsByCode.contains(answer.room))
            code = answer.room;
    }
    // No pool, or none to ask: unique on this node, as names are while the pool is away.
    if (code.empty() && !codes.empty()) code = codes.front();
    if (code.empty()) {
        log::warn("room service: no free room code found for peer {} in {} draws", id, kCodeAttempts);
        fail(id, Operation::createPrivateRoom, "no room code is free; try again");
        return;
    }
    Room& room = makeRoom(id, peer.appKey, newRoomName(peer.appKey), memberLimit(r.maxMembers), true, false,
                          r.properties);
    room.code = code;
    room.hostActor = room.nextActor;  // the maker is the room's first member
    _roomsByCode[code] = &room;
    enter(id, peer, room, nowMs);
}

void RoomCore::joinByCode(PeerId id, Peer& peer, const JoinByCodeRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::joinByCode, "already in a room");
        return;
    }
    if (peer.codeAnswerPending) {
        refuse(id, peer, Refused::state, "a join by code while the last one waits for its answer", nowMs);
        return;
    }
    if (!mayTryCode(id, peer, nowMs)) return;
    const std::optional<std::string> code = room_code::normalise(r.code);
    if (!code) {
        wrongCode(id, peer, r.code, nowMs);
        return;
    }
    auto here = _roomsByCode.find(*code);
    Room* room = here != _roomsByCode.end() && here->second->appKey == peer.appKey ? here->second : nullptr;
    std::string ticket = r.ticket;
    // A member sent here by another node with a ticket asks for a room of this node: no second lookup.
    if (!room && r.ticket.empty() && _config.placement) {
        PlacementAnswer answer = placementAnswer(
            [&](RoomPlacement& p) { return p.joinByCode(peer.appKey, peer.carrier, *code, nowMs); });
        if (awaitPlacement(id, peer, r, answer)) return;
        switch (answer.kind) {
            case PlacementAnswer::Kind::remote:
                answer.room = *code;  // the other node finds the room by its code, not by its name
                redirect(id, Operation::joinByCode, answer);
                return;
            case PlacementAnswer::Kind::refused:
                if (answer.reason == kNoSuchCode) break;
                fail(id, Operation::joinByCode,
                     answer.reason == "the room is closed" ? std::string(kMatchEnded) : answer.reason);
                return;
            case PlacementAnswer::Kind::local:
                ticket = answer.ticket;
                // The listing may be ahead of this core (the room just left): look again.
                if (auto again = _roomsByCode.find(*code); again != _roomsByCode.end()) room = again->second;
                break;
            case PlacementAnswer::Kind::unavailable:
            case PlacementAnswer::Kind::pending:
                // Rooms of other nodes cannot be found now: not the guesser's fault, so not counted.
                fail(id, Operation::joinByCode, "room codes cannot be looked up just now; try again");
                return;
        }
    }
    if (!room) {
        wrongCode(id, peer, *code, nowMs);
        return;
    }
    if (!room->open) {
        fail(id, Operation::joinByCode, std::string(kMatchEnded));
    } else if (!hasSpace(*room)) {
        fail(id, Operation::joinByCode, "the room is full");
    } else {
        enter(id, peer, *room, nowMs, ticket);
    }
}

bool RoomCore::mayTryCode(PeerId id, Peer& peer, double nowMs) {
    const double perMinute = _config.quotas.wrongCodesPerMinute;
    auto [it, fresh] = _codeGuesses.try_emplace(peer.address);
    if (fresh) it->second.allowed = TokenBucket(perMinute / 60.0, perMinute, nowMs);
    it->second.lastMs = nowMs;
    // One token is what a wrong code will cost; a right one costs nothing, so it is only looked at here.
    TokenBucket probe = it->second.allowed;
    if (probe.take(1, nowMs)) return true;
    ++it->second.turnedAway;
    logGuesses(peer.address, it->second, nowMs);
    failSlowly(id, peer, std::string(kTooManyGuesses), nowMs);
    return false;
}

void RoomCore::wrongCode(PeerId id, Peer& peer, const std::string& typed, double nowMs) {
    CodeGuesses& guesses = _codeGuesses[peer.address];
    guesses.allowed.take(1, nowMs);
    guesses.lastMs = nowMs;
    ++guesses.wrong;
    guesses.lastCode = cleanText(typed, 16);
    logGuesses(peer.address, guesses, nowMs);
    failSlowly(id, peer, std::string(kNoSuchCode), nowMs);
}

void RoomCore::logGuesses(const std::string& address, CodeGuesses& guesses, double nowMs) {
    // Every guess counts toward a line, at most one a second per address; a burst's count comes out
    // with a later tick.
    if (guesses.wrong + guesses.turnedAway == 0 || nowMs - guesses.lastLoggedMs < 1000) return;
    log::warn(
        "room service: room codes guessed from {} since the last line: {} wrong, {} turned away for "
        "too many wrong codes (the last wrong one \"{}\")",
        address, guesses.wrong, guesses.turnedAway, guesses.lastCode);
    guesses.lastLoggedMs = nowMs;
    guesses.wrong = 0;
    guesses.turnedAway = 0;
}

void RoomCore::failSlowly(PeerId id, Peer& peer, std::string reason, double nowMs) {
    peer.codeAnswerPending = true;
    _slowAnswers.push_back(SlowAnswer{nowMs + _config.quotas.wrongCodeDelayMs, id, std::move(reason)});
}

void RoomCore::sendDueAnswers(double nowMs) {
    // All answers wait the same time, so the list is in the order they fall due.
    auto due = std::find_if(_slowAnswers.begin(), _slowAnswers.end(),
                            [nowMs](const SlowAnswer& a) { return a.dueMs > nowMs; });
    for (auto it = _slowAnswers.begin(); it != due; ++it) {
        auto peer = _peers.find(it->peer);
        if (peer == _peers.end()) continue;  // gone meanwhile: peer ids are never reused
        peer->second.codeAnswerPending = false;
        fail(it->peer, Operation::joinByCode, std::move(it->reason));
    }
    _slowAnswers.erase(_slowAnswers.begin(), due);
    for (auto& [address, guesses] : _codeGuesses)
        logGuesses(address, guesses, nowMs);
    // An address that has not guessed for a minute has its whole allowance back: forget it.
    std::erase_if(_codeGuesses, [nowMs](const auto& entry) { return nowMs - entry.second.lastMs > 60000; });
}

}  // namespace zt::net
