/*
 * Measures what ENet still holds for a peer and how long its oldest reliable message has waited.
 * backlogOf() walks the queues for the amounts and the oldest number; ReliableAges turns that
 * number into an age, using marks left by earlier calls.
 */
#include "server/listen/EnetBacklog.h"

#include "platform/sockets/EnetLibrary.h"

#include <enet/enet.h>

namespace zt::net::enet {

namespace {

template <typename Visit>
void forEachCommand(ENetList& list, Visit&& visit) {
    // A list node is the first member of ENetOutgoingCommand, so its address is also the
    // command's.
    for (ENetListIterator it = enet_list_begin(&list); it != enet_list_end(&list); it = enet_list_next(it))
        visit(*reinterpret_cast<ENetOutgoingCommand*>(it));
}

/// How far `number` lies behind `latest`, wrapping: the larger, the older.
uint16_t behind(uint16_t latest, uint16_t number) {
    // With latest at 2, number 65534 is 4 behind and number 1 is 1 behind.
    return static_cast<uint16_t>(latest - number);
}

}  // namespace

PeerBacklog backlogOf(ENetPeer& peer, uint8_t channel) {
    PeerBacklog backlog;
    const uint16_t latest = latestReliable(peer, channel);
    const auto count = [&](ENetOutgoingCommand& command) {
        ++backlog.commands;
        // A fragmented message has one command per fragment, so the fragment's length is added,
        // not the packet's.
        if (command.packet) backlog.bytes += command.fragmentLength;
        const bool reliable = (command.command.header.command & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE) != 0;
        if (!reliable || command.command.header.channelID != channel) return;
        const uint16_t number = command.reliableSequenceNumber;
        if (!backlog.oldestReliable || behind(latest, number) > behind(latest, *backlog.oldestReliable))
            backlog.oldestReliable = number;
    };
    forEachCommand(peer.sentReliableCommands, count);
    forEachCommand(peer.outgoingCommands, count);
    return backlog;
}

bool holdsAnything(const ENetPeer& peer) {
    const auto empty = [](const ENetList& list) { return list.sentinel.next == &list.sentinel; };
    return !empty(peer.sentReliableCommands) || !empty(peer.outgoingCommands);
}

uint16_t latestReliable(const ENetPeer& peer, uint8_t channel) {
    if (!peer.channels || channel >= peer.channelCount) return 0;
    return peer.channels[channel].outgoingReliableSequenceNumber;
}

uint32_t ReliableAges::update(uint16_t oldest, uint16_t latest, uint32_t nowMs) {
    // A mark whose latest number lies behind `oldest` was taken before `oldest` was handed out.
    while (!_marks.empty() && behind(latest, _marks.front().second) > behind(latest, oldest))
        _marks.pop_front();
    // With marks (0, 10) and (100, 12), oldest 11 and latest 12, the first mark has been popped,
    // and at 250 the age is 150.
    const uint32_t age = _marks.empty() ? 0 : elapsedMs(_marks.front().first, nowMs);
    // An unchanged number adds no mark, so the deque does not grow while nothing new is sent.
    if (_marks.empty() || _marks.back().second != latest) _marks.emplace_back(nowMs, latest);
    return age;
}

}  // namespace zt::net::enet
