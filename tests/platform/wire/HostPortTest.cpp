#include "platform/wire/HostPort.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

TEST(HostPort, ReadsAddressesAndRefusesWhatIsNotOne) {
    struct Case {
        const char* text;
        const char* host;  ///< nullptr: refused
        uint16_t port;
    };
    for (Case c : {Case{"127.0.0.1:27015", "127.0.0.1", 27015}, Case{"node-2.example:1", "node-2.example", 1},
                   Case{"[::1]:6379", "::1", 6379}, Case{"::1:6379", nullptr, 0}, Case{"host", nullptr, 0},
                   Case{":80", nullptr, 0}, Case{"host:", nullptr, 0}, Case{"host:0", nullptr, 0},
                   Case{"host:65536", nullptr, 0}, Case{"host:80x", nullptr, 0}, Case{"host:-1", nullptr, 0},
                   Case{"ho st:80", nullptr, 0}, Case{"[]:80", nullptr, 0}}) {
        const auto parsed = parseHostPort(c.text);
        if (!c.host) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
        EXPECT_EQ(formatHostPort(parsed->host, parsed->port), c.text);
    }
}

}  // namespace
}  // namespace zt::net
