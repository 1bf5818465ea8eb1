// The room host's stream tick: records held and passed on together, everything else at once.
#include "server/core/RoomHost.h"

#include <gtest/gtest.h>

#include <map>

namespace zt::net {
namespace {

/// A listener that keeps what it is given, decoded, per connection, and counts its transmissions.
class KeepingSink final : public PeerSink {
  public:
    // Decodes the bytes once and files a copy under every peer addressed, so a test can look at
    // each receiver on its own.
    void deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery) override {
        Result<ServerMessage> message = decodeServerMessage(*bytes);
        // A failed ASSERT returns from this function, so undecodable bytes fail the test and reach
        // no inbox.
        ASSERT_TRUE(message.ok()) << message.error();
        for (PeerId peer : peers)
            inbox[peer].push_back(message.value());
    }
    void closeAfterDelivery(PeerId, DisconnectCause) override {}
    void transmit() override { ++transmissions; }

    /// The records `peer` got, as (sender, view, first value) in the order they came; emptied.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> takeRecords(PeerId peer) {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
        // The exchange empties the whole inbox, events included, so a test that needs both must
        // call eventsOf before takeRecords.
        for (const ServerMessage& m : std::exchange(inbox[peer], {}))
            if (const auto* records = std::get_if<ViewRecordsMessage>(&m))
                for (const ViewRecord& r : records->records)
                    out.emplace_back(records->sender, r.viewId, *r.values.at(0).as<int32_t>());
        return out;
    }
    // Counts without consuming, and looks up with find so that asking about an unknown peer adds
    // no entry.
    std::size_t eventsOf(PeerId peer) const {
        auto it = inbox.find(peer);
        if (it == inbox.end()) return 0;
        return static_cast<std::size_t>(
            std::count_if(it->second.begin(), it->second.end(),
                          [](const auto& m) { return std::holds_alternative<EventMessage>(m); }));
    }

    std::map<PeerId, std::vector<ServerMessage>> inbox;
    int transmissions = 0;
};

class StreamTickTest : public ::testing::Test {
  protected:
    static constexpr double kTickMs = 50;

    // The host reads this through its clock lambda, so a test moves time by changing it and then
    // calls flush to let a due tick run.
    double now = 1000;
    RoomHost host{{}, {.logConnections = false, .streamTickMs = kTickMs}, [this] { return now; }};
    KeepingSink sink;

    // Admits a connection, says hello, then creates or joins the room. Actor numbers follow the
    // order of these calls within a room: the creator is 1, the next member 2, which the expected
    // senders rely on.
    PeerId member(const std::string& room, bool create) {
        const PeerId peer = host.admit(sink, "127.0.0.1:1");
        send(peer, HelloRequest{kProtocolVersion, "zintar", "1", "m"});
        if (create)
            send(peer, CreateRoomRequest{room});
        else
            send(peer, JoinRoomRequest{room});
        return peer;
    }
    // Flushes after every request, so a record still missing from the inboxes was held through a
    // flush, not merely left unflushed.
    void send(PeerId peer, const Request& request) {
        host.received(peer, encodeRequest(request));
        host.flush();
    }
    /// A record message of the views of `actor` numbered in `views`, each carrying `value`.
    static ViewRecordsRequest records(int32_t actor, std::vector<int32_t> views, int32_t value) {
        ViewRecordsRequest r;
        // View ids are offset by actor: view 1 of actor 1 is 1001 and view 1 of actor 2 is 2001,
        // as the expectations spell out.
        for (int32_t n : views)
            r.records.push_back({actor * kViewIdsPerActor + n, ValueArray{Value(value)}});
        return r;
    }
    // Drops what joining produced, so later checks see just the test's own traffic.
    void emptyInboxes() { sink.inbox.clear(); }
};

