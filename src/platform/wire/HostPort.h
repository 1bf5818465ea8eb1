#pragma once
// "HOST:PORT" as nodes, clients, settings files and command lines write an address: "127.0.0.1:27015",
// "node-2.example:27015", "[::1]:27015". HOST is a name, an IPv4 address, or an IPv6 address in
// brackets. An IPv6 address without brackets is refused, never guessed at: "::1:6379" could be the
// address ::1 with port 6379 or the address ::1:6379 alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace zt::net {

struct HostPort {
    std::string host;  ///< without the brackets of an IPv6 address
    uint16_t port = 0;
};

/// `text` as HOST:PORT with a port from 1 to 65535, or what is wrong with it ("the host holds the
/// character '/'"). With a `defaultPort` the port may be left out: "HOST" and "[IPV6]" are read too.
Result<HostPort> parseHostPort(std::string_view text, std::optional<uint16_t> defaultPort = std::nullopt);
/// The text parseHostPort reads back: brackets around an IPv6 host.
std::string formatHostPort(const std::string& host, uint16_t port);

}  // namespace zt::net
