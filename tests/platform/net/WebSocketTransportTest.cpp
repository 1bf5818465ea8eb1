// The desktop's WebSocket transport against a real room server process on loopback, with a hand-made
// WebSocket peer in the same room: messages larger than the socket library reads at a time arrive whole
// in both directions, one past the client's limit is dropped without losing the next, and records sent
// while the server reads nothing wait in the transport, the newest kept, until the socket moves again.
#include "platform/net/native/WebSocketTransport.h"
#include "support/LogCapture.h"
#include "support/RawWebSocket.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zt::net {
namespace {

using namespace std::chrono_literals;
using test::RawWebSocket;

/// Quotas out of the way: these tests send more, and larger, than a game does.
const char* kGenerousServer = R"({"maxMessageBytes": 4194304, "webSocket": {"maxBacklogBytes": 8388608},
    "limits": {"bytesPerSecond": 67108864, "byteBurst": 268435456, "messagesPerSecond": 100000,
    "messageBurst": 100000}})";

const std::string kPath = "/zintar/" + std::to_string(kProtocolVersion);

/// The transport and what it has delivered, polled by hand as a NetClient would.
struct Client {
    WebSocketTransport transport;
    std::vector<TransportEvent> events;

    /// Polls until `done` holds for an event (which is taken) or `limit` passes.
    std::optional<TransportEvent> waitFor(const std::function<bool(const TransportEvent&)>& done,
                                          std::chrono::milliseconds limit = 5s) {
        const auto giveUpAt = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < giveUpAt) {
            transport.poll(events);
            for (auto it = events.begin(); it != events.end(); ++it) {
                if (!done(*it)) continue;
                TransportEvent event = std::move(*it);
                events.erase(events.begin(), it + 1);
                return event;
            }
            events.clear();
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }
    template <typename M>
    std::optional<M> waitForMessage(std::chrono::milliseconds limit = 5s) {
        auto event =
            waitFor([](const TransportEvent& e) { return std::holds_alternative<M>(e.message); }, limit);
        if (!event) return std::nullopt;
        return std::get<M>(std::move(event->message));
    }
};

/// About `kilobytes` of content whose every byte is checkable, so that a message cut or spliced wrongly
/// does not match it: texts of 30 kB (under the decoder's limit for one text).
Value patterned(std::size_t kilobytes, char salt) {
    ValueArray texts;
    for (std::size_t k = 0; k < kilobytes; k += 30) {
        std::string text(30 * 1024, ' ');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + (i * 7 + k + static_cast<std::size_t>(salt)) % 26);
        texts.emplace_back(std::move(text));
    }
    return Value(std::move(texts));
}

/// Polls the client's transport on a thread of its own, so that the test thread can wait on the peer
/// with reads that block (a short read timeout would cut a large frame in two). The transport is the
/// pump's alone until it stops.
class Pump {
  public:
    explicit Pump(Client& client)
        : _thread([this, &client] {
              while (!_stop) {
                  client.transport.poll(client.events);
                  std::this_thread::sleep_for(1ms);
              }
          }) {}
    ~Pump() {
        _stop = true;
        _thread.join();
    }
    Pump(const Pump&) = delete;
    Pump& operator=(const Pump&) = delete;

