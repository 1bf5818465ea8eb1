// A real server against members that make it hold messages: one that reads slowly while others aim
// calls at it, one that never reads and joins a room with a full cache again and again. Each is closed
// or held to its rate, the server's memory stays small, and the honest members in the same room hear
// every one of each other's events, in order.
#include "platform/net/native/EnetTransport.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <thread>

namespace zt::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using net::DisconnectCause;

/// The server's peak resident memory (VmHWM), in kB; 0 when it cannot be read.
long peakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

/// One connection to the server, spoken by hand over the game's own UDP transport: it reads only when
/// told to, so a test can make it slow.
class Member {
  public:
    /// Connects, says hello and joins (or makes) the room `room`.
    bool enter(uint16_t port, const std::string& nickname, const std::string& room) {
        net::NetSettings settings;
        settings.port = port;
        _link.open(settings);
        if (!readUntil([&] { return _connected; }, 5s)) return false;
        _link.send(net::HelloRequest{net::kProtocolVersion, "zintar", "1", nickname});
        if (!readUntil([&] { return _welcomed; }, 5s)) return false;
        if (room.empty()) return true;
        _link.send(net::JoinOrCreateRoomRequest{room, 64, {}, {}});
        return readUntil([&] { return actor != 0; }, 5s);
    }

    void send(const net::Request& request) { _link.send(request); }

    /// Takes in everything that has arrived.
    void read() {
        _events.clear();
        _link.poll(_events);
        for (net::TransportEvent& e : _events) {
            if (e.kind == net::TransportEvent::Kind::connected) _connected = true;
            if (e.kind == net::TransportEvent::Kind::disconnected && !ended) ended = e.cause;
            if (e.kind != net::TransportEvent::Kind::message) continue;
            if (std::holds_alternative<net::WelcomeMessage>(e.message)) _welcomed = true;
            if (auto* joined = std::get_if<net::JoinedMessage>(&e.message)) actor = joined->localActor;
            if (auto* bye = std::get_if<net::DisconnectMessage>(&e.message); bye && !ended)
                ended = bye->cause;
            if (auto* event = std::get_if<net::EventMessage>(&e.message)) {
                if (event->code == kNumbered)
                    numbersFrom[event->sender].push_back(*event->content.as<int32_t>());
                if (event->code == kFiller) ++fillersHeard;
            }
        }
    }

    template <typename Condition>
    bool readUntil(Condition condition, std::chrono::milliseconds timeout) {
        const auto giveUpAt = Clock::now() + timeout;
        for (read(); !condition() && !ended && Clock::now() < giveUpAt; read())
            std::this_thread::sleep_for(2ms);
        return condition();
    }

    static constexpr uint8_t kNumbered = 1;
    static constexpr uint8_t kFiller = 2;
    int32_t actor = 0;
    std::optional<DisconnectCause> ended;
    std::map<int32_t, std::vector<int32_t>> numbersFrom;  ///< numbered events, by sender
    int fillersHeard = 0;

  private:
    net::EnetTransport _link;
    std::vector<net::TransportEvent> _events;
    bool _connected = false;
    bool _welcomed = false;
};

/// Two honest members who send each other numbered events every 50 ms while an attack runs.
struct HonestPair {
    Member a, b;
    int32_t next = 0;
    Clock::time_point lastSent = Clock::now();

    bool enter(uint16_t port, const std::string& room) {
        return a.enter(port, "Ann", room) && b.enter(port, "Bob", room);
    }
    void play() {
        a.read();
        b.read();
        if (Clock::now() - lastSent < 50ms) return;
        lastSent = Clock::now();
        for (Member* m : {&a, &b})
            m->send(net::RaiseEventRequest{Member::kNumbered, net::Value(next), net::Receivers::others,
                                           net::EventCaching::doNotCache});
        ++next;
    }
    /// Lets the last events arrive, then checks that each heard all of the other's, in order.
    void expectUndisturbed() {
        std::vector<int32_t> all(static_cast<std::size_t>(next));
        std::iota(all.begin(), all.end(), 0);
        a.readUntil([&] { return a.numbersFrom[b.actor].size() >= all.size(); }, 3s);
        b.readUntil([&] { return b.numbersFrom[a.actor].size() >= all.size(); }, 3s);
        EXPECT_FALSE(a.ended);
        EXPECT_FALSE(b.ended);
        EXPECT_EQ(a.numbersFrom[b.actor], all);
        EXPECT_EQ(b.numbersFrom[a.actor], all);
    }
};

/// The peak memory that the server may reach under any of these attacks.
constexpr long kMemoryBoundKb = 64 * 1024;

