#pragma once
// "HOST:PORT" as nodes, clients and command lines write an address: "127.0.0.1:27015",
// "node-2.example:27015", "[::1]:27015" (brackets around an IPv6 address).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zt::net {

struct HostPort {
    std::string host;
    uint16_t port = 0;
};

/// Empty when the text is not HOST:PORT with a non-empty host and a port from 1 to 65535.
std::optional<HostPort> parseHostPort(std::string_view text);
std::string formatHostPort(const std::string& host, uint16_t port);

}  // namespace zt::net
