/*
 * Runs a table of texts through parseHostPort and checks either the host and port it yields or the
 * reason it gives for refusing. Each accepted pair is then written by formatHostPort and parsed
 * again, so the two functions are held to the same notation.
 */
#include "platform/wire/HostPort.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

TEST(HostPort, ReadsAddressesAndSaysWhyTextIsNotOne) {
    // An unset defaultPort means the text must bring its own port; when both are there the text
    // wins, so "[::1]:4000" with default 27015 gives 4000.
    struct Case {
        const char* text;
        std::optional<uint16_t> defaultPort;
        const char* host;  ///< nullptr: refused, with `why` in the message
        uint16_t port;
        const char* why;
    };
    const Case cases[] = {
        {"127.0.0.1:27015", {}, "127.0.0.1", 27015, ""},
        {"node-2.example:1", {}, "node-2.example", 1, ""},
        {"[::1]:6379", {}, "::1", 6379, ""},
        {"host", 27015, "host", 27015, ""},
        {"[::1]", 27015, "::1", 27015, ""},
        {"[::1]:4000", 27015, "::1", 4000, ""},
        // An IPv6 address goes in brackets, with or without a default port.
        {"::1:6379", {}, nullptr, 0, "an IPv6 address goes in brackets, as in [::1]:27015"},
        {"::1", 27015, nullptr, 0, "an IPv6 address goes in brackets"},
        {"host", {}, nullptr, 0, "the port is missing"},
        {"[::1]", {}, nullptr, 0, "the port is missing"},
        {":80", {}, nullptr, 0, "the host is missing"},
        {"[]:80", {}, nullptr, 0, "the host is missing"},
        {"", 27015, nullptr, 0, "the host is missing"},
        {"host:", {}, nullptr, 0, "the port must be a number from 1 to 65535, not \"\""},
        {"host:0", {}, nullptr, 0, "from 1 to 65535"},
        {"host:65536", {}, nullptr, 0, "from 1 to 65535"},
        {"host:80x", {}, nullptr, 0, "from 1 to 65535"},
        {"host:-1", {}, nullptr, 0, "from 1 to 65535"},
        {"[::1", {}, nullptr, 0, "the [ of an IPv6 address is not closed"},
        {"[::1]6379", {}, nullptr, 0, "only :PORT may follow the ]"},
        {"ho st:80", {}, nullptr, 0, "the host holds the character ' '"},
        {"host/../etc:80", {}, nullptr, 0, "the character '/'"},
        {"[a/b]:80", {}, nullptr, 0, "the character '/'"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseHostPort(c.text, c.defaultPort);
        if (!c.host) {
            ASSERT_FALSE(parsed) << c.text;
            // The reason is searched for as a substring, so a row may quote just the part of the
            // message that matters to it.
            EXPECT_NE(parsed.error().find(c.why), std::string::npos) << c.text << ": " << parsed.error();
            continue;
        }
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed->host, c.host) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
        // The brackets have to come back here: host "::1" with port 6379 must be written
        // "[::1]:6379", since "::1:6379" is refused by the table above.
        const std::string written = formatHostPort(parsed->host, parsed->port);
        EXPECT_EQ(parseHostPort(written)->host, c.host) << written << " reads back";
    }
    // A DNS name has at most 253 characters in text form, so 254 is the first length to refuse.
    EXPECT_FALSE(parseHostPort(std::string(254, 'a') + ":80")) << "longer than a DNS name";
}

}  // namespace
}  // namespace zt::net