TEST(ServerMemory, ASlowUdpReaderIsClosedWhatEverAimsAtIt) {
    struct Case {
        const char* what;
        std::string config;
        int senders;
        std::chrono::milliseconds readEvery;  ///< of the slow reader
        std::string_view logged;
    } cases[] = {
        {"thirty members aim calls at it: its bytes pass the bound", "", 30, 1000ms,
         "(more than 524288 bytes)"},
        {"one member: its oldest message waits too long", R"({"webSocket": {"maxBacklogMs": 1000}})", 1,
         2500ms, "(a message older than 1000 ms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ServerProcess server({.config = c.config, .args = {"--ws-port", "-1"}});
        ASSERT_TRUE(server.ok()) << server.error();
        HonestPair honest;
        ASSERT_TRUE(honest.enter(server.port(), "arena"));
        Member reader;
        ASSERT_TRUE(reader.enter(server.port(), "Slow", "arena"));
        std::vector<std::unique_ptr<Member>> senders;
        for (int i = 0; i < c.senders; ++i) {
            senders.push_back(std::make_unique<Member>());
            ASSERT_TRUE(senders.back()->enter(server.port(), "Aim" + std::to_string(i), "arena"));
        }

        // Every sender calls the reader's first view about 200 times a second, 200 bytes a call: within
        // its own quotas. The reader looks at its socket once in a while.
        const net::RpcRequest call{reader.actor * net::kViewIdsPerActor + 1, "getDamage",
                                   net::ValueArray{net::Value(std::string(200, 'x'))}, net::RpcTarget::owner};
        const auto giveUpAt = Clock::now() + 8s;
        auto nextRead = Clock::now() + c.readEvery;
        auto nextCall = Clock::now();
        while (!reader.ended && Clock::now() < giveUpAt) {
            honest.play();
            if (Clock::now() >= nextCall) {
                nextCall += 5ms;
                for (auto& s : senders) {
                    s->send(call);
                    s->read();
                }
            }
            if (Clock::now() >= nextRead) {
                reader.read();
                nextRead = Clock::now() + c.readEvery;
            }
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(reader.ended, DisconnectCause::overLimit);
        EXPECT_TRUE(server.waitForLog("not taken", 1s));
        EXPECT_NE(server.log().find(c.logged), std::string::npos);
        // The room goes on: the callers' calls now go nowhere, and nobody else is harmed.
        for (int i = 0; i < 40; ++i) {
            honest.play();
            std::this_thread::sleep_for(5ms);
        }
        honest.expectUndisturbed();
        for (auto& s : senders)
            EXPECT_FALSE(s->ended);
        const long peak = peakMemoryKb(server.pid());
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, kMemoryBoundKb);
        std::printf("[ figures  ] %s: server peak %ld kB\n", c.what, peak);
        EXPECT_EQ(server.stop(), 0);
    }
}

TEST(ServerMemory, AJoinerThatNeverReadsPaysForEachReplayOfAFullCache) {
    test::ServerProcess server({.args = {"--ws-port", "-1"}});
    ASSERT_TRUE(server.ok()) << server.error();
    HonestPair honest;
    ASSERT_TRUE(honest.enter(server.port(), "arena"));
    // Eight members cache an event of 8,000 bytes each: the room's cache is nearly full (64 kB). An
    // event of 15 kB is over a member's share and refused.
    std::vector<std::unique_ptr<Member>> fillers;
    for (int i = 0; i < 8; ++i) {
        fillers.push_back(std::make_unique<Member>());
        ASSERT_TRUE(fillers.back()->enter(server.port(), "Fill" + std::to_string(i), "arena"));
        for (const std::size_t size :
             i == 0 ? std::vector<std::size_t>{8000, 15000} : std::vector<std::size_t>{8000})
            fillers.back()->send(net::RaiseEventRequest{Member::kFiller, net::Value(std::string(size, 'x')),
                                                        net::Receivers::others,
                                                        net::EventCaching::addToRoomCache});
    }
    EXPECT_TRUE(server.waitForLog("over 8192 bytes", 2s));
    ASSERT_TRUE(honest.a.readUntil([&] { return honest.a.fillersHeard == 8; }, 3s));

    // The joiner reads nothing after its hello, and joins and leaves every 50 ms: each join has the
    // server send it the whole cache.
    Member joiner;
    ASSERT_TRUE(joiner.enter(server.port(), "Again", ""));
    const auto giveUpAt = Clock::now() + 8s;
    int cycles = 0;
    while (Clock::now() < giveUpAt && !server.waitForLog("disconnected: over its quotas", 0ms)) {
        honest.play();
        for (auto& f : fillers)
            f->read();
        joiner.send(net::JoinOrCreateRoomRequest{"arena", 64, {}, {}});
        joiner.send(net::LeaveRoomRequest{});
        ++cycles;
        for (int i = 0; i < 10; ++i) {
            honest.play();
            std::this_thread::sleep_for(5ms);
        }
    }
    EXPECT_TRUE(server.waitForLog("disconnected: over its quotas", 0ms))
        << "still joining after " << cycles << " cycles";
    // A member that comes now is sent the cache as before.
    Member late;
    ASSERT_TRUE(late.enter(server.port(), "Late", "arena"));
    EXPECT_TRUE(late.readUntil([&] { return late.fillersHeard == 8; }, 3s));
    honest.expectUndisturbed();
    const long peak = peakMemoryKb(server.pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryBoundKb);
    std::printf("[ figures  ] %d join cycles: server peak %ld kB\n", cycles, peak);
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace zt::server
