// The room server's WebSocket side, spoken to by hand over loopback: what it refuses and how it says
// so while an honest member carries on, and what a reader that stalled gets when it reads again.
#include "support/RawWebSocket.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <thread>

namespace zt::server {
namespace {

using namespace std::chrono_literals;
using test::RawWebSocket;

// Built from the constant, so the tests follow when the protocol version is raised. The
// "/zintar/1" case below counts as another version just as long as the constant is not 1.
const std::string kPath = "/zintar/" + std::to_string(net::kProtocolVersion);

// The default version "1" is the one listed in gameVersions by the refusal test; passing another,
// such as "0.9", gets the hello refused there.
net::HelloRequest hello(const std::string& nickname, const std::string& version = "1") {
    return net::HelloRequest{net::kProtocolVersion, "zintar", version, nickname};
}

/// Says hello and waits for the welcome.
bool greet(RawWebSocket& ws, const std::string& nickname) {
    ws.send(hello(nickname));
    return ws.waitFor<net::WelcomeMessage>().has_value();
}

// The server has to echo the 42, so a true result shows a full round trip on a connection that is
// still open. The tests use it to show that a member survived what happened to another.
bool answersPing(RawWebSocket& ws) {
    ws.send(net::PingRequest{42});
    auto pong = ws.waitFor<net::PongMessage>();
    return pong && pong->clientTimeMs == 42;
}

// Maps a cause to a close status in the range WebSocket leaves to applications. The refusal test
// subtracts the same 4000 to get the cause back, so the two must change together.
int closeStatusOf(net::DisconnectCause cause) {
    return 4000 + static_cast<int>(cause);
}

// One honest connection stays open through all cases and is pinged after each, so a refusal that
// disturbed anyone but the offender would show at the case that caused it.
TEST(WebSocketListener, EachRefusalNamesItsCauseWhileAnHonestMemberCarriesOn) {
    // The limit of 1024 bytes is what the payload sizes below are chosen around.
    test::ServerProcess server({.config = R"({"maxMessageBytes": 1024, "gameVersions": ["1"]})"});
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_NE(server.wsPort(), 0);
    RawWebSocket honest(server.wsPort(), kPath);
    ASSERT_TRUE(honest.ok()) << honest.error();
    ASSERT_TRUE(greet(honest, "honest"));

    using net::DisconnectCause;
    // An empty path marks the case that sends raw bytes in place of the upgrade request.
    struct Case {
        const char* what;
        std::string path;
        std::function<void(RawWebSocket&)> act;
        int status;  ///< 0: no WebSocket close, the connection just ends (after an HTTP error)
    };
    const std::vector<uint8_t> big(1500, 0x90);
    // 700 bytes pass the limit of 1024 alone, but two such fragments make 1400. A server that
    // checked single frames and not the sum would let them through.
    const std::vector<uint8_t> half(700, 0x90);
    const Case cases[] = {
        {"another protocol version in the path", "/zintar/1", [](RawWebSocket&) {},
         closeStatusOf(DisconnectCause::protocolMismatch)},
        {"no version in the path", "/", [](RawWebSocket&) {},
         closeStatusOf(DisconnectCause::protocolMismatch)},
        {"a text message", kPath,
         [](RawWebSocket& ws) {
             // Opcode 1 is a text frame. The path is valid, so the frame type is the one thing to
             // refuse.
             ws.sendFrame(1, {'h', 'i'});
         },
         closeStatusOf(DisconnectCause::protocolMismatch)},
        {"a message over the size limit", kPath, [&](RawWebSocket& ws) { ws.sendFrame(2, big); },
         closeStatusOf(DisconnectCause::overLimit)},
        {"fragments adding up to more than the limit", kPath,
         [&](RawWebSocket& ws) {
             // A binary frame without the final flag, then a continuation (opcode 0) with it:
             // together one message.
             ws.sendFrame(2, half, false);
             ws.sendFrame(0, half, true);
         },
         closeStatusOf(DisconnectCause::overLimit)},
        {"a game version the server does not serve", kPath,
         [](RawWebSocket& ws) { ws.send(hello("old", "0.9")); },
         closeStatusOf(DisconnectCause::versionMismatch)},
        {"garbage instead of an upgrade", "",
         [](RawWebSocket& ws) { ws.sendRaw("\x16\x03\x01 what\r\n\r\n"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawWebSocket ws(server.wsPort(), c.path, 0, !c.path.empty());
        // Even the cases with a wrong path must connect first, because their refusal arrives as a
        // close status that ending() picks up, not as a failed connection.
        ASSERT_TRUE(ws.ok()) << ws.error();
        c.act(ws);
        const RawWebSocket::Ending end = ws.ending();
        EXPECT_TRUE(end.ended);
        // With status 0 there is no close frame, so neither status nor reason is compared; that
        // the connection ended was checked above.
        if (c.status != 0) {
            EXPECT_EQ(end.status, c.status);
            EXPECT_EQ(end.reason, toString(static_cast<DisconnectCause>(c.status - 4000)));
        }
        EXPECT_TRUE(answersPing(honest));
    }
    EXPECT_EQ(server.stop(), 0);
}

/// The values of one stream record: a counter, and filler so that a stall backs the socket up soon.
net::ViewRecordsRequest recordNumber(int32_t n) {
    // Each record names the same view, 1001, so a newer one replaces an older one that is still
    // waiting. With different views there would be nothing to supersede.
    return net::ViewRecordsRequest{
        {net::ViewRecord{1001, {net::Value(n), net::Value(std::string(200, 'x'))}}}};
}

TEST(WebSocketListener, AReaderThatStalledCatchesUpOnTheNewestStateNotAReplay) {
    test::ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    RawWebSocket sender(server.wsPort(), kPath);
    ASSERT_TRUE(sender.ok()) << sender.error();
    ASSERT_TRUE(greet(sender, "sender"));
    sender.send(net::CreateRoomRequest{.name = "stall"});
    // The room must exist before the reader asks for it by name, so the sender waits until it is
    // in.
    ASSERT_TRUE(sender.waitFor<net::JoinedMessage>());

    // A small receive window, so that the server's socket backs up as soon as this member stops reading.
    RawWebSocket reader(server.wsPort(), kPath, 4096);
    ASSERT_TRUE(reader.ok()) << reader.error();
    ASSERT_TRUE(greet(reader, "reader"));
    reader.send(net::JoinRoomRequest{.name = "stall"});
    ASSERT_TRUE(reader.waitFor<net::JoinedMessage>());
    // Once the sender hears of the reader, the server counts it as a member, so record 0 already
    // goes to both.
    ASSERT_TRUE(sender.waitFor<net::MemberEnteredMessage>());

    // The reader reads nothing while 300 records go out, 100 a second.
    constexpr int kRecords = 300;
    // 300 records with 200 bytes of filler each come to over 60,000 bytes, far more than the
    // 4096-byte window takes in. The pause spreads them over about three seconds.
    for (int32_t n = 0; n < kRecords; ++n) {
        sender.send(recordNumber(n));
        std::this_thread::sleep_for(10ms);
    }
    std::vector<int32_t> got;
    // Reads until nothing has come for 1.5 seconds, which is taken as the end of the backlog.
    // Messages of other types are passed over.
    while (auto message = reader.next(1500ms)) {
        if (const auto* records = std::get_if<net::ViewRecordsMessage>(&*message))
            got.push_back(*records->records.at(0).values.at(0).as<int32_t>());
    }
    ASSERT_FALSE(got.empty());
    // The last record is number 299. Dropping is allowed for older states, not for the newest.
    EXPECT_EQ(got.back(), kRecords - 1) << "the newest state arrives";
    EXPECT_LT(got.size(), kRecords / 2u) << "superseded records were dropped, not replayed";
    std::printf("the reader got %zu of %d records\n", got.size(), kRecords);
    // Dropping leaves gaps in the numbers but must not reorder what remains.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_TRUE(answersPing(reader));
    EXPECT_EQ(server.stop(), 0);
}

// The counterpart of the stall test: events may not be superseded, so the backlog can just grow
// until maxBacklogBytes is reached and the member is closed.
TEST(WebSocketListener, AReaderThatNeverReadsIsClosedOverItsBacklogAndTheRoomGoesOn) {
    test::ServerProcess server(
        {.config = R"({"webSocket": {"backedUpBytes": 1024, "maxBacklogBytes": 65536}})"});
    ASSERT_TRUE(server.ok()) << server.error();
    RawWebSocket sender(server.wsPort(), kPath);
    ASSERT_TRUE(greet(sender, "sender"));
    sender.send(net::CreateRoomRequest{.name = "deaf"});
    ASSERT_TRUE(sender.waitFor<net::JoinedMessage>());
    RawWebSocket deaf(server.wsPort(), kPath, 4096);
    ASSERT_TRUE(greet(deaf, "deaf"));
    deaf.send(net::JoinRoomRequest{.name = "deaf"});
    ASSERT_TRUE(deaf.waitFor<net::JoinedMessage>());
    ASSERT_TRUE(sender.waitFor<net::MemberEnteredMessage>());

    // Events must all arrive, so they pile up for a member that reads none, until the server gives up.
    const net::RaiseEventRequest event{.code = 7, .content = net::Value(std::string(400, 'e'))};
    std::optional<net::MemberLeftMessage> left;
    // Contents of 400 bytes pass the 65536-byte limit after some 164 events, plus whatever the
    // socket itself takes. The 600 tries come to 240,000 bytes and end the loop if the server
    // never gives up.
    for (int i = 0; i < 600 && !left; ++i) {
        sender.send(event);
        // Empties the sender's own queue after each event, which keeps the sender from falling
        // behind too, and waits up to 5 ms for the notice that the other member left.
        while (auto message = sender.next(5ms))
            if (auto* l = std::get_if<net::MemberLeftMessage>(&*message)) left = *l;
    }
    ASSERT_TRUE(left) << "the deaf member is still in the room; server log:\n" << server.log();
    EXPECT_NE(server.log().find("bytes waiting: closing"), std::string::npos) << server.log();
    EXPECT_NE(server.log().find("cause=overLimit"), std::string::npos) << server.log();
    EXPECT_TRUE(answersPing(sender));
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace zt::server
