// A node whose directory calls run on a thread of their own, in front of a room core, over the
// in-process twin behind a gate the test opens and shuts: a shut gate is a directory that hangs.
// Room requests wait for the answer without holding up the caller, are answered from the node's own
// rooms (or refused with the cause) once they have waited too long, and go through the directory again
// once it answers.
#include "server/core/RoomCore.h"
#include "server/directory/DirectoryNode.h"
#include "server/directory/MemoryDirectory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

namespace zt::net {
namespace {

/// The twin, with every call held while the gate is shut.
class GatedDirectory final : public RoomDirectory {
  public:
    void shut(bool closed) {
        {
            std::scoped_lock lock(_mutex);
            _shut = closed;
        }
        _opened.notify_all();
    }
    MemoryDirectory& inner() { return _inner; }

    Result<bool> publish(const NodePublish& u, double now) override {
        return pass([&] { return _inner.publish(u, now); });
    }
    Result<std::optional<Placement>> claimRandom(const std::string& a, const std::string& t, double ttl,
                                                 double now, Carrier c) override {
        return pass([&] { return _inner.claimRandom(a, t, ttl, now, c); });
    }
    Result<NamedClaim> claimNamed(const std::string& a, const std::string& r, const std::string& t,
                                  double ttl, double now, Carrier c) override {
        return pass([&] { return _inner.claimNamed(a, r, t, ttl, now, c); });
    }
    Result<bool> claimHeld(const std::string& a, const std::string& r, const std::string& t,
                           double now) override {
        return pass([&] { return _inner.claimHeld(a, r, t, now); });
    }
    Result<std::optional<Placement>> claimRandomOrHold(const std::string& a, const std::string& n, uint32_t m,
                                                       const std::string& t, double ttl, double now,
                                                       Carrier c) override {
        return pass([&] { return _inner.claimRandomOrHold(a, n, m, t, ttl, now, c); });
    }
    Result<NamedClaim> holdNamed(const std::string& a, const std::string& r, const std::string& node,
                                 uint32_t m, const std::string& t, double ttl, double now, Carrier c,
                                 bool orJoin) override {
        return pass([&] { return _inner.holdNamed(a, r, node, m, t, ttl, now, c, orJoin); });
    }
    Result<std::optional<NodeAddress>> leastLoaded(double now, Carrier c) override {
        return pass([&] { return _inner.leastLoaded(now, c); });
    }
    Result<DirectoryCounts> counts(double now) override {
        return pass([&] { return _inner.counts(now); });
    }
    Result<bool> withdraw(const std::string& node, double now) override {
        return pass([&] { return _inner.withdraw(node, now); });
    }
    Result<bool> claimCode(const std::string& code, const std::string& a, double ttl, double now) override {
        return pass([&] { return _inner.claimCode(code, a, ttl, now); });
    }
    Result<NamedClaim> claimByCode(const std::string& a, const std::string& code, const std::string& t,
                                   double ttl, double now, Carrier c) override {
        return pass([&] { return _inner.claimByCode(a, code, t, ttl, now, c); });
    }

  private:
    template <typename F>
    std::invoke_result_t<F> pass(F&& call) {
        std::unique_lock lock(_mutex);
        _opened.wait(lock, [&] { return !_shut; });
        return call();
    }
    std::mutex _mutex;
    std::condition_variable _opened;
    bool _shut = false;
    MemoryDirectory _inner;
};

const std::string kApp = std::string("zintar") + '\0' + "1";

class DirectoryThread : public ::testing::Test {
  protected:
    GatedDirectory directory;
    DirectoryNode node{
        directory,
        DirectoryNodeConfig{
            .node = "here", .address = "127.0.0.1:1", .seed = 3, .ownThread = true, .answerWithinMs = 500}};
    RoomCore core{RoomCoreConfig{.placement = &node}};
    double now = 1000;
    zt::test::LogCapture quiet;

