#pragma once
// A member of a real room server spoken by hand over the game's own UDP transport. It reads only when
// told to, so a test or benchmark can make it slow or have it never read at all; and two honest members
// that send each other numbered events, to show that an attack beside them leaves them undisturbed.
//
//   zt::test::UdpMember m;
//   m.enter(server.port(), "Ann", "arena");   // connects, says hello, joins or makes "arena"
//   m.send(net::RaiseEventRequest{...});
//   m.read();                                 // takes in what has arrived
#include "platform/net/native/EnetTransport.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zt::test {

/// A figure of a process's /proc status in kB ("VmHWM:" its peak resident memory, "VmRSS:" the resident
/// memory now); 0 when it cannot be read.
inline long memoryKb(pid_t pid, std::string_view field = "VmHWM:") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stol(line.substr(field.size()));
    return 0;
}

class UdpMember {
  public:
    using Clock = std::chrono::steady_clock;

    /// Connects to 127.0.0.1:`port`, says hello and, unless `room` is empty, joins (or makes) that room.
    bool enter(uint16_t port, const std::string& nickname, const std::string& room) {
        using namespace std::chrono_literals;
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

    /// Pings every two seconds, as the game's client does, so that the server does not end a member
    /// that has nothing else to say as idle.
    void keepAlive() {
        if (Clock::now() - _lastPing < std::chrono::seconds(2)) return;
        _lastPing = Clock::now();
        _link.send(net::PingRequest{0});
    }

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
            if (auto* records = std::get_if<net::ViewRecordsMessage>(&e.message))
                for (const net::ViewRecord& r : records->records)
                    if (!r.values.empty())
                        if (const int32_t* n = r.values[0].as<int32_t>())
                            recordsFrom[records->sender].push_back(*n);
            if (auto* event = std::get_if<net::EventMessage>(&e.message)) {
                ++eventsOfCode[event->code];
                if (const int32_t* n = event->content.as<int32_t>()) numbersFrom[event->sender].push_back(*n);
            }
        }
    }

    /// Reads until `condition` holds, the connection ends or `timeout` passes; whether it holds.
    template <typename Condition>
    bool readUntil(Condition condition, std::chrono::milliseconds timeout) {
        const auto giveUpAt = Clock::now() + timeout;
        for (read(); !condition() && !ended && Clock::now() < giveUpAt; read())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return condition();
    }

    int32_t actor = 0;
    std::optional<net::DisconnectCause> ended;
    std::map<int32_t, std::vector<int32_t>> numbersFrom;  ///< events whose content is a number, by sender
    /// The first value of each stream record that is a number, by sender, in the order they came.
    std::map<int32_t, std::vector<int32_t>> recordsFrom;
    std::map<uint8_t, int> eventsOfCode;

  private:
    net::EnetTransport _link;
    std::vector<net::TransportEvent> _events;
    bool _connected = false;
    bool _welcomed = false;
    Clock::time_point _lastPing = Clock::now();
};

/// Two honest members who send each other a numbered event every 50 ms while an attack runs.
struct HonestPair {
    static constexpr uint8_t kNumbered = 1;
    UdpMember a, b;
    int32_t next = 0;
    UdpMember::Clock::time_point lastSent = UdpMember::Clock::now();

    bool enter(uint16_t port, const std::string& room) {
        return a.enter(port, "Ann", room) && b.enter(port, "Bob", room);
    }
    /// Reads, and sends the next numbers when they are due. Call it every few milliseconds.
    void play() {
        a.read();
        b.read();
        if (UdpMember::Clock::now() - lastSent < std::chrono::milliseconds(50)) return;
        lastSent = UdpMember::Clock::now();
        for (UdpMember* m : {&a, &b})
            m->send(net::RaiseEventRequest{kNumbered, net::Value(next), net::Receivers::others,
                                           net::EventCaching::doNotCache});
        ++next;
    }
    /// Lets the last events arrive; then what went wrong for either, or empty: both still connected, each
    /// having heard every number of the other, in order.
    std::string disturbance() {
        using namespace std::chrono_literals;
        std::vector<int32_t> all(static_cast<std::size_t>(next));
        std::iota(all.begin(), all.end(), 0);
        a.readUntil([&] { return a.numbersFrom[b.actor].size() >= all.size(); }, 3s);
        b.readUntil([&] { return b.numbersFrom[a.actor].size() >= all.size(); }, 3s);
        std::string why;
        for (auto [me, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            if (me->ended) why += fmt::format("actor {} was disconnected; ", me->actor);
            if (me->numbersFrom[other->actor] != all)
                why += fmt::format("actor {} heard {} of {} numbers, or out of order; ", me->actor,
                                   me->numbersFrom[other->actor].size(), all.size());
        }
        return why;
    }
};

}  // namespace zt::test