TEST_F(StreamTickTest, RecordsWaitForTheTickWhileEventsGoAtOnceAndEachSendersOrderHolds) {
    const PeerId a = member("r", true), b = member("r", false), c = member("r", false);
    emptyInboxes();
    send(a, records(1, {1}, 10));
    send(b, records(2, {1}, 20));
    send(a, RaiseEventRequest{7, Value(1), Receivers::others, EventCaching::doNotCache});
    EXPECT_EQ(sink.eventsOf(c), 1u) << "an event waited for the tick";
    EXPECT_TRUE(sink.takeRecords(c).empty()) << "records went out before their tick";
    EXPECT_GE(host.msUntilStreamTick(), 0);

    now += kTickMs / 2;
    send(a, records(1, {2}, 11));  // another view of the same sender: both stay
    host.flush();
    EXPECT_TRUE(sink.takeRecords(c).empty());

    // The two halves add up to one full period since the first records were sent, so this flush is
    // the one that passes them on.
    now += kTickMs / 2;
    host.flush();
    using R = std::tuple<int32_t, int32_t, int32_t>;
    // Arrival order holds across senders: a's second record names another view, so it neither
    // replaces nor overtakes anything.
    EXPECT_EQ(sink.takeRecords(c), (std::vector<R>{{1, 1001, 10}, {2, 2001, 20}, {1, 1002, 11}}));
    // A sender does not get its own records back, so a sees b's alone.
    EXPECT_EQ(sink.takeRecords(a), (std::vector<R>{{2, 2001, 20}}));
    EXPECT_EQ(host.msUntilStreamTick(), -1) << "nothing held, nothing due";
    EXPECT_EQ(host.stats().streamTicks, 1u);
}

TEST_F(StreamTickTest, ANewerRecordOfTheSameViewsTakesTheOldOnesPlaceButNeverOneOfMoreViews) {
    const PeerId a = member("r", true), b = member("r", false);
    emptyInboxes();
    send(a, records(1, {1, 2}, 1));
    // Replacing {1, 2} with this would lose view 2's value, so both are kept.
    send(a, records(1, {1}, 2));     // fewer views: the first one still goes
    send(a, records(1, {1, 2}, 3));  // covers both earlier ones
    send(a, records(1, {2}, 4));
    now += kTickMs;
    host.flush();
    using R = std::tuple<int32_t, int32_t, int32_t>;
    // The third message replaces the first two, giving 3 for both views and a superseded count of
    // 2. The last names view 2 alone, so it follows with 4 instead of replacing.
    EXPECT_EQ(sink.takeRecords(b), (std::vector<R>{{1, 1001, 3}, {1, 1002, 3}, {1, 1002, 4}}));
    EXPECT_EQ(host.stats().supersededRecords, 2u);
}

TEST_F(StreamTickTest, TheSameActorNumberInAnotherRoomIsAnotherSender) {
    const PeerId a1 = member("one", true), b1 = member("one", false);
    // Actor numbers start again at 1 in each room, so a1 and a2 send under the same number and the
    // same view id.
    const PeerId a2 = member("two", true), b2 = member("two", false);
    emptyInboxes();
    send(a1, records(1, {1}, 1));
    send(a2, records(1, {1}, 2));  // actor 1 of room two supersedes nothing of room one
    now += kTickMs;
    host.flush();
    using R = std::tuple<int32_t, int32_t, int32_t>;
    EXPECT_EQ(sink.takeRecords(b1), (std::vector<R>{{1, 1001, 1}}));
    EXPECT_EQ(sink.takeRecords(b2), (std::vector<R>{{1, 1001, 2}}));
}

TEST_F(StreamTickTest, AReceiverThatLeftBeforeTheTickGetsNothingAndTheOthersStillDo) {
    const PeerId a = member("r", true), b = member("r", false), c = member("r", false);
    emptyInboxes();
    send(a, records(1, {1}, 1));
    // Leaves while the record is still held, so the receivers at the tick differ from those at the
    // time of sending.
    host.disconnected(b, DisconnectCause::timeout);
    now += kTickMs;
    host.flush();
    EXPECT_TRUE(sink.takeRecords(b).empty());
    EXPECT_EQ(sink.takeRecords(c).size(), 1u);
}

TEST_F(StreamTickTest, ATickThatFellFarBehindSkipsTheMissedOnesInsteadOfFiringInARow) {
    const PeerId a = member("r", true), b = member("r", false);
    emptyInboxes();
    send(a, records(1, {1}, 1));
    now += 10 * kTickMs;  // a stalled loop
    host.flush();
    EXPECT_EQ(sink.takeRecords(b).size(), 1u);
    send(a, records(1, {1}, 2));
    // The next tick is a full period from the late one, 50 ms away, not at one of the times missed
    // during the 500 ms stall.
    EXPECT_NEAR(host.msUntilStreamTick(), kTickMs, 1e-9);
    // The clock has not moved, so a schedule still catching up would send the second record here.
    host.flush();
    EXPECT_TRUE(sink.takeRecords(b).empty());
}

}  // namespace
}  // namespace zt::net
