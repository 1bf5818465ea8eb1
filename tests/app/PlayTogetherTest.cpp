// Eight friends who press Play within two seconds of each other: real headless game clients and a real
// zintar-server on loopback. They share one room, the humans are spread over both teams, bots fill the
// rest, and nobody is disconnected by the master.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/ClientProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ClientProcess;
using test::ServerProcess;

TEST(PlayTogether, EightMembersWithinTwoSecondsShareARoomAndNobodyIsKicked) {
    ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    std::vector<std::unique_ptr<ClientProcess>> members;
    for (int i = 0; i < 8; ++i) {
        members.push_back(std::make_unique<ClientProcess>(
            test::autopilotMember(address, "P" + std::to_string(i), 50, 20, 40 + static_cast<uint64_t>(i))));
        std::this_thread::sleep_for(250ms);  // eight presses of Play spread over two seconds
    }
    std::vector<nlohmann::json> reports;
    for (auto& m : members) {
        reports.push_back(m->finish(60s));
        ASSERT_TRUE(reports.back().is_object()) << m->log();
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const nlohmann::json& r = reports[i];
        SCOPED_TRACE("member " + std::to_string(i));
        EXPECT_EQ(r["end"], "clock") << r.dump() << "\n" << members[i]->log();
        EXPECT_EQ(r["room"], reports[0]["room"]) << "one room for all";
        std::vector<int> humans(2, 0), fighters(2, 0);
        for (const auto& f : r["fighters"]) {
            const auto team = f["team"].get<std::size_t>();
            ++fighters.at(team);
            humans.at(team) += f["type"] == "player";
        }
        EXPECT_EQ(fighters, (std::vector<int>{5, 5})) << "bots fill the rest";
        EXPECT_TRUE(humans == (std::vector<int>{4, 4}) || humans == (std::vector<int>{5, 3}) ||
                    humans == (std::vector<int>{3, 5}))
            << humans[0] << " against " << humans[1];
        EXPECT_EQ(members[i]->status(), 0);
    }
    EXPECT_EQ(server.log().find("rule-breaking"), std::string::npos)
        << "the server's rules refused nothing of an honest match:\n"
        << server.log();
}

}  // namespace
}  // namespace zt
