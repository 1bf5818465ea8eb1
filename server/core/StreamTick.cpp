/*
 * Collects stream messages for a tick and thins out outdated ones. hold() appends each message and
 * links it by index to the previous one under the same sender key; supersede() follows those links
 * back.
 */
#include "server/core/StreamTick.h"

#include <algorithm>

namespace zt::net {

namespace {

uint64_t senderKey(const StreamKey& key, std::span<const PeerId> to) {
    // PeerIds are minted from 1 upwards and never reach 2^32 in a process's life.
    return (static_cast<uint64_t>(static_cast<uint32_t>(key.sender)) << 32) ^ (to.empty() ? 0 : to.front());
}

}  // namespace

void StreamTick::hold(SharedBytes bytes, SharedStreamKey key, std::vector<PeerId> to) {
    if (to.empty() || !bytes || !key) return;
    const uint64_t sender = senderKey(*key, to);
    const std::size_t index = _held.size();
    auto [latest, first] = _latest.try_emplace(sender, index);
    _held.push_back(Held{std::move(bytes), std::move(key), std::move(to), first ? kNone : latest->second});
    if (!first) {
        latest->second = index;
        supersede(_held.back());
    }
}

void StreamTick::supersede(const Held& newer) {
    for (std::size_t i = newer.previous; i != kNone; i = _held[i].previous) {
        Held& older = _held[i];
        if (older.to.empty() || !newer.key->supersedes(*older.key)) continue;
        // Older to {1, 2}, newer to {1}: only 1 is removed, so 2 still gets the older message.
        std::erase_if(older.to, [&newer](PeerId peer) {
            return std::find(newer.to.begin(), newer.to.end(), peer) != newer.to.end();
        });
        if (older.to.empty()) ++_superseded;
    }
}

void StreamTick::clear() {
    // Both go together, since _latest stores indexes into _held.
    _held.clear();
    _latest.clear();
}

}  // namespace zt::net