  private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class WebSocketTransportTest : public testing::Test {
  protected:
    /// The client in a room of its own making, and a hand-made peer that joined it.
    void meet(test::ServerProcess& server, const std::string& room) {
        ASSERT_TRUE(server.ok()) << server.error();
        NetSettings settings;
        settings.port = server.wsPort();
        settings.webSocket = true;
        settings.timeoutMs = 10000;
        client.transport.open(settings);
        ASSERT_TRUE(client.waitFor([](const TransportEvent& e) {
            return e.kind == TransportEvent::Kind::connected;
        })) << server.log();
        client.transport.send(HelloRequest{kProtocolVersion, "zintar", "1", "client"});
        ASSERT_TRUE(client.waitForMessage<WelcomeMessage>());
        client.transport.send(CreateRoomRequest{.name = room});
        ASSERT_TRUE(client.waitForMessage<JoinedMessage>());

        peer = std::make_unique<RawWebSocket>(server.wsPort(), kPath);
        ASSERT_TRUE(peer->ok()) << peer->error();
        peer->send(HelloRequest{kProtocolVersion, "zintar", "1", "peer"});
        ASSERT_TRUE(peer->waitFor<WelcomeMessage>());
        peer->send(JoinRoomRequest{.name = room});
        ASSERT_TRUE(peer->waitFor<JoinedMessage>());
        ASSERT_TRUE(client.waitForMessage<MemberEnteredMessage>());
    }

    /// The peer's next message of kind M, read while the pump keeps the client writing.
    template <typename M>
    std::optional<M> peerGets(std::chrono::milliseconds limit = 5s) {
        Pump pump(client);
        return peer->waitFor<M>(limit);
    }

    test::LogCapture logs;
    Client client;
    std::unique_ptr<RawWebSocket> peer;
};

TEST_F(WebSocketTransportTest, LargeMessagesArriveWholeBothWaysAndOnePastTheLimitIsDroppedAlone) {
    test::ServerProcess server({.config = kGenerousServer});
    meet(server, "large");

    // 100 kB up: the server puts it together from the pieces its socket library reads.
    const Value up = patterned(100, 'u');
    client.transport.send(RaiseEventRequest{.code = 5, .content = up});
    const auto atPeer = peerGets<EventMessage>();
    ASSERT_TRUE(atPeer) << server.log();
    EXPECT_TRUE(atPeer->content == up);

    // 300 kB down: the client puts it together the same way.
    const Value down = patterned(300, 'd');
    peer->send(RaiseEventRequest{.code = 6, .content = down});
    const auto atClient = client.waitForMessage<EventMessage>();
    ASSERT_TRUE(atClient);
    EXPECT_EQ(atClient->code, 6);
    EXPECT_TRUE(atClient->content == down);

    // Past the client's own limit: dropped, said once, and the message after it arrives.
    peer->send(RaiseEventRequest{.code = 7, .content = patterned(DecodeLimits{}.maxBytes / 1024 + 30, 'x')});
    peer->send(RaiseEventRequest{.code = 8, .content = Value(std::string("after"))});
    const auto next = client.waitForMessage<EventMessage>();
    ASSERT_TRUE(next) << server.log();
    EXPECT_EQ(next->code, 8) << "the over-long message was dropped and its pieces did not run into the next";
    EXPECT_TRUE(next->content == Value(std::string("after")));
    EXPECT_TRUE(logs.warned("a message over " + std::to_string(DecodeLimits{}.maxBytes) +
                            " bytes from the room server dropped"));
    EXPECT_EQ(server.stop(), 0);
}

ViewRecordsRequest recordNumber(int32_t n) {
    return ViewRecordsRequest{{ViewRecord{1001, {Value(n), Value(std::string(200, 'r'))}}}};
}

TEST_F(WebSocketTransportTest, RecordsSentWhileTheServerReadsNothingWaitAndTheNewestArrives) {
    test::ServerProcess server({.config = kGenerousServer});
    meet(server, "stalled");

    // The server stops reading: its receive buffer fills, then the client's socket backs up.
    ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
    int32_t sent = 0;
    constexpr int32_t kMostRecords = 40000;  // 10 MB: far more than both socket buffers hold
    while (client.transport.supersededRecords() < 100 && sent < kMostRecords) {
        client.transport.send(recordNumber(sent++));
        client.transport.poll(client.events);
    }
    ASSERT_EQ(kill(server.pid(), SIGCONT), 0);
    ASSERT_GE(client.transport.supersededRecords(), 100u)
        << "the socket never backed up after " << sent << " records";
    const int32_t last = sent - 1;

    // Reading again, the server relays what reached it, then the newest record that waited.
    std::vector<int32_t> got;
    {
        Pump pump(client);
        while (got.empty() || got.back() != last) {
            const auto records = peer->waitFor<ViewRecordsMessage>(10s);
            if (!records) break;
            got.push_back(*records->records.at(0).values.at(0).as<int32_t>());
        }
    }
    ASSERT_FALSE(got.empty()) << server.log();
    EXPECT_EQ(got.back(), last) << "the newest record arrives";
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_LT(got.size(), static_cast<std::size_t>(sent)) << "records superseded while waiting were not sent";
    std::printf("%d records sent, %zu reached the peer, %llu superseded in the transport\n", sent, got.size(),
                static_cast<unsigned long long>(client.transport.supersededRecords()));
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace zt::net
