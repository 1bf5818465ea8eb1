// The server's config file and command line: what is read, and what stops the start.
#include "ServerConfig.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

namespace zt::server {
namespace {

TEST(ServerConfig, ReadsEverySettingOverTheDefaults) {
    auto config = parseServerConfig(R"({"bind": "127.0.0.1", "port": 0, "maxConnections": 12,
        "maxMembersPerRoom": 8, "gameVersions": ["1", "1.1"], "timeoutMs": 3000, "maxMessageBytes": 2048,
        "log": {"level": "warning", "file": "/tmp/x.log", "statsIntervalSeconds": 0}})",
                                    "test.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->bind, "127.0.0.1");
    EXPECT_EQ(config->port, 0);
    EXPECT_EQ(config->maxConnections, 12u);
    EXPECT_EQ(config->maxMembersPerRoom, 8u);
    EXPECT_EQ(config->gameVersions, (std::vector<std::string>{"1", "1.1"}));
    EXPECT_EQ(config->timeoutMs, 3000u);
    EXPECT_EQ(config->maxMessageBytes, 2048u);
    EXPECT_EQ(config->logLevel, "warning");
    EXPECT_EQ(config->logFile, "/tmp/x.log");
    EXPECT_EQ(config->statsIntervalSeconds, 0u);

    auto partial = parseServerConfig(R"({"port": 4000})", "test.json");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->port, 4000);
    EXPECT_EQ(partial->maxConnections, ServerConfig{}.maxConnections)
        << "what the file leaves out keeps its default";
}

TEST(ServerConfig, TheShippedSampleListsTheDefaults) {
    auto sample = readServerConfig("server/zintar-server.json");
    ASSERT_TRUE(sample) << sample.error();
    const ServerConfig defaults;
    EXPECT_EQ(sample->bind, defaults.bind);
    EXPECT_EQ(sample->port, defaults.port);
    EXPECT_EQ(sample->webSocketPort, defaults.webSocketPort);
    EXPECT_EQ(sample->webSocket.backedUpBytes, defaults.webSocket.backedUpBytes);
    EXPECT_EQ(sample->webSocket.maxBacklogBytes, defaults.webSocket.maxBacklogBytes);
    EXPECT_EQ(sample->webSocket.maxBacklogMs, defaults.webSocket.maxBacklogMs);
    EXPECT_EQ(sample->webSocket.dropSuperseded, defaults.webSocket.dropSuperseded);
    EXPECT_EQ(sample->maxConnections, defaults.maxConnections);
    EXPECT_EQ(sample->maxMembersPerRoom, defaults.maxMembersPerRoom);
    EXPECT_EQ(sample->timeoutMs, defaults.timeoutMs);
    EXPECT_EQ(sample->maxMessageBytes, defaults.maxMessageBytes);
    EXPECT_EQ(sample->connectionsPerAddress, defaults.connectionsPerAddress);
    EXPECT_EQ(sample->quotas.messagesPerSecond, defaults.quotas.messagesPerSecond);
    EXPECT_EQ(sample->quotas.idleTimeoutMs, defaults.quotas.idleTimeoutMs);
    EXPECT_EQ(sample->quotas.kickAfterMs, defaults.quotas.kickAfterMs);
    EXPECT_EQ(sample->statsIntervalSeconds, defaults.statsIntervalSeconds);
}

