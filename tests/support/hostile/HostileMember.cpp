// zintar-hostile PORT MODE: joins the open room of the server at 127.0.0.1:PORT as a modified client
// would, tries MODE for a bounded time, and prints one JSON line of what it saw.
//   cheat: writes "score" = [70, 0] (plainly and as a checked write), moves "startTime", forges damage
//          with a huge amount and a stranger's shooter, floods spawns with forged ids and repeated views,
//          then floods events until the server ends the connection.
//   idle N: opens N connections that never say hello; reports how each ended.
#include "network/contract/RemoteCalls.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetView.h"
#include "platform/net/native/EnetTransport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace zt::net;

namespace {

struct Seen : NetListener {
    int refusedWrites = 0;
    void onSetRoomPropertiesFailed(const std::string&) override { ++refusedWrites; }
};

/// Services the client for `ms` milliseconds, or until it is disconnected.
void serviceFor(NetClient& client, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && client.state() != ConnectionState::disconnected) {
        client.service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Value score(int32_t blue, int32_t red) {
    return Value(ValueArray{Value(blue), Value(red)});
}

int cheat(uint16_t port) {
    NetClient client(std::make_unique<EnetTransport>());
    Seen seen;
    client.addListener(seen);
    NetSettings settings;
    settings.port = port;
    client.gameVersion("1");  // the game's, so that it meets the honest members
    client.nickname("Mallory\x1b[2J");
    if (!client.connect(settings)) return 1;
    serviceFor(client, 1);
    for (int i = 0; i < 400 && client.state() != ConnectionState::connectedToMaster; ++i)
        serviceFor(client, 10);
    client.joinRandomRoom();
    for (int i = 0; i < 400 && !client.inRoom(); ++i)
        serviceFor(client, 10);
    if (!client.inRoom()) {
        std::printf("{\"joined\": false}\n");
        return 1;
    }
    const int32_t me = client.localActor();

    // The score and the clock.
    client.setRoomProperties(ValueTable{{"score", score(70, 0)}});
    client.setRoomProperties(ValueTable{{"score", score(70, 0)}}, ValueTable{{"score", score(0, 0)}});
    client.setRoomProperties(ValueTable{{"startTime", Value(0.0)}});
    client.setRoomProperties(ValueTable{{"winner", Value("Mallory")}});
    serviceFor(client, 300);

    // Damage to every fighter of the master (actor 1): a huge amount, from a bot it does not run.
    NetView forged;
    client.registerView(forged);
    for (int32_t n = 1; n <= 12; ++n) {
        forged.viewId(1 * kViewIdsPerActor + n);
        forged.rpc(zt::remote_calls::getDamage, RpcTarget::owner, {Value(100000), Value(1000)});
        forged.rpc(zt::remote_calls::getDamage, RpcTarget::owner, {Value(100000), Value(me)});
    }
    serviceFor(client, 300);

    // Spawns: forged ids, others' views, repeated views; all cached for later joiners.
    for (int i = 0; i < 300; ++i) {
        const int32_t id = i % 3 == 0 ? 1000 - i % 10 : (i % 3 == 1 ? me : 1);
        const int32_t view = i % 2 ? me * kViewIdsPerActor + 1 : kViewIdsPerActor + 1;
        ValueArray data{Value(Vec3{0, 0, 0}), Value(i % 2),   Value(view),
                        Value(500),           Value("Clone"), Value(id)};
        client.raiseEvent(101, Value(ValueTable{{"id", Value(id)}, {"data", Value(std::move(data))}}),
                          RaiseEventOptions{Receivers::others, EventCaching::addToRoomCache});
        if (i % 50 == 0) serviceFor(client, 20);
    }
    serviceFor(client, 500);

    // A flood until the server has had enough (bounded: ten seconds).
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int flooded = 0;
    while (client.state() != ConnectionState::disconnected && std::chrono::steady_clock::now() < stop) {
        for (int i = 0; i < 20; ++i, ++flooded)
            client.raiseEvent(1, Value(std::string(200, 'x')), RaiseEventOptions{});
        serviceFor(client, 2);
    }
    std::printf(
        "{\"joined\": true, \"actor\": %d, \"refusedWrites\": %d, \"flooded\": %d, \"cause\": \"%s\"}\n", me,
        seen.refusedWrites, flooded, std::string(toString(client.lastDisconnectCause())).c_str());
    return 0;
}

int idle(uint16_t port, int count) {
    std::vector<std::unique_ptr<EnetTransport>> links;
    std::vector<std::string> ends(static_cast<std::size_t>(count));
    NetSettings settings;
    settings.port = port;
    for (int i = 0; i < count; ++i) {
        links.push_back(std::make_unique<EnetTransport>());
        links.back()->open(settings);
    }
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::size_t ended = 0;
    std::vector<TransportEvent> events;
    while (ended < links.size() && std::chrono::steady_clock::now() < stop) {
        for (std::size_t i = 0; i < links.size(); ++i) {
            events.clear();
            links[i]->poll(events);
            for (const TransportEvent& e : events) {
                if (e.kind == TransportEvent::Kind::disconnected && ends[i].empty()) {
                    ends[i] = std::string(toString(e.cause));
                    ++ended;
                } else if (e.kind == TransportEvent::Kind::message) {
                    if (auto* d = std::get_if<DisconnectMessage>(&e.message); d && ends[i].empty()) {
                        ends[i] = std::string(toString(d->cause));
                        ++ended;
                    }
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string list;
    for (const std::string& e : ends)
        list += (list.empty() ? "\"" : ", \"") + (e.empty() ? std::string("open") : e) + "\"";
    std::printf("{\"ends\": [%s]}\n", list.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zintar-hostile PORT cheat | zintar-hostile PORT idle N\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "zintar-hostile: bad port %s\n", argv[1]);
        return 2;
    }
    const std::string mode = argv[2];
    if (mode == "cheat") return cheat(static_cast<uint16_t>(port));
    if (mode == "idle" && argc >= 4) return idle(static_cast<uint16_t>(port), std::atoi(argv[3]));
    std::fprintf(stderr, "zintar-hostile: unknown mode %s\n", mode.c_str());
    return 2;
}