    void SetUp() override {
        // Another node hosts the room "far", with space.
        directory.inner().publish(NodePublish{.node = "there",
                                              .address = "127.0.0.1:2",
                                              .rooms = {RoomListing{kApp, "far", 1, 8, true, true}}},
                                  now);
        node.tick(now);
    }
    void TearDown() override { directory.shut(false); }

    void arrive(PeerId peer) {
        core.peerConnected(peer, now);
        core.handle(peer, HelloRequest{kProtocolVersion, "zintar", "1", "m"}, now);
        core.takeOutgoing();
    }
    /// A turn of the loop `ms` later: the node's tick and the requests its answers resume.
    std::vector<Outgoing> turn(double ms) {
        now += ms;
        node.tick(now);
        core.resumePlacements(now);
        return core.takeOutgoing();
    }
    /// Turns (in real time, as the directory's thread answers) until `peer` hears something.
    std::vector<ServerMessage> heard(PeerId peer, double stepMs = 0) {
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < giveUpAt) {
            std::vector<ServerMessage> out;
            for (Outgoing& o : turn(stepMs))
                if (std::find(o.to.begin(), o.to.end(), peer) != o.to.end()) out.push_back(o.message);
            if (!out.empty()) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }
};

TEST_F(DirectoryThread, ARequestWaitsForTheDirectoryAndIsAnsweredFromItsOwnRoomsOnceItWaitedTooLong) {
    // The directory answers: Play is sent to the room on the other node.
    arrive(1);
    core.handle(1, JoinOrCreateRoomRequest{}, now);
    EXPECT_TRUE(core.takeOutgoing().empty()) << "answered before the directory was asked";
    auto out = heard(1);
    ASSERT_EQ(out.size(), 1u);
    const auto* redirect = std::get_if<RedirectMessage>(&out[0]);
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->room, "far");
    EXPECT_EQ(redirect->address, "127.0.0.1:2");

    // The directory hangs. A join by name of that room waits, a second request meanwhile is dropped,
    // and after 500 ms the join is refused with the cause: this node cannot find the room alone.
    directory.shut(true);
    arrive(2);
    core.handle(2, JoinRoomRequest{"far", {}}, now);
    core.handle(2, JoinRandomRoomRequest{}, now);
    EXPECT_TRUE(turn(499).empty());
    out = heard(2, 1);
    ASSERT_EQ(out.size(), 1u);
    const auto* failed = std::get_if<OperationFailedMessage>(&out[0]);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->operation, Operation::joinRoom);
    EXPECT_EQ(failed->reason, std::string(kDirectoryUnreachable));
    EXPECT_EQ(node.figures().unanswered, 1u);

    // Until the directory finishes a call again, questions are answered here at once: Play makes a
    // room on this node.
    arrive(3);
    core.handle(3, JoinOrCreateRoomRequest{}, now);
    out.clear();
    for (Outgoing& o : core.takeOutgoing())
        out.push_back(o.message);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(std::holds_alternative<JoinedMessage>(out[0]));
    EXPECT_EQ(core.rooms().size(), 1u);

    // It answers again: the directory decides once more.
    directory.shut(false);
    const auto healedBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!node.figures().reachable && std::chrono::steady_clock::now() < healedBy) {
        turn(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(node.figures().reachable);
    arrive(4);
    core.handle(4, JoinRoomRequest{"far", {}}, now);
    EXPECT_TRUE(core.takeOutgoing().empty()) << "the directory was not asked again";
    out = heard(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RedirectMessage>(out[0]));
}

TEST_F(DirectoryThread, AnAnswerForAMemberThatLeftMeanwhileIsDropped) {
    directory.shut(true);
    arrive(1);
    core.handle(1, JoinOrCreateRoomRequest{}, now);
    core.peerDisconnected(1, now);
    arrive(1);  // a new session under the same id asks nothing
    directory.shut(false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        for (Outgoing& o : turn(1))
            EXPECT_TRUE(o.to.empty() || o.to.front() != 1) << "an answer reached a session that never asked";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(node.waiting(), 0u);
    EXPECT_TRUE(core.rooms().empty());
}

}  // namespace
}  // namespace zt::net
