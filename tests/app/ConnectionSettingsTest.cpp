// Where the game looks for the room server: the HOST[:PORT] forms, and the order command line, then
// environment, then settings file, then the default, with what happens to each kind of bad value.
#include <gtest/gtest.h>

#include <fstream>

#include "app/ConnectionSettings.h"
#include "support/TempDir.h"

namespace zt::app {
namespace {

TEST(ServerAddress, HostAndPortFormsAndTheirFaults) {
    // A null host marks a text that must be refused; why then holds a part of the expected error,
    // and the port is not looked at.
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        uint16_t port;
        const char* why;
    } cases[] = {
        {"example.org", "example.org", 27015, ""},
        {"127.0.0.1:4000", "127.0.0.1", 4000, ""},
        {"game-1.example.org:65535", "game-1.example.org", 65535, ""},
        {"[::1]:4000", "::1", 4000, ""},
        {"[::1]", "::1", 27015, ""},
        {"::1", nullptr, 0, "an IPv6 address goes in brackets"},
        {"", nullptr, 0, "the host is missing"},
        {":4000", nullptr, 0, "the host is missing"},
        {"host:", nullptr, 0, "from 1 to 65535"},
        {"host:0", nullptr, 0, "from 1 to 65535"},
        {"host:70000", nullptr, 0, "from 1 to 65535"},
        {"host:12ab", nullptr, 0, "from 1 to 65535"},
        {"[::1", nullptr, 0, "not closed"},
        {"[::1]4000", nullptr, 0, "only :PORT"},
        {"host name", nullptr, 0, "the character ' '"},
        {"host/../etc", nullptr, 0, "the character '/'"},
        {"ws://example.org", "example.org", net::kDefaultWebSocketPort, ""},
        {"ws://127.0.0.1:4000/", "127.0.0.1", 4000, ""},
        {"ws://[::1]:4000", "::1", 4000, ""},
        {"wss://example.org", nullptr, 0, "not wss://"},
        {"ws://", nullptr, 0, "the host is missing"},
        {"ws://host/zintar/2", nullptr, 0, "the character '/'"},
    };
    for (const Case& c : cases) {
        const Result<ServerAddress> a = parseServerAddress(c.text, 27015);
        if (!c.host) {
            ASSERT_FALSE(a) << c.text;
            EXPECT_NE(a.error().find(c.why), std::string::npos) << c.text << ": " << a.error();
            continue;
        }
        ASSERT_TRUE(a) << c.text << ": " << a.error();
        EXPECT_EQ(a->host, c.host) << c.text;
        EXPECT_EQ(a->port, c.port) << c.text;
        EXPECT_EQ(a->webSocket, std::string_view(c.text).starts_with("ws://")) << c.text;
    }
}

class ConnectionSources : public ::testing::Test {
  protected:
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is whole before the code under test opens it.
    void writeFile(const std::string& text) { std::ofstream(dir / kServerSettingsFile) << text; }
    std::string fileText() const {
        std::ifstream in(dir / kServerSettingsFile);
        // istreambuf_iterator does not skip white space, so the text compares byte for byte with
        // what was written.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // GoogleTest builds a new fixture for every test, so a settings file written in one is not
    // there in the next.
    test::TempDir dir{"connection"};
};

TEST_F(ConnectionSources, CommandLineThenEnvironmentThenFileThenDefault) {
    writeFile(R"({"server": "file.example:4001", "connectTimeoutMs": 2500, "timeoutMs": 3000})");
    struct Case {
        std::optional<std::string> commandLine;
        const char* environment;
        const char* host;
        uint16_t port;
        const char* source;
    } cases[] = {
        {"cli.example:4003", "env.example:4002", "cli.example", 4003, "--server"},
        {std::nullopt, "env.example:4002", "env.example", 4002, kServerEnvironmentVariable},
        {std::nullopt, "", "file.example", 4001, nullptr},
        {std::nullopt, nullptr, "file.example", 4001, nullptr},
    };
    // The file names a server in every round, so the first two rows show it being outranked. An
    // empty environment value counts as unset, like a null one, and gives no warning.
    for (const Case& c : cases) {
        const Result<ConnectionSettings> s =
            resolveConnectionSettings(c.commandLine, c.environment, dir.path());
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->net.host, c.host);
        EXPECT_EQ(s->net.port, c.port);
        // A null source in a case stands for the path of the settings file, which depends on the
        // directory made for this run.
        EXPECT_EQ(s->source, c.source ? c.source : (dir / kServerSettingsFile).string());
        EXPECT_EQ(s->net.connectTimeoutMs, 2500) << "the file's timeouts hold for every source";
        EXPECT_EQ(s->net.timeoutMs, 3000);
        EXPECT_TRUE(s->warnings.empty());
    }
    // With the file gone no source is left, and host and port must be the built-in ones.
    std::filesystem::remove(dir / kServerSettingsFile);
    const Result<ConnectionSettings> none = resolveConnectionSettings(std::nullopt, nullptr, dir.path());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->source, "default");
    EXPECT_EQ(none->net.host, net::NetSettings{}.host);
    EXPECT_EQ(none->net.port, net::kDefaultPort);
}

TEST_F(ConnectionSources, ABadCommandLineStopsWhileABadEnvironmentOrFileFallsThroughUntouched) {
    // 99999 is above 65535. A fault on the command line fails the whole call, where a fault in the
    // other two sources only adds a warning.
    const Result<ConnectionSettings> cli = resolveConnectionSettings("host:99999", nullptr, dir.path());
    ASSERT_FALSE(cli);
    EXPECT_NE(cli.error().find("--server \"host:99999\""), std::string::npos) << cli.error();

    const Result<ConnectionSettings> env = resolveConnectionSettings(std::nullopt, "bad host", dir.path());
    ASSERT_TRUE(env);
    EXPECT_EQ(env->source, "default");
    ASSERT_EQ(env->warnings.size(), 1u);
    EXPECT_NE(env->warnings[0].find(kServerEnvironmentVariable), std::string::npos);

    // In order: JSON that is cut off, a list instead of an object, a number where the address text
    // belongs, port 0, and a good server beside a negative timeout. In the last one -5 must not
    // reach the settings.
    for (const std::string& bad :
         {std::string("{\"server\": "), std::string("[1, 2]"), std::string(R"({"server": 27015})"),
          std::string(R"({"server": "h:0"})"), std::string(R"({"server": "h", "connectTimeoutMs": -5})")}) {
        writeFile(bad);
        const Result<ConnectionSettings> s =
            resolveConnectionSettings(std::nullopt, "env.example", dir.path());
        ASSERT_TRUE(s) << bad;
        EXPECT_EQ(s->net.host, "env.example") << bad;
        EXPECT_EQ(s->net.connectTimeoutMs, net::NetSettings{}.connectTimeoutMs) << bad;
        ASSERT_EQ(s->warnings.size(), 1u) << bad;
        EXPECT_NE(s->warnings[0].find(kServerSettingsFile), std::string::npos) << s->warnings[0];
        EXPECT_EQ(fileText(), bad) << "the user's file is never rewritten";
    }
}

}  // namespace
}  // namespace zt::app
