// The server's config file and command line: what is read, and what stops the start.
#include "ServerConfig.h"
#include "ServerSettings.h"
#include "support/ServerProcess.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace zt::server {
namespace {

// A parse result tests true when it holds a config and otherwise carries the message in error().
// The nested log object lands in flat members: log.level becomes logLevel, log.file becomes
// logFile.
TEST(ServerConfig, ReadsEverySettingOverTheDefaults) {
    auto config = parseServerConfig(R"({"bind": "127.0.0.1", "port": 0, "maxConnections": 12,
        "maxMembersPerRoom": 8, "gameVersions": ["1", "1.1"], "timeoutMs": 3000, "maxMessageBytes": 2048,
        "log": {"level": "warning", "file": "/tmp/x.log", "statsIntervalSeconds": 0}})",
                                    "test.json");
    // ASSERT rather than EXPECT, because the lines below dereference config, which holds no value
    // after a failed parse.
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

    // A file with one key is complete. The expected value comes from a fresh ServerConfig, not a
    // literal, so a default can change without an edit here.
    auto partial = parseServerConfig(R"({"port": 4000})", "test.json");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->port, 4000);
    EXPECT_EQ(partial->maxConnections, ServerConfig{}.maxConnections)
        << "what the file leaves out keeps its default";
}

