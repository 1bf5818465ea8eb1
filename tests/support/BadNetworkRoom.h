#pragma once
// One room of autopiloted members, each behind a link simulator of its own, on a real server on
// loopback: the bad-network match of the tests and of the benchmark. The first member is the master;
// the others are started once it is in its match. Everything ends within the match's length and a
// minute and a half.
//
// A target that uses it calls zintar_uses_server, zintar_uses_game and zintar_uses_linksim.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ClientProcess.h"
#include "support/LinkSimProcess.h"
#include "support/MatchTrace.h"
#include "support/ServerProcess.h"

namespace zt::test {

struct LinkedMember {
    std::string nickname;
    bool webSocket = false;
    /// LinkConditions, both ways.
    std::string conditions;
};

struct BadNetworkMatch {
    std::string error;                    ///< empty when the room played
    std::vector<nlohmann::json> reports;  ///< each member's --json report, in the members' order
    std::vector<MemberTrace> traces;
    std::vector<std::string> linkFigures;  ///< each link's closing line
    std::vector<std::string> logs;
    std::string serverLog;
};

/// 150 ms round trip, 20 ms of jitter, 3 % loss each way (and a few duplicates).
inline const char* const usualLink = "delay=75,jitter=20,loss=0.03,duplicate=0.005";
/// 300 ms round trip, 20 ms of jitter, 5 % loss each way.
inline const char* const farLink = "delay=150,jitter=20,loss=0.05,duplicate=0.005";

inline BadNetworkMatch playThroughBadNetwork(const std::vector<LinkedMember>& members, int matchSeconds,
                                             uint64_t seed, std::vector<std::string> serverArgs = {}) {
    using namespace std::chrono_literals;
    BadNetworkMatch out;
    ServerProcess server({.args = std::move(serverArgs)});
    if (!server.ok()) {
        out.error = server.error();
        return out;
    }
    const TempDir traces("traces");
    std::vector<std::unique_ptr<LinkSimProcess>> links;
    std::vector<std::unique_ptr<ClientProcess>> clients;
    const int leaveAfter = matchSeconds + 60;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const LinkedMember& m = members[i];
        links.push_back(
            std::make_unique<LinkSimProcess>(LinkSimProcess::Options{.udpTarget = server.port(),
                                                                     .tcpTarget = server.wsPort(),
                                                                     .up = m.conditions,
                                                                     .down = m.conditions,
                                                                     .seed = seed * 100 + i,
                                                                     .seconds = leaveAfter + 60.0}));
        if (!links.back()->ok()) {
            out.error = links.back()->error();
            return out;
        }
        const std::string address = m.webSocket ? "ws://127.0.0.1:" + std::to_string(links.back()->tcpPort())
                                                : "127.0.0.1:" + std::to_string(links.back()->udpPort());
        std::vector<std::string> args =
            autopilotMember(address, m.nickname, leaveAfter, matchSeconds, seed * 10 + i);
        args.insert(args.end(), {"--trace", (traces / m.nickname).string()});
        clients.push_back(std::make_unique<ClientProcess>(args));
        if (i == 0 && !clients[0]->waitForLog("client: in the match", 30s)) {
            out.error = "the first member did not get into a match: " + clients[0]->log();
            return out;
        }
    }
    for (auto& c : clients) {
        out.reports.push_back(c->finish(std::chrono::seconds(leaveAfter + 30)));
        out.logs.push_back(c->log());
    }
    for (auto& l : links)
        out.linkFigures.push_back(l->stop());
    out.serverLog = server.log();
    // ZINTAR_KEEP_TRACES=DIR keeps the members' traces there, for a closer look.
    const char* keep = std::getenv("ZINTAR_KEEP_TRACES");
    for (const LinkedMember& m : members) {
        out.traces.push_back(MemberTrace::read((traces / m.nickname).string()));
        if (keep && *keep)
            std::filesystem::copy_file(traces / m.nickname, std::filesystem::path(keep) / m.nickname,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    return out;
}

}  // namespace zt::test
