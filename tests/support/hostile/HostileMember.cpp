// zintar-hostile PORT MODE: joins the open room of the server at 127.0.0.1:PORT as a modified client
// would, tries MODE for a bounded time, and prints one JSON line of what it saw.
//   cheat: writes "score" = [70, 0] (plainly and as a checked write), moves "startTime", forges damage
//          with a huge amount and a stranger's shooter, floods spawns with forged ids and repeated views,
//          then floods events until the server ends the connection.
//   outcome: plays for the match's outcome against its rules: takes an honest member's nickname, spawns
//          its player under a long name with a newline, announces its own death again and again with
//          a point each time, writes bare points, deals damage from its own unarmed fighter to every
//          fighter, teleports 600 m every 100 ms; then stays until the match ends.
//   amplify S: asks the master for kills and deaths at 290 a second for S seconds.
//   idle N: opens N connections that never say hello; reports how each ended.
#include "network/contract/RemoteCalls.h"
#include "network/contract/MatchEventCodec.h"
#include "network/contract/PoseCodec.h"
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

namespace ev = zt::matchevents;

struct Seen : NetListener {
    int refusedWrites = 0;
    bool matchEnded = false;
    void onSetRoomPropertiesFailed(const std::string&) override { ++refusedWrites; }
    void onEvent(const NetEvent& event) override {
        matchEnded = matchEnded || event.code == ev::endMatchCode;
    }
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

/// Connects as the game would and joins the open room; false (with the JSON line printed) when it could not.
bool join(NetClient& client, Seen& seen, uint16_t port, const std::string& nickname) {
    client.addListener(seen);
    NetSettings settings;
    settings.port = port;
    client.gameVersion("1");  // the game's, so that it meets the honest members
    client.nickname(nickname);
    if (!client.connect(settings)) return false;
    serviceFor(client, 1);
    for (int i = 0; i < 400 && client.state() != ConnectionState::connectedToMaster; ++i)
        serviceFor(client, 10);
    client.joinRandomRoom();
    for (int i = 0; i < 400 && !client.inRoom(); ++i)
        serviceFor(client, 10);
    if (client.inRoom()) return true;
    std::printf("{\"joined\": false}\n");
    return false;
}

Value heldScore(const NetClient& client) {
    const Value* held = client.roomProperties().find("score");
    return held ? *held : Value();
}

Value nextPoint(const NetClient& client, int team) {
    int32_t blue = 0, red = 0;
    if (const Value* held = client.roomProperties().find("score"))
        if (const ValueArray* a = held->as<ValueArray>(); a && a->size() == 2) {
            blue = a->at(0).as<int32_t>() ? *a->at(0).as<int32_t>() : 0;
            red = a->at(1).as<int32_t>() ? *a->at(1).as<int32_t>() : 0;
        }
    return team == 0 ? score(blue + 1, red) : score(blue, red + 1);
}

/// A fighter's pose that jumps from one end of the arena's range to the other at every record.
struct Teleporter : NetObserver {
    int records = 0;
    void writeStream(NetStreamWriter& writer) override {
        const float x = ++records % 2 ? 300.0f : -300.0f;
        const auto [planar, heightAndYaw] = zt::posecodec::pack({{x, 0, 0}, 0});
        writer.write(planar);
        writer.write(heightAndYaw);
    }
    void readStream(NetStreamReader&, const NetStreamInfo&) override {}
};

int outcome(uint16_t port) {
    NetClient client(std::make_unique<EnetTransport>());
    Seen seen;
    if (!join(client, seen, port, "Ann")) return 1;
    const int32_t me = client.localActor();
    const std::string nickname = client.localMember() ? client.localMember()->nickname : std::string();

    // Its player, on the master's team, under a name no scoreboard can show.
    NetView player;
    Teleporter teleporter;
    client.registerView(player);
    player.viewId(me * kViewIdsPerActor + 1);
    player.addObserver(teleporter);
    const ev::Spawn spawn{me, {0, 0, 0}, 0, player.viewId(), 100, "Ann\n" + std::string(3009, 'x')};
    client.raiseEvent(ev::spawnCode, ev::encode(spawn),
                      RaiseEventOptions{Receivers::others, EventCaching::addToRoomCache});
    serviceFor(client, 300);

    // Its own death, 75 times, each with a point for the other team; then 60 bare points.
    for (int i = 0; i < 75; ++i) {
        client.raiseEvent(ev::killerInfoCode, ev::encode(ev::KillerInfo{-1, me}),
                          RaiseEventOptions{Receivers::all});
        client.setRoomProperties(ValueTable{{"score", nextPoint(client, 1)}},
                                 ValueTable{{"score", heldScore(client)}});
        serviceFor(client, 18);
    }
    for (int i = 0; i < 60; ++i) {
        client.setRoomProperties(ValueTable{{"score", nextPoint(client, i % 2)}},
                                 ValueTable{{"score", heldScore(client)}});
        serviceFor(client, 10);
    }

    // A sniper's head shot from its own fighter, which never announced a gun, to every fighter of both
    // teams, every 50 ms for three seconds: all while its player teleports.
    NetView victim;
    client.registerView(victim);
    int calls = 0;
    for (int round = 0; round < 60; ++round) {
        for (int32_t owner = 1; owner < me; ++owner)
            for (int32_t n = 1; n <= 8; ++n, ++calls) {
                victim.viewId(owner * kViewIdsPerActor + n);
                victim.rpc(zt::remote_calls::getDamage, RpcTarget::owner, {Value(520), Value(me)});
            }
        serviceFor(client, 50);
    }

    // Then it plays on quietly until the match ends (bounded by the test's match length).
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!seen.matchEnded && client.state() != ConnectionState::disconnected &&
           std::chrono::steady_clock::now() < stop)
        serviceFor(client, 50);
    std::printf(
        "{\"joined\": true, \"actor\": %d, \"nickname\": \"%s\", \"refusedWrites\": %d, \"damageCalls\": %d, "
        "\"records\": %d, \"matchEnded\": %s, \"cause\": \"%s\"}\n",
        me, nickname.c_str(), seen.refusedWrites, calls, teleporter.records,
        seen.matchEnded ? "true" : "false", std::string(toString(client.lastDisconnectCause())).c_str());
    return 0;
}