TEST(ServerConfig, TheShippedSampleIsTheTableAtItsDefaults) {
    // The path is relative, so the test has to run from the directory that holds server/. Binary
    // mode keeps line endings as they are on disk, since the comparison below is byte for byte.
    std::ifstream in("server/zintar-server.json", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string sample{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(sample, formatServerConfig(ServerConfig{}))
        << "server/zintar-server.json differs from the settings table: rewrite it with "
           "zintar-server --print-config > server/zintar-server.json";
}

TEST(ServerConfig, EverySettingOfTheTableIsReadBackAsWrittenAndItsDefaultIsInRange) {
    // Each setting moved off its default (to its range's far end, another text, the other truth
    // value), written out and read back: what comes back is what was written, setting by setting.
    ServerConfig moved;
    // Collected during the walk so that duplicates can be looked for at the end.
    std::vector<std::string> keys;
    // member is a mutable reference into moved, so each assignment below changes the config that
    // is written out later.
    forEachServerSetting(
        [&](const ServerSetting& s, auto& member) {
            using T = std::decay_t<decltype(member)>;
            keys.emplace_back(s.key);
            // The bool branch has to come first: std::is_arithmetic_v is true for bool as well,
            // and the range branch would otherwise take it.
            if constexpr (std::is_same_v<T, bool>) {
                member = !member;
            } else if constexpr (std::is_arithmetic_v<T>) {
                // member still holds its default here, so these checks are on the default itself;
                // they must stay ahead of the assignment below. The casts bring signed and
                // unsigned members to one signed type before comparing.
                EXPECT_GE(static_cast<int64_t>(member), s.min) << s.key;
                EXPECT_LE(static_cast<int64_t>(member), s.max) << s.key;
                // Strictly less: with a single allowed value there would be no other end to move
                // to.
                EXPECT_LT(s.min, s.max) << s.key;
                // limits.kickAfterMs, 3000 in a range of 0 to 600000, moves to 600000; a default
                // already at its maximum goes to the minimum instead.
                member = static_cast<T>(static_cast<int64_t>(member) == s.max ? s.min : s.max);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // The text has to differ from the default and still pass the parser: a listed
                // choice where there is a list, a host with a port where that form is required,
                // and otherwise the default with an x in front, which differs whatever the default
                // is.
                member = !s.choices.empty() ? std::string(s.choices.back())
                         : s.hostPort       ? "node.example:7"
                                            : "x" + member;
            } else {
                member = {"a", "b"};
            }
        },
        moved);

    // All moved values go through the parser in one file, so the rules between settings must hold
    // for them together, such as maxConnections against udpHosts. A new range whose far end breaks
    // such a rule fails here.
    auto read = parseServerConfig(formatServerConfig(moved), "moved.json");
    ASSERT_TRUE(read) << read.error();
    const ServerConfig defaults;
    // Walks the three configs in step: the callback gets the same setting's member from each, in
    // the order the configs are passed.
    forEachServerSetting(
        [&](const ServerSetting& s, const auto& back, const auto& written, const auto& byDefault) {
            EXPECT_TRUE(back == written) << s.key << " does not read back as the value the file held";
            // Keeps the check above meaningful: a setting left at its default would read back
            // equal even if the parser ignored its key.
            EXPECT_FALSE(written == byDefault) << s.key << " was not moved off its default";
        },
        read.value(), moved, defaults);
    // std::unique drops only neighbouring equals, so the keys are sorted first. It returns the end
    // iterator exactly when nothing was dropped.
    std::vector<std::string> unique = keys;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "a key is in the table twice";
    EXPECT_NE(describeServerSettings().find("limits.kickAfterMs = 3000  (0 to 600000 ms)"), std::string::npos)
        << describeServerSettings();
}

// Messages are compared whole, so a change of wording, key path or quoted number in the parser has
// to be made here too.
TEST(ServerConfig, AnyMistakeStopsTheStartNamingTheKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    // 18446744073709551616 is one past the unsigned 64-bit range, so it is held as a
    // floating-point number and shown in that form, while 1e400 overflows even that and fails as a
    // parse error. For the host rule, 5000 exceeds the 4079 one host takes alone, and four hosts
    // at 3263 each take 13052, short of 20000. A syntax error's column is where the unexpected
    // token ends: in the third line of the "bind" case the address literal fills columns 10 to 18.
    const Case cases[] = {
        {"port: 1",
         "server config test.json: not valid JSON, parse error at line 1, column 1: syntax error "
         "while parsing value - invalid literal; last read: 'p'"},
        {"{\n  \"port\": 1,\n  \"bind\" \"0.0.0.0\"\n}",
         "server config test.json: not valid JSON, parse error at line 3, column 18: syntax error while "
         "parsing object separator - unexpected string literal; expected ':'"},
        {R"({"port": 1e400})", "server config test.json: not valid JSON, number overflow parsing '1e400'"},
        {"[1, 2]", "server config test.json: not a JSON object"},
        // Whole numbers past the signed and the unsigned 64-bit range: the message gives the digits the file
        // holds.
        {R"({"port": 18446744073709551615})",
         "server config test.json: port = 18446744073709551615 is out of range 0 to 65535"},
        {R"({"port": 9223372036854775808})",
         "server config test.json: port = 9223372036854775808 is out of range 0 to 65535"},
        {R"({"webSocketPort": -9223372036854775808})",
         "server config test.json: webSocketPort = -9223372036854775808 is out of range -1 to 65535"},
        {R"({"maxConnections": 18446744073709551616})",
         "server config test.json: maxConnections = 1.8446744073709552e+19 is out of range 1 to 52000"},
        {R"({"prot": 1})", "server config test.json: prot is not a setting of the server"},
        {R"({"port": "27015"})", "server config test.json: port must be a whole number"},
        {R"({"port": 70000})", "server config test.json: port = 70000 is out of range 0 to 65535"},
        {R"({"webSocketPort": -2})",
         "server config test.json: webSocketPort = -2 is out of range -1 to 65535"},
        {R"({"webSocket": {"dropSuperseded": 1}})",
         "server config test.json: webSocket.dropSuperseded must be true or false"},
        {R"({"maxConnections": 0})",
         "server config test.json: maxConnections = 0 is out of range 1 to 52000"},
        {R"({"maxConnections": 5000})",
         "server config test.json: maxConnections 5000 needs more UDP hosts than udpHosts 1 (each takes "
         "about "
         "3263 with room to spare, one alone 4079)"},
        {R"({"maxConnections": 20000, "udpHosts": 4})",
         "server config test.json: maxConnections 20000 needs more UDP hosts than udpHosts 4 (each takes "
         "about 3263 with room to spare, one alone 4079)"},
        {R"({"timeoutMs": 1.5})", "server config test.json: timeoutMs must be a whole number"},
        {R"({"gameVersions": ["1", 2]})",
         "server config test.json: gameVersions must be an array of strings"},
        {R"({"log": "loud"})", "server config test.json: log must be an object"},
        {R"({"log": {"level": "debug"}})",
         R"(server config test.json: log.level must be "info" or "warning")"},
        {R"({"log": {"colour": true}})",
         "server config test.json: log.colour is not a setting of the server"},
        {R"({"limits": {"cachedBytesPerRoom": 300000}})",
         "server config test.json: limits.cachedBytesPerRoom must be at most limits.byteBurst (every joiner "
         "is sent the whole cache and pays for it from its burst)"},
    };
    for (const Case& c : cases) {
        auto config = parseServerConfig(c.text, "test.json");
        // Stops at the first text that parses, since there is then no error to compare; later
        // cases are not tried in that run.
        ASSERT_FALSE(config) << c.text;
        EXPECT_EQ(config.error(), c.message);
    }
}

TEST(ServerCommandLine, AnUnusableCommandLineOrConfigEndsTheProcessWithStatus2AndAMessage) {
    // Has to outlive the loop below: the last case needs its port still taken, and reads the
    // number while the table is built.
    zt::test::ServerProcess first;
    ASSERT_TRUE(first.ok()) << first.error();
    struct Case {
        zt::test::ServerProcess::Options options;
        std::string message;
    };
    // Each message is a fragment looked for in the server's error text. For "twelve" only the
    // option's name is expected.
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
        // Status 2 tells a refused start from a crash or a normal end with 0.
        EXPECT_EQ(server.exitStatus(), 2) << server.error();
    }
}

TEST(ServerCommandLine, OptionsOverTheFileArePrintedAsTheConfigInEffectAndEverySettingIsListed) {
    zt::test::TempDir dir("server-config");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the server reads it.
    std::ofstream(dir / "in.json")
        << R"({"port": 5, "maxConnections": 12, "directory": {"redis": "127.0.0.9:1"}})";
    // Runs the server binary to its end and returns what it wrote to stdout. args is taken by
    // value because the program's path is put in front as the first argument and the list is then
    // moved away.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ZINTAR_SERVER_PATH);
        zt::test::ChildProcess process;
        EXPECT_TRUE(process.start({.argv = std::move(args), .stdoutFile = (dir / "out.txt").string()}));
        // Waiting for the exit comes before reading, so the output is complete. Status 0 within
        // ten seconds also shows that these options print and end instead of serving.
        EXPECT_EQ(process.waitFor(std::chrono::seconds(10)), 0);
        std::ifstream out(dir / "out.txt");
        return std::string{std::istreambuf_iterator<char>(out), {}};
    };
    // Reading the output with the config parser shows that --print-config writes a file the server
    // would accept. port and directory.redis are set both in the file and by option,
    // maxConnections only in the file.
    auto printed = parseServerConfig(run({"--config", (dir / "in.json").string(), "--port", "7", "--redis",
                                          "127.0.0.1:6379", "--print-config"}),
                                     "printed");
    ASSERT_TRUE(printed) << printed.error();
    EXPECT_EQ(printed->port, 7) << "the option wins over the file";
    EXPECT_EQ(printed->maxConnections, 12u) << "the file wins over the default";
    EXPECT_EQ(printed->directory.redis, "127.0.0.1:6379");
    // Set neither in the file nor by an option, so the default must come through.
    EXPECT_EQ(printed->webSocketPort, ServerConfig{}.webSocketPort);

    // The added newline lets the first listed line match the search below, which expects a line
    // break before each key; that anchor stops a key from matching the tail of a longer one.
    const std::string listed = "\n" + run({"--settings"});
    const ServerConfig defaults;
    // defaults is only there to be walked: the callback ignores the member and uses the key alone.
    forEachServerSetting(
        [&](const ServerSetting& s, const auto&) {
            EXPECT_NE(listed.find(fmt::format("\n{} = ", s.key)), std::string::npos) << s.key;
        },
        defaults);
}

}  // namespace
}  // namespace zt::server
