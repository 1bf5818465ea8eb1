#pragma once
// One listener (the network, the in-memory hub) as the room host sees it: where the encoded messages
// for its connections go. A listener names its connections by the PeerIds that the host minted.
#include "platform/wire/Carrier.h"
#include "platform/wire/NetTypes.h"
#include "platform/wire/ValueCodec.h"
#include "server/core/StreamKey.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zt::net {

/// The transport's name for one connection, minted by the room host and never reused.
using PeerId = uint64_t;

/// Encoded message bytes shared by every receiver of one message, across listeners.
using SharedBytes = std::shared_ptr<const Bytes>;

class PeerSink {
  public:
    virtual ~PeerSink() = default;
    /// Queues one message for these connections of this listener, in order after earlier ones.
    virtual void deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery delivery) = 0;
    /// Queues one message of stream records, saying what it stands for so that a listener that holds
    /// a backlog can drop the queued ones it supersedes. Listeners that never hold one deliver it as is.
    virtual void deliverStream(std::span<const PeerId> peers, const SharedBytes& bytes,
                               const SharedStreamKey&) {
        deliver(peers, bytes, Delivery::unreliableSequenced);
    }
    /// Ends the connection once everything queued for it has gone out; the listener then reports its
    /// end to the host as for any other connection.
    virtual void closeAfterDelivery(PeerId peer, DisconnectCause cause) = 0;
    /// Puts what was queued on the wire now rather than at the listener's next turn.
    virtual void transmit() {}
    /// What its connections travel on: a member sent to another node is given that node's address
    /// for the same carrier.
    virtual Carrier carrier() const { return Carrier::datagram; }
};

}  // namespace zt::net