int amplify(uint16_t port, int seconds) {
    NetClient client(std::make_unique<EnetTransport>());
    Seen seen;
    if (!join(client, seen, port, "Echo")) return 1;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int asked = 0;
    while (client.state() != ConnectionState::disconnected && std::chrono::steady_clock::now() < stop) {
        for (int i = 0; i < 3; ++i, ++asked)
            client.raiseEvent(ev::getKDCode, ev::encode(ev::GetKD{1}),
                              RaiseEventOptions{Receivers::masterClient});
        serviceFor(client, 10);
    }
    std::printf("{\"joined\": true, \"asked\": %d, \"cause\": \"%s\"}\n", asked,
                std::string(toString(client.lastDisconnectCause())).c_str());
    return 0;
}

int cheat(uint16_t port) {
    NetClient client(std::make_unique<EnetTransport>());
    Seen seen;
    if (!join(client, seen, port, "Mallory\x1b[2J")) return 1;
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
        std::fprintf(stderr, "usage: zintar-hostile PORT cheat | outcome | amplify SECONDS | idle N\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "zintar-hostile: bad port %s\n", argv[1]);
        return 2;
    }
    const std::string mode = argv[2];
    if (mode == "cheat") return cheat(static_cast<uint16_t>(port));
    if (mode == "outcome") return outcome(static_cast<uint16_t>(port));
    if (mode == "amplify" && argc >= 4) return amplify(static_cast<uint16_t>(port), std::atoi(argv[3]));
    if (mode == "idle" && argc >= 4) return idle(static_cast<uint16_t>(port), std::atoi(argv[3]));
    std::fprintf(stderr, "zintar-hostile: unknown mode %s\n", mode.c_str());
    return 2;
}
