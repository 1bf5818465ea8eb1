// The link simulator between a test client and an echo on loopback: what it does to datagrams and to a
// stream is what its conditions say, each direction its own, and the same seed treats the same traffic
// the same way.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "support/linksim/LinkSimulator.h"
#include "support/linksim/LoopbackSocket.h"

namespace zt::linksim {
namespace {

// A text that does not parse is reported as a non-fatal failure with the parser's message, and the
// test carries on with default conditions.
LinkConditions conditions(const char* text) {
    std::string error;
    const std::optional<LinkConditions> c = LinkConditions::parse(text, error);
    EXPECT_TRUE(c) << text << ": " << error;
    return c.value_or(LinkConditions{});
}

TEST(LinkConditions, ReadsEveryKeyAndRefusesWhatItCannotUse) {
    const LinkConditions c =
        conditions("delay=75,jitter=20,loss=0.03,duplicate=0.01,reorder=0.02,reorderMs=40");
    EXPECT_EQ(c.delayMs, 75);
    EXPECT_EQ(c.jitterMs, 20);
    EXPECT_DOUBLE_EQ(c.loss, 0.03);
    EXPECT_DOUBLE_EQ(c.duplicate, 0.01);
    EXPECT_DOUBLE_EQ(c.reorder, 0.02);
    EXPECT_EQ(c.reorderMs, 40);
    EXPECT_EQ(conditions("").delayMs, 0) << "nothing given: a perfect link";
    // Each bad text is paired with a word its error has to contain. The cases are an unknown key,
    // a probability above 1, a negative delay, an empty value, a number with a unit behind it and
    // a key without "=".
    const struct {
        const char* text;
        const char* named;
    } bad[] = {{"lag=5", "lag"},    {"loss=1.5", "loss"},     {"delay=-1", "delay"},
               {"delay=", "delay"}, {"jitter=5ms", "jitter"}, {"loss", "loss"}};
    for (const auto& b : bad) {
        std::string error;
        EXPECT_FALSE(LinkConditions::parse(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.named), std::string::npos) << error;
    }
}

/// A simulator running in a thread of its own, between this test and an echo of its own.
class Link {
  public:
    // The thread starts in the body, once every member is built, because it uses `_simulator` and
    // `_stop` at once. The 30 seconds are only an upper bound; normally the destructor ends the
    // run.
    explicit Link(LinkSimulatorConfig config) : _simulator(config) {
        _thread = std::thread([this] { _simulator.run(30, _stop); });
    }
    ~Link() {
        // The flag has to be set before the join, or the join would wait for the run's full 30
        // seconds.
        _stop = true;
        _thread.join();
    }
    LinkSimulator& simulator() { return _simulator; }

