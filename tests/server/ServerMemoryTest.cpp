// A real server against members that make it hold messages: one that reads slowly while others aim
// calls at it, one that never reads and joins a room with a full cache again and again. Each is closed
// or held to its rate, the server's memory stays small, and the honest members in the same room hear
// every one of each other's events, in order.
#include "support/ServerProcess.h"
#include "support/UdpMember.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zt::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using net::DisconnectCause;

using test::HonestPair;
using test::UdpMember;

constexpr uint8_t kFiller = 2;

/// Whether the server's peak memory stays under what it may reach under any of these attacks. A server
/// built with AddressSanitizer keeps shadow memory and a quarantine of freed blocks: its figure is
/// not the program's, and only the other checks hold there.
void expectSmall(long peakKb) {
    EXPECT_GT(peakKb, 0);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(peakKb, 64 * 1024);
#endif
}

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
        UdpMember reader;
        ASSERT_TRUE(reader.enter(server.port(), "Slow", "arena"));
        std::vector<std::unique_ptr<UdpMember>> senders;
        for (int i = 0; i < c.senders; ++i) {
            senders.push_back(std::make_unique<UdpMember>());
            ASSERT_TRUE(senders.back()->enter(server.port(), "Aim" + std::to_string(i), "arena"));
        }

        // Every sender calls the reader's first view about 200 times a second, 200 bytes a call: within
        // its own quotas. The reader looks at its socket once in a while.
        const net::RpcRequest call{reader.actor * net::kViewIdsPerActor + 1, "bulk",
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
        EXPECT_EQ(honest.disturbance(), "");
        for (auto& s : senders)
            EXPECT_FALSE(s->ended);
        const long peak = test::memoryKb(server.pid());
        expectSmall(peak);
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
    std::vector<std::unique_ptr<UdpMember>> fillers;
    for (int i = 0; i < 8; ++i) {
        fillers.push_back(std::make_unique<UdpMember>());
        ASSERT_TRUE(fillers.back()->enter(server.port(), "Fill" + std::to_string(i), "arena"));
        for (const std::size_t size :
             i == 0 ? std::vector<std::size_t>{8000, 15000} : std::vector<std::size_t>{8000})
            fillers.back()->send(net::RaiseEventRequest{kFiller, net::Value(std::string(size, 'x')),
                                                        net::Receivers::others,
                                                        net::EventCaching::addToRoomCache});
    }
    EXPECT_TRUE(server.waitForLog("over 8192 bytes", 2s));
    ASSERT_TRUE(honest.a.readUntil([&] { return honest.a.eventsOfCode[kFiller] == 8; }, 3s));

    // The joiner reads nothing after its hello, and joins and leaves every 50 ms: each join has the
    // server send it the whole cache.
    UdpMember joiner;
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
    UdpMember late;
    ASSERT_TRUE(late.enter(server.port(), "Late", "arena"));
    EXPECT_TRUE(late.readUntil([&] { return late.eventsOfCode[kFiller] == 8; }, 3s));
    EXPECT_EQ(honest.disturbance(), "");
    const long peak = test::memoryKb(server.pid());
    expectSmall(peak);
    std::printf("[ figures  ] %d join cycles: server peak %ld kB\n", cycles, peak);
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace zt::server