TEST(ServerConfig, AnyMistakeStopsTheStartNamingTheKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"port: 1",
         "server config test.json: not valid JSON, parse error at line 1, column 1: syntax error "
         "while parsing value - invalid literal; last read: 'p'"},
        {"{\n  \"port\": 1,\n  \"bind\" \"0.0.0.0\"\n}",
         "server config test.json: not valid JSON, parse error at line 3, column 18: syntax error while "
         "parsing object separator - unexpected string literal; expected ':'"},
        {R"({"port": 1e400})", "server config test.json: not valid JSON, number overflow parsing '1e400'"},
        {"[1, 2]", "server config test.json: not a JSON object"},
        // Whole numbers past the signed and the unsigned 64-bit range: named as written.
        {R"({"port": 18446744073709551615})",
         "server config test.json: port = 18446744073709551615 is out of range 0 to 65535"},
        {R"({"port": 9223372036854775808})",
         "server config test.json: port = 9223372036854775808 is out of range 0 to 65535"},
        {R"({"webSocketPort": -9223372036854775808})",
         "server config test.json: webSocketPort = -9223372036854775808 is out of range -1 to 65535"},
        {R"({"maxConnections": 18446744073709551616})",
         "server config test.json: maxConnections = 1.8446744073709552e+19 is out of range 1 to 4000"},
        {R"({"prot": 1})", "server config test.json: prot is not a setting of the server"},
        {R"({"port": "27015"})", "server config test.json: port must be a whole number"},
        {R"({"port": 70000})", "server config test.json: port = 70000 is out of range 0 to 65535"},
        {R"({"webSocketPort": -2})",
         "server config test.json: webSocketPort = -2 is out of range -1 to 65535"},
        {R"({"webSocket": {"dropSuperseded": 1}})",
         "server config test.json: webSocket.dropSuperseded must be true or false"},
        {R"({"maxConnections": 0})", "server config test.json: maxConnections = 0 is out of range 1 to 4000"},
        {R"({"timeoutMs": 1.5})", "server config test.json: timeoutMs must be a whole number"},
        {R"({"gameVersions": ["1", 2]})",
         "server config test.json: gameVersions must be an array of strings"},
        {R"({"log": "loud"})", "server config test.json: log must be an object"},
        {R"({"log": {"level": "debug"}})",
         R"(server config test.json: log.level must be "info" or "warning")"},
        {R"({"log": {"colour": true}})",
         "server config test.json: log.colour is not a setting of the server"},
    };
    for (const Case& c : cases) {
        auto config = parseServerConfig(c.text, "test.json");
        ASSERT_FALSE(config) << c.text;
        EXPECT_EQ(config.error(), c.message);
    }
}

TEST(ServerCommandLine, AnUnusableCommandLineOrConfigEndsTheProcessWithStatus2AndAMessage) {
    zt::test::ServerProcess first;
    ASSERT_TRUE(first.ok()) << first.error();
    struct Case {
        zt::test::ServerProcess::Options options;
        std::string message;
    };
    const Case cases[] = {
        {{.args = {"--port", "99999"}}, "--port: Value 99999 not in range"},
        {{.args = {"--port", "twelve"}}, "--port"},
        {{.args = {"--ws-port", "65536"}}, "--ws-port: Value 65536 not in range"},
        {{.args = {"--config", "/nonexistent/zintar.json"}},
         "server config /nonexistent/zintar.json: cannot be read"},
        {{.config = R"({"maxMembersPerRoom": 300})"}, "maxMembersPerRoom = 300 is out of range"},
        {{.config = "{\"port\": 1,\n\"bind\": }"}, "not valid JSON, parse error at line 2, column 9"},
        {{.config = R"({"log": {"file": "/nonexistent/dir/server.log"}})"},
         "log file /nonexistent/dir/server.log cannot be opened"},
        {{.args = {"--bind", "not-an-address"}}, "\"not-an-address\" is not an IPv4 address"},
        // Listening where another server already does.
        {{.args = {"--port", std::to_string(first.port())}},
         "cannot listen on 127.0.0.1:" + std::to_string(first.port())},
    };
    for (const Case& c : cases) {
        zt::test::ServerProcess server(c.options);
        EXPECT_FALSE(server.ok());
        EXPECT_NE(server.error().find(c.message), std::string::npos) << server.error();
        EXPECT_EQ(server.exitStatus(), 2) << server.error();
    }
}

}  // namespace
}  // namespace zt::server