  private:
    // The thread works on the two members declared before it, so they have to outlive it; the join
    // in the destructor sees to that.
    LinkSimulator _simulator;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

struct DatagramRun {
    // A datagram that never came back has no entry, so the map's size is the number of distinct
    // datagrams that survived both directions.
    std::map<uint32_t, std::vector<double>> roundTrips;  ///< by datagram number; two for a duplicate
    std::set<uint16_t> sourcePorts;                      ///< as the echo saw them
    std::vector<uint32_t> arrivalOrder;
};

/// `count` numbered datagrams from each of `members` sockets, one every millisecond, each echoed back.
DatagramRun echoDatagrams(const LinkSimulatorConfig& base, int count, int members = 1) {
    // The echo is bound first because its port is the simulator's target.
    const int echo = boundLoopbackSocket(SOCK_DGRAM);
    LinkSimulatorConfig config = base;
    config.udpTarget = localPort(echo);
    Link link(config);
    std::vector<int> sockets;
    for (int m = 0; m < members; ++m)
        sockets.push_back(connectedLoopbackSocket(SOCK_DGRAM, link.simulator().udpPort()));
    DatagramRun run;
    const double start = steadyNowMs();
    std::map<uint32_t, double> sentAt;
    uint32_t next = 0;
    // Time for the last datagrams to come home. With 20 ms up and 50 ms down it is 1000 + 2 * 70 =
    // 1140 ms, so 600 datagrams take 1740 ms in all.
    const double quietAfter = 1000 + 2 * (base.up.delayMs + base.down.delayMs + base.up.reorderMs);
    while (steadyNowMs() < start + count + quietAfter) {
        const double now = steadyNowMs();
        // Datagram `next` is due `next` ms after the start. A loop that has fallen behind catches
        // up by one number per turn.
        if (next < static_cast<uint32_t>(count) && now >= start + next) {
            for (std::size_t m = 0; m < sockets.size(); ++m) {
                // Packs the turn and the member into one number: turn 2, member 1 gives 33.
                // Numbers stay unique for up to 16 members.
                const uint32_t number = next * 16 + static_cast<uint32_t>(m);
                sentAt[number] = now;
                send(sockets[m], &number, sizeof number, 0);
            }
            ++next;
        }
        std::vector<pollfd> fds{{echo, POLLIN, 0}};
        for (int s : sockets)
            fds.push_back({s, POLLIN, 0});
        // The result is not needed, as the reads below do not block. The 1 ms limit keeps the
        // sending on schedule when nothing arrives.
        poll(fds.data(), fds.size(), 1);
        uint32_t number = 0;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        while (recvfrom(echo, &number, sizeof number, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                        &size) == sizeof number) {
            run.sourcePorts.insert(ntohs(from.sin_port));
            sendto(echo, &number, sizeof number, 0, reinterpret_cast<sockaddr*>(&from), size);
        }
        for (int s : sockets)
            while (recv(s, &number, sizeof number, MSG_DONTWAIT) == sizeof number) {
                // A duplicate adds a second time under the same number, measured from the same
                // sending.
                run.roundTrips[number].push_back(steadyNowMs() - sentAt[number]);
                run.arrivalOrder.push_back(number);
            }
    }
    for (int s : sockets)
        close(s);
    close(echo);
    return run;
}

TEST(LinkSimulator, DatagramsMeetTheirDirectionsDelayJitterLossAndDuplication) {
    LinkSimulatorConfig config;
    config.up = conditions("delay=20,jitter=5,loss=0.1,duplicate=0.05");
    config.down = conditions("delay=50");
    config.seed = 3;
    const int count = 600;
    const DatagramRun run = echoDatagrams(config, count);
    // Duplicates do not raise this share, since the map counts numbers. The tolerance allows 516
    // to 564 of the 600.
    const double arrived = static_cast<double>(run.roundTrips.size()) / count;
    EXPECT_NEAR(arrived, 0.9, 0.04) << "a tenth lost on the way up, none on the way down";
    int twice = 0;
    double lowest = 1e9, highest = 0;
    for (const auto& [number, trips] : run.roundTrips) {
        twice += trips.size() == 2;
        for (double t : trips) {
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
        }
    }
    EXPECT_NEAR(static_cast<double>(twice) / static_cast<double>(run.roundTrips.size()), 0.05, 0.03);
    EXPECT_GE(lowest, 65.0) << "never sooner than 20 - 5 up and 50 down";
    EXPECT_GT(highest - lowest, 6.0) << "the jitter spreads the round trips";
    EXPECT_EQ(echoDatagrams(config, count).roundTrips.size(), run.roundTrips.size())
        << "the same seed loses the same datagrams";
}

TEST(LinkSimulator, ReorderedDatagramsFallBehindAndEachMemberIsItsOwnPeer) {
    LinkSimulatorConfig config;
    config.up = conditions("delay=5,reorder=0.2,reorderMs=30");
    const DatagramRun run = echoDatagrams(config, 200, 3);
    EXPECT_EQ(run.roundTrips.size(), 600u) << "nothing lost";
    EXPECT_EQ(run.sourcePorts.size(), 3u) << "the server sees three peers, not one";
    // Counts the places where a number is followed by a smaller one: 16, 48, 32 counts once. A
    // late datagram thus counts once however many overtook it. About 120 of the 600 are held back.
    int overtaken = 0;
    for (std::size_t i = 1; i < run.arrivalOrder.size(); ++i)
        overtaken += run.arrivalOrder[i] < run.arrivalOrder[i - 1];
    EXPECT_GT(overtaken, 40) << "a fifth held back 30 ms behind datagrams sent every millisecond";
}

TEST(LinkSimulator, AStreamArrivesWholeAndInOrderThroughLossAtTheCostOfResends) {
    const int echo = boundLoopbackSocket(SOCK_STREAM);
    LinkSimulatorConfig config;
    config.tcpTarget = localPort(echo);
    config.up = conditions("delay=10,jitter=3,loss=0.05");
    config.down = conditions("delay=10,jitter=3,loss=0.05");
    Link link(config);
    const int client = connectedLoopbackSocket(SOCK_STREAM, link.simulator().tcpPort());
    ASSERT_GE(client, 0);
    // 200 messages of 100 bytes, one every 5 ms, each echoed: the time of each from its sending to its echo.
    std::vector<uint8_t> expected, received;
    std::vector<double> sentAt, trips;
    int server = -1;
    const double start = steadyNowMs();
    // 20000 bytes are the 200 messages of 100. The 15 second limit turns a stalled stream into a
    // failure instead of a hang.
    while (received.size() < 20000 && steadyNowMs() < start + 15000) {
        const double now = steadyNowMs();
        // The size of `sentAt` is also the next message's number, so message 199 is due 995 ms
        // after the start.
        if (sentAt.size() < 200 && now >= start + 5.0 * static_cast<double>(sentAt.size())) {
            uint8_t message[100];
            // Message 3 starts at 21 and message 40 at 280 - 256 = 24. No two of the 200 start
            // with the same byte, so a lost or swapped message shows in the comparison.
            for (std::size_t i = 0; i < sizeof message; ++i)
                message[i] = static_cast<uint8_t>(sentAt.size() * 7 + i);
            // MSG_NOSIGNAL makes a broken connection fail this check rather than end the process
            // with SIGPIPE.
            ASSERT_EQ(send(client, message, sizeof message, MSG_NOSIGNAL), 100);
            expected.insert(expected.end(), message, message + sizeof message);
            sentAt.push_back(now);
        }
        if (server < 0) server = accept4(echo, nullptr, nullptr, SOCK_NONBLOCK);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // Until the echo has accepted, `server` is -1 and only the client is polled.
        poll(fds, server < 0 ? 1 : 2, 1);
        uint8_t buffer[4096];
        ssize_t n = 0;
        while (server >= 0 && (n = recv(server, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            send(server, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
        while ((n = recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            // A stream keeps no message borders, so a message counts as back when its last byte is
            // in. Going from 250 to 380 bytes moves the count from 2 to 3 and times message 2.
            const std::size_t before = received.size() / 100;
            received.insert(received.end(), buffer, buffer + n);
            for (std::size_t m = before; m < received.size() / 100; ++m)
                trips.push_back(steadyNowMs() - sentAt[m]);
        }
    }
    EXPECT_TRUE(received == expected) << "every byte, in order";
    // Fatal, because `front()` and `back()` below need a filled list.
    ASSERT_EQ(trips.size(), 200u);
    std::sort(trips.begin(), trips.end());
    EXPECT_GE(trips.front(), 14.0) << "never sooner than 10 - 3 each way";
    EXPECT_GE(trips.back(), 20.0 + LinkSimulator::retransmitMs(config.up, config.down))
        << "those behind a lost segment wait for its resend";
    close(client);
    if (server >= 0) close(server);
    close(echo);
}

}  // namespace
}  // namespace zt::linksim
