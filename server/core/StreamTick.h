#pragma once
// Observed-stream records held for the next delivery tick. A record message is kept with its receivers
// until the host's tick, then every held one goes out in the order it came, so that the records a
// receiver gets on one tick leave together and a datagram transport packs them into one datagram
// instead of one per record. Events and calls never wait here.
//
// While held, a newer message from the same sender to the same receivers that updates every view an
// older one does takes the older one's place for those receivers (StreamKey): the newest state goes out
// and nothing is lost but age, as a backed-up connection treats its queue.
#include "server/core/PeerSink.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace zt::net {

class StreamTick {
  public:
    /// One held message and who still gets it.
    struct Held {
        SharedBytes bytes;
        SharedStreamKey key;
        std::vector<PeerId> to;
        std::size_t previous = kNone;  ///< the sender's message held before this one, if any
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    /// Holds one message of records for `to` until release().
    void hold(SharedBytes bytes, SharedStreamKey key, std::vector<PeerId> to);
    /// Hands every held message to `deliver(const Held&)` in the order they came, then forgets them.
    /// Messages left with no receiver are skipped.
    template <typename Deliver>
    void release(Deliver&& deliver) {
        for (Held& held : _held) {
            selectReceivers(held);
            if (!held.to.empty()) deliver(static_cast<const Held&>(held));
        }
        clear();
    }
    bool empty() const { return _held.empty(); }
    std::size_t size() const { return _held.size(); }
    /// Messages whose place a newer one took for every receiver, since the start.
    uint64_t superseded() const { return _superseded; }
    void clear();

  private:
    /// Which of its receivers get a held message on this tick: all that are left after supersession.
    /// The place for a rule that sends some senders' records to some receivers less often.
    static void selectReceivers(Held&) {}
    /// Takes `newer`'s receivers out of the older messages from the same sender that it supersedes.
    void supersede(const Held& newer);

    std::vector<Held> _held;
    /// The latest held message of each sender, by sender and first receiver: a sender's actor number
    /// is its room's, and the receivers tell its room apart from another one's.
    std::unordered_map<uint64_t, std::size_t> _latest;
    uint64_t _superseded = 0;
};

}  // namespace zt::net
